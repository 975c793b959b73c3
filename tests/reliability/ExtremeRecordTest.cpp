// Records that are readable but hold the extremes a damaged or hand-edited store may hold: the
// game must boot, start a level and play on them, and what it saves must read back without a
// fallback (no value it writes may make its own record unreadable).
#include "flow/GameController.h"
#include "platform/core/Log.h"
#include "platform/store/KeyValueStore.h"
#include "platform/ui/Button.h"
#include "progression/PlaneUpgradeManager.h"
#include "progression/PlayerDataSave.h"
#include "progression/PlayerWeaponStockManager.h"
#include "progression/SaveManager.h"
#include "progression/StockData.h"
#include "support/GameRun.h"
#include "ui/UIController.h"

#include <gtest/gtest.h>

#include <string>

namespace cg {
namespace {

// Drives one test from a table of stored states. For each entry, a fresh game run gets a memory
// store holding the entry's values, boots from it, starts a level, plays on and saves. The three
// records are then loaded once more straight from that store, and the traces a failed load leaves
// behind, a copy under ".unreadable" and a warning, are what the test looks for.
struct Extreme {
  const char* name;
  StoreValues stored;
};

// Used by the cases that are not about ownership, so that the weapon and plane named by Player are
// owned. It has to be defined above kExtremes, which copies it during static initialisation.
const std::string kOwned = "{\"minigun\":{\"IsBought\":true,\"IsAcquirable\":false,\"AdsWatched\":0},"
                           "\"hawk\":{\"IsBought\":true,\"IsAcquirable\":false,\"AdsWatched\":0}}";

// `members` is raw JSON text without braces or a leading comma. The comma is added only when there
// is something to follow it: Player("") must end in "hawk"} because a trailing comma would make
// the text unreadable.
std::string Player(const std::string& members) {
  return "{\"currentWeaponKey\":\"minigun\",\"currentPlaneKey\":\"hawk\"" + (members.empty() ? "" : "," + members) + "}";
}

// Every number here still fits its member's type: 3.4e38 is just under the largest float, about
// 3.4028e38. Whole numbers beyond 2^30 are read as that limit, so 2147483647 enters the game as
// 1073741824.
const Extreme kExtremes[] = {
    {"progress at the largest int",
     {{"_playerDataSave", Player("\"currentWorldFromPool\":2147483647,\"currentLevelInWorld\":2147483647,"
                                 "\"levelProgress\":2147483647")},
      {"AcquireStatuses", kOwned}}},
    {"negative progress",
     {{"_playerDataSave", Player("\"currentWorldFromPool\":-5,\"currentLevelInWorld\":-1,\"levelProgress\":-100")},
      {"AcquireStatuses", kOwned}}},
    {"money and counters at the largest values",
     {{"_playerDataSave", Player("\"currentMoney\":2147483647,\"newPlaneDropProgress\":3.4e38,"
                                 "\"newGiftsCount\":2147483647,\"instanceDamage\":3.4e38,\"giftCountInited\":true")},
      {"AcquireStatuses", kOwned}}},
    {"money and progress at the lowest values",
     {{"_playerDataSave", Player("\"currentMoney\":-2147483648,\"newPlaneDropProgress\":-3.4e38,"
                                 "\"newGiftsCount\":-2147483648,\"instanceDamage\":-3.4e38")},
      {"AcquireStatuses", kOwned}}},
    {"a weapon and a plane the catalogue does not know",
     {{"_playerDataSave", "{\"currentWeaponKey\":\"no-such-weapon\",\"currentPlaneKey\":\"no-such-plane\"}"}}},
    {"ownership and upgrades at the extremes",
     {{"_playerDataSave", Player("")},
      {"AcquireStatuses", "{\"minigun\":{\"IsBought\":true,\"AdsWatched\":2147483647},"
                          "\"hawk\":{\"IsBought\":true,\"AdsWatched\":-2147483648}}"},
      {"_boughtStatus", "{\"health\":{\"BoughtStage\":2147483647},\"damage\":{\"BoughtStage\":-5},"
                        "\"fireRate\":{\"BoughtStage\":2147483647}}"}}},
    {"nothing owned", {{"_playerDataSave", Player("")}, {"AcquireStatuses", "{}"}}},
};

TEST(ExtremeRecord, TheGamePlaysOnReadableExtremesAndSavesReadableRecords) {
  for (const Extreme& e : kExtremes) {
    SCOPED_TRACE(e.name);
    test::GameRun run;
    auto owned = std::make_unique<MemoryStore>(e.stored);
    // Taken before the move; the runtime then owns the store, but the object stays where it is, so
    // the reference holds while the runtime keeps it.
    MemoryStore& store = *owned;
    // Must come before Boot, which is to find these records.
    run.rt.SetStore(std::move(owned));
    ASSERT_TRUE(run.Boot());
    ASSERT_TRUE(SaveManager::instance && UIController::instance && UIController::instance->startLevelButton);
    EXPECT_TRUE(run.Tap(UIController::instance->startLevelButton->GetNode().Name()));
    run.Run(3.0);
    ASSERT_TRUE(SaveManager::instance);
    EXPECT_TRUE(SaveManager::instance->UpdateSavedData());

    // What was saved reads back as records, not as fallbacks.
    LogCapture log;
    // The returned records are dropped; only the side effects of loading matter. The capture
    // starts after the save, so warnings about the extreme input itself are not counted.
    StockData::Load<PlayerDataSave>(kPlayerDataSaveKey, [] { return PlayerDataSave(); });
    StockData::Load<AcquireStatuses>(PlayerWeaponStockManager::AcquireStatusesSaveKey, [] { return AcquireStatuses(); });
    StockData::Load<BoughtStatuses>(PlaneUpgradeManager::BoughtStatusSaveKey, [] { return BoughtStatuses(); });
    for (const char* key : {"_playerDataSave", "AcquireStatuses", "_boughtStatus"})
      EXPECT_FALSE(store.HasKey(std::string(key) + ".unreadable")) << key << " saved as an unreadable text";
    // Stricter than the key check: a counter saved beyond 2^30 would still be readable, but would
    // warn when limited.
    EXPECT_EQ(log.Count(LogLevel::Warning), 0u);
  }
}

}  // namespace
}  // namespace cg
