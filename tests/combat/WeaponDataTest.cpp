// The weapon record's own check: a round-firing weapon needs a round of at least one shot.
#include "combat/WeaponData.h"
#include "platform/content/Asset.h"

#include <gtest/gtest.h>

namespace cg {
namespace {

TEST(WeaponData, RoundFiringNeedsARoundOfAtLeastOneShot) {
  struct Case {
    bool rounds;
    int roundSize;
    bool ok;
  };
  for (const Case c : {Case{true, 0, false}, Case{true, 1, true}, Case{true, 3, true}, Case{false, 0, true}}) {
    WeaponData w;
    w.IsRoundFiring = c.rounds;
    w.RoundSize = c.roundSize;
    AssetLoadContext ctx("/nowhere");
    w.OnLoaded(ctx);
    EXPECT_EQ(ctx.Problems().empty(), c.ok) << "rounds " << c.rounds << ", size " << c.roundSize;
    if (!c.ok) {
      ASSERT_EQ(ctx.Problems().size(), 1u);
      EXPECT_EQ(ctx.Problems()[0].first, "/RoundSize");
    }
  }
}

}  // namespace
}  // namespace cg
