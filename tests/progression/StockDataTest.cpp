// The record cache: one load per key, the save points and what each writes, unreadable texts kept.
#include "ProgressionTestSupport.h"

#include "app/TempDir.h"
#include "platform/core/Log.h"

#include <gtest/gtest.h>

namespace cg {
namespace {

using test::RecordingStore;
using Keys = std::set<std::string>;

// Checks StockData, the process-wide cache between the game's records and the store of the current
// runtime. Get loads a record on first use and then returns the same object; Save writes one
// loaded record and SaveAll the loaded ones, and the recording store shows which keys reached a
// flush. SetUp and Reopen both clear the cache before putting in a new store, so that no record of
// the old store is served for the new one. The last two tests manage their own state, one with no
// runtime and one over a real SQLite file.
class StockDataTest : public testing::Test {
 protected:
  void SetUp() override {
    StockData::ResetForTests();
    auto s = std::make_unique<RecordingStore>(stored);
    // The raw pointer is taken before the move hands ownership to the runtime; it holds until the
    // next SetStore.
    store = s.get();
    rt.SetStore(std::move(s));
  }
  void TearDown() override { StockData::ResetForTests(); }
  // Acts as a restart of the game over these stored values: edits that were not saved are lost
  // with the cache.
  void Reopen(const StoreValues& values) {
    StockData::ResetForTests();
    auto s = std::make_unique<RecordingStore>(values);
    store = s.get();
    rt.SetStore(std::move(s));
  }

