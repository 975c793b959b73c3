/*
 * Checks event dispatch and seeded randomness. The event test raises twice because a handler added
 * during one raise first runs in the next. The random tests fix their seeds before drawing.
 */
#include "platform/core/Event.h"
#include "platform/core/Random.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace cg {
namespace {

TEST(Event, SubscribersRunInOrderAndChangesDuringARaiseAreSafe) {
  Event<int> e;
  std::string seen;
  SubscriptionId second = 0;
  // Captures second by reference, so it sees the id assigned after this call.
  e.Subscribe([&](int v) {
    seen += "a" + std::to_string(v);
    e.Unsubscribe(second);                                     // removed before its turn
    e.Subscribe([&](int w) { seen += "c" + std::to_string(w); });  // first called next time
  });
  second = e.Subscribe([&](int v) { seen += "b" + std::to_string(v); });
  e.Invoke(1);
  EXPECT_EQ(seen, "a1");
  seen.clear();
  e.Invoke(2);
  // Only the c added by the first raise runs; this raise's new one waits.
  EXPECT_EQ(seen, "a2c2");
}

TEST(RandomGenerators, SeedingReproducesAndRangesHoldTheirBounds) {
  RandomGenerator a(7), b(7);
  for (int i = 0; i < 100; ++i) EXPECT_EQ(a.Range(0, 10), b.Range(0, 10));
  RandomGenerator g(1);
  std::set<int> seen;
  for (int i = 0; i < 2000; ++i) {
    int v = g.Range(-3, 4);
    EXPECT_GE(v, -3);
    EXPECT_LT(v, 4);
    seen.insert(v);
    float f = g.Range(2.f, 3.f);
    EXPECT_GE(f, 2.f);
    EXPECT_LE(f, 3.f);
  }
  // The half-open range holds seven integers, -3 to 3, and all must turn up.
  EXPECT_EQ(seen.size(), 7u);
  EXPECT_EQ(g.Range(5, 5), 5);
}

TEST(RandomGenerators, GuidsAreVersion4AndDistinct) {
  Guid::Seed(3);
  Guid x = Guid::New(), y = Guid::New();
  EXPECT_NE(x, y);
  const std::string s = x.ToString();
  ASSERT_EQ(s.size(), 36u);
  EXPECT_EQ(s[14], '4');
  // Variant bits 10 lead this digit, leaving 8 to b.
  EXPECT_NE(std::string("89ab").find(s[19]), std::string::npos);
}

}  // namespace
}  // namespace cg