  // SetUp reads this before the test body runs, so filling it in a test would have no effect;
  // tests that need contents call Reopen.
  StoreValues stored;
  Runtime rt;
  RecordingStore* store = nullptr;
};

TEST_F(StockDataTest, FirstGetLoadsLaterGetsReturnTheSameObjectWhateverTheStoreHolds) {
  Reopen({{"_playerDataSave", std::string(R"({"currentMoney":5})")}});
  PlayerDataSave& a = StockData::I().Get<PlayerDataSave>(kPlayerDataSaveKey);
  EXPECT_EQ(a.currentMoney, 5);
  a.currentMoney = 7;
  // Changes the store behind the cache. A second load would return 99 and lose the unsaved 7.
  store->SetString(kPlayerDataSaveKey, R"({"currentMoney":99})");
  PlayerDataSave& b = StockData::I().Get<PlayerDataSave>(kPlayerDataSaveKey);
  EXPECT_EQ(&a, &b);
  EXPECT_EQ(b.currentMoney, 7);
}

TEST_F(StockDataTest, TheConstructorMakesTheDefaultOnlyWhenNothingReadableIsStored) {
  auto rich = [] {
    PlayerDataSave p;
    p.currentMoney = 1000;
    return p;
  };
  EXPECT_EQ(StockData::I().Get<PlayerDataSave>("absent", rich).currentMoney, 1000);
  // Only buffered, not flushed; Get reads the store's current state and finds it all the same.
  store->SetString("present", R"({"levelProgress":2})");
  // A stored text is read into a plain record: missing members take the record's defaults.
  const PlayerDataSave& p = StockData::I().Get<PlayerDataSave>("present", rich);
  EXPECT_EQ(p.currentMoney, 0);
  EXPECT_EQ(p.levelProgress, 2);
}

TEST_F(StockDataTest, EachSavePointWritesItsKeysAndFlushesOnce) {
  StockData& sd = StockData::I();
  sd.Get<PlayerDataSave>(kPlayerDataSaveKey).currentMoney = 10;
  sd.Get<AcquireStatuses>(PlayerWeaponStockManager::AcquireStatusesSaveKey)["gun"] = {true, false, 0};
  // The Get alone places an empty record in the cache, which is why SaveAll later writes "{}" for
  // it.
  sd.Get<BoughtStatuses>(PlaneUpgradeManager::BoughtStatusSaveKey);
  ASSERT_TRUE(store->Commits().empty());  // loading writes nothing

  // The money changed above stays in memory only: Save writes the record it is given and no other.
  EXPECT_TRUE(sd.Save("AcquireStatuses"));
  ASSERT_EQ(store->Commits().size(), 1u);
  EXPECT_EQ(store->Commits()[0], (Keys{"AcquireStatuses"}));
  EXPECT_EQ(store->FlushedString("AcquireStatuses"), R"({"gun":{"IsBought":true,"IsAcquirable":false,"AdsWatched":0}})");

  EXPECT_TRUE(sd.SaveAll());
  ASSERT_EQ(store->Commits().size(), 2u);
  // AcquireStatuses has not changed since the Save above, yet it is written again, as SaveAll
  // doesn't look for changes.
  EXPECT_EQ(store->Commits()[1], (Keys{"_playerDataSave", "AcquireStatuses", "_boughtStatus"}));
  EXPECT_EQ(Json::parse(*store->FlushedString("_playerDataSave"))["currentMoney"], 10);
  EXPECT_EQ(store->FlushedString("_boughtStatus"), "{}");
}

TEST_F(StockDataTest, SaveOfAKeyNeverLoadedWritesNothingAndDoesNotFlush) {
  // Another record is loaded, so the refusal below is about the missing key and not about an empty
  // cache.
  StockData::I().Get<PlayerDataSave>(kPlayerDataSaveKey);
  store->SetInt("pending", 1);  // a flush would make this durable
  EXPECT_FALSE(StockData::I().Save("AcquireStatuses"));
  EXPECT_TRUE(store->Commits().empty());
  EXPECT_EQ(store->PendingCount(), 1u);
  EXPECT_FALSE(store->HasKey("AcquireStatuses"));
  // The refused Save must not load the record as a side effect either.
  EXPECT_FALSE(StockData::I().Holds("AcquireStatuses"));
}

TEST_F(StockDataTest, AnUnreadableTextIsCopiedAndReachesTheFileWithTheFlushThatReplacesIt) {
  // The text breaks off after the colon, so it can't be parsed.
  Reopen({{"_playerDataSave", std::string("{\"currentMoney\":")}});
  LogCapture log;
  EXPECT_EQ(StockData::I().Get<PlayerDataSave>(kPlayerDataSaveKey).currentMoney, 0);
  EXPECT_TRUE(log.Contains(LogLevel::Warning, "kept under '_playerDataSave.unreadable'"));
  // Nothing durable changed yet: quitting now would leave the original text in the file.
  EXPECT_TRUE(store->Commits().empty());
  EXPECT_EQ(store->FlushedString("_playerDataSave"), "{\"currentMoney\":");

  StockData::I().SaveAll();
  ASSERT_EQ(store->Commits().size(), 1u);
  // Both keys are in one commit, so the file can't hold the replacement without the copy of the
  // old text.
  EXPECT_EQ(store->Commits()[0], (Keys{"_playerDataSave", "_playerDataSave.unreadable"}));
  EXPECT_EQ(store->FlushedString("_playerDataSave.unreadable"), "{\"currentMoney\":");
}

TEST_F(StockDataTest, AnEarlierCopyOfOtherLostProgressIsNeverReplaced) {
  // The first copy name is taken by a different text, "[old", so "[new" must go to the next free
  // name, the one ending in ".2".
  Reopen({{"AcquireStatuses", std::string("[new")}, {"AcquireStatuses.unreadable", std::string("[old")}});
  StockData::I().Get<AcquireStatuses>("AcquireStatuses");
  EXPECT_EQ(store->GetString("AcquireStatuses.unreadable"), "[old");
  EXPECT_EQ(store->GetString("AcquireStatuses.unreadable.2"), "[new");

  // The same text seen again (the game restarted without saving) is not copied twice.
  Reopen({{"AcquireStatuses", std::string("[old")}, {"AcquireStatuses.unreadable", std::string("[old")}});
  StockData::I().Get<AcquireStatuses>("AcquireStatuses");
  EXPECT_FALSE(store->HasKey("AcquireStatuses.unreadable.2"));
}

TEST_F(StockDataTest, AFailedFlushIsReportedAndTheNextSavePointRetries) {
  StockData::I().Get<PlayerDataSave>(kPlayerDataSaveKey).currentMoney = 4;
  // Commit then returns false before it records or applies anything, as a failed write would.
  store->failFlush = true;
  EXPECT_FALSE(StockData::I().SaveAll());
  EXPECT_FALSE(StockData::I().Save(kPlayerDataSaveKey));
  EXPECT_FALSE(store->FlushedString("_playerDataSave"));
  store->failFlush = false;
  // The value 4 has outlived two failed flushes.
  EXPECT_TRUE(StockData::I().Save(kPlayerDataSaveKey));
  EXPECT_EQ(Json::parse(*store->FlushedString("_playerDataSave"))["currentMoney"], 4);
}

TEST(StockDataWithoutRuntime, LoadGivesTheDefaultAndSaysWhy) {
  StockData::ResetForTests();
  // A runtime still alive from elsewhere would supply a store, and the case without one would not
  // be tested.
  ASSERT_EQ(Runtime::Current(), nullptr);
  LogCapture log;
  EXPECT_EQ(StockData::I().Get<PlayerDataSave>(kPlayerDataSaveKey).levelProgress, 0);
  EXPECT_FALSE(StockData::I().SaveAll());
  EXPECT_TRUE(log.Contains(LogLevel::Error, "no runtime"));
  StockData::ResetForTests();
}

TEST(StockDataSqlite, RecordsSurviveClosingAndReopeningTheFile) {
  // Declared first so that it outlives both runtimes and the stores they own.
  test::TempDir dir;
  ASSERT_FALSE(dir.Path().empty());
  StockData::ResetForTests();
  {
    Runtime rt;
    rt.SetStore(SqliteStore::Open(dir.Path().string()));
    PlayerDataSave& p = StockData::I().Get<PlayerDataSave>(kPlayerDataSaveKey);
    p.currentMoney = 321;
    p.currentPlaneKey = "jet";
    p.vibro = false;
    StockData::I().Get<AcquireStatuses>("AcquireStatuses")["jet"] = {true, false, 0};
    ASSERT_TRUE(StockData::I().SaveAll());
    p.currentMoney = 999;  // after the save point: lost with the process, as designed
  }
  // Without this the Get below would return the cached object with 999, and the file would not be
  // read at all.
  StockData::ResetForTests();
  {
    Runtime rt;
    rt.SetStore(SqliteStore::Open(dir.Path().string()));
    const PlayerDataSave& p = StockData::I().Get<PlayerDataSave>(kPlayerDataSaveKey);
    EXPECT_EQ(p.currentMoney, 321);
    EXPECT_EQ(p.currentPlaneKey, "jet");
    // Both switches are true in a new record, so false here can only come from the file.
    EXPECT_FALSE(p.vibro);
    EXPECT_TRUE(p.music);
    // Uses at(), which throws when the entry is missing, where operator[] would insert a default
    // one.
    EXPECT_TRUE(StockData::I().Get<AcquireStatuses>("AcquireStatuses").at("jet").IsBought);
  }
  StockData::ResetForTests();
}

}  // namespace
}  // namespace cg
