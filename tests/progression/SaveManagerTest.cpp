// The scene's persistence: the first start, the start-up repair of the weapon and plane choice, the
// shop-button routine, the level count and the progress reset.
#include "ProgressionTestSupport.h"

#include "level/GlobalWorldData.h"
#include "platform/core/Log.h"

#include <gtest/gtest.h>

namespace cg {
namespace {

using test::Catalogue;
using test::Game;
using Keys = std::set<std::string>;

// Runs SaveManager through whole starts of the game. A Game wakes the components in its
// constructor, and the first Frame then runs Start, where the weapon and plane choice is repaired;
// the tests read the outcome from the player record and from the recorded commits. Some tests
// replace the static hooks for the shop button and for quitting with lambdas. The level count is
// checked both as a static function on plain numbers and through the worlds and player record of a
// Game.
class SaveManagerTest : public testing::Test {
 protected:
  SaveManagerTest() {
    A = &cat.AddWeapon("A");
    B = &cat.AddWeapon("B");
    C = &cat.AddWeapon("C");
    P = &cat.AddPlane("P");
    Q = &cat.AddPlane("Q");
  }
  ~SaveManagerTest() override {
    // The hooks are static and their lambdas capture locals of the test body by reference. Those
    // locals are gone by now, so a hook left set would dangle into the next test.
    SaveManager::showWeaponOnShopButton = nullptr;
    SaveManager::quitApplication = nullptr;
  }
  Catalogue cat;
  WeaponData *A, *B, *C;
  PlayerPlaneData *P, *Q;
};

TEST_F(SaveManagerTest, EmptyStoreStartsFromDefaultsAndWritesTheRepairedChoiceAtOnce) {
  Game g(cat, {B, P});
  EXPECT_EQ(SaveManager::instance.Get(), g.save);
  // Refers to the live record, so the checks after the frame see the repaired values without
  // fetching it again.
  const PlayerDataSave& p = g.Player();
  EXPECT_EQ(p.currentMoney, 0);
  EXPECT_EQ(p.levelProgress, 0);
  EXPECT_TRUE(p.music && p.sound && p.vibro);
  EXPECT_EQ(p.CurrentWeapon(), nullptr);  // until the repair before the first frame
  EXPECT_TRUE(p.currentPlaneKey.empty());

  g.Frame();
  // The first owned weapon in catalogue order, not the first weapon of the catalogue.
  EXPECT_EQ(p.CurrentWeapon(), B);
  EXPECT_EQ(p.currentWeaponKey, "B");
  EXPECT_EQ(p.currentPlaneKey, "P");
  // The grant of the items owned from the start, then every cached record in one flush.
  ASSERT_EQ(g.store->Commits().size(), 2u);
  EXPECT_EQ(g.store->Commits()[0], (Keys{"AcquireStatuses"}));
  EXPECT_EQ(g.store->Commits()[1], (Keys{"AcquireStatuses", "_boughtStatus", "_playerDataSave"}));
  const Json stored = Json::parse(*g.store->FlushedString("_playerDataSave"));
  EXPECT_EQ(stored["currentWeaponKey"], "B");
  EXPECT_EQ(stored["currentPlaneKey"], "P");
}

TEST_F(SaveManagerTest, StartUpRepairCases) {
  struct Case {
    const char* what;
    const char* player;    // stored "_playerDataSave"
    const char* acquired;  // stored "AcquireStatuses": the owned items
    const char* weapon;    // expected choice
    const char* plane;
    bool saves;
    bool warns;
  };
  // A missing or blank plane key sends both choices back to the first owned items: with C stored
  // and B and C owned, the weapon becomes B. An unknown key changes only its own item and goes to
  // the first of the catalogue, not the first owned: "Gone" with C owned gives A, and plane Q
  // stays.
  const Case cases[] = {
      {"both keys set and known: taken as stored, nothing written", R"({"currentWeaponKey":"C","currentPlaneKey":"Q"})",
       R"({"B":{"IsBought":true},"C":{"IsBought":true},"Q":{"IsBought":true}})", "C", "Q", false, false},
      {"a weapon key but no plane key: both re-chosen as the first owned", R"({"currentWeaponKey":"C"})",
       R"({"B":{"IsBought":true},"C":{"IsBought":true},"Q":{"IsBought":true}})", "B", "Q", true, false},
      {"a plane key of white space counts as none", R"({"currentWeaponKey":"C","currentPlaneKey":"  "})",
       R"({"C":{"IsBought":true},"P":{"IsBought":true}})", "C", "P", true, false},
      {"acquirable is not owned", R"({})",
       R"({"A":{"IsAcquirable":true},"B":{"IsBought":true},"Q":{"IsBought":true}})", "B", "Q", true, false},
      {"no weapon owned: the first catalogue weapon is made owned", R"({})", R"({"Q":{"IsBought":true}})", "A", "Q",
       true, true},
      {"no plane owned: the first catalogue plane is made owned", R"({})", R"({"C":{"IsBought":true}})", "C", "P", true,
       true},
      {"the stored weapon is not in the catalogue", R"({"currentWeaponKey":"Gone","currentPlaneKey":"Q"})",
       R"({"C":{"IsBought":true},"Q":{"IsBought":true}})", "A", "Q", true, true},
      {"the stored plane is not in the catalogue", R"({"currentWeaponKey":"C","currentPlaneKey":"Gone"})",
       R"({"C":{"IsBought":true},"Q":{"IsBought":true}})", "C", "P", true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Made before the Game so that warnings from both waking and the first frame are counted, and
    // made anew for each case so that counts don't carry over.
    LogCapture log;
    // A and P are listed as start items but must not be granted here. If they were, A would be the
    // first owned weapon and the rows that expect B would fail.
    Game g(cat, {A, P}, {{"_playerDataSave", std::string(c.player)}, {"AcquireStatuses", std::string(c.acquired)}});
    ASSERT_TRUE(g.store->Commits().empty());  // a non-empty ownership store is not seeded
    g.Frame();
    const PlayerDataSave& p = g.Player();
    ASSERT_NE(p.CurrentWeapon(), nullptr);
    EXPECT_EQ(p.CurrentWeapon()->IdName, c.weapon);
    EXPECT_EQ(p.currentWeaponKey, c.weapon);
    EXPECT_EQ(p.currentPlaneKey, c.plane);
    // Holds also for the fallbacks, where the chosen item was not owned in the stored text and the
    // repair had to make it so.
    EXPECT_TRUE(g.stock->IsAvailable(c.weapon));
    EXPECT_TRUE(g.stock->IsAvailable(c.plane));
    EXPECT_EQ(log.Count(LogLevel::Warning) > 0, c.warns);
    if (c.saves) {
      ASSERT_EQ(g.store->Commits().size(), 1u);
      const Json stored = Json::parse(*g.store->FlushedString("_playerDataSave"));
      EXPECT_EQ(stored["currentWeaponKey"], c.weapon);
      EXPECT_EQ(stored["currentPlaneKey"], c.plane);
      EXPECT_TRUE(Json::parse(*g.store->FlushedString("AcquireStatuses"))[c.weapon]["IsBought"].get<bool>());
    } else {
      EXPECT_TRUE(g.store->Commits().empty());
    }
  }
}

TEST_F(SaveManagerTest, ASecondStartReadsWhatTheFirstSavedAndGrantsNothingNew) {
  StoreValues file;
  {
    Game g(cat, {B, P});
    g.Frame();
    g.Player().currentMoney = 40;
    g.Player().levelProgress = 6;
    // Puts the two edits into the flushed state; without this call they would exist only in the
    // cached record and be missing from the copy below.
    EXPECT_TRUE(g.save->UpdateSavedData());
    file = g.store->Flushed();
  }
  // Other start items than in the first run, so a repeated grant would show up as C or Q being
  // owned.
  Game g(cat, {C, Q}, file);
  g.Frame();
  EXPECT_EQ(g.Player().currentMoney, 40);
  EXPECT_EQ(g.Player().levelProgress, 6);
  EXPECT_EQ(g.Player().CurrentWeapon(), B);
  EXPECT_FALSE(g.stock->IsAvailable(*C));
  EXPECT_FALSE(g.stock->IsAvailable(*Q));
  // Weapon and plane were both stored by the first run, so the repair finds nothing to change and
  // doesn't save.
  EXPECT_TRUE(g.store->Commits().empty());
}

TEST_F(SaveManagerTest, TheShopButtonGetsTheCurrentWeaponOnceTheShopIsReady) {
  std::vector<WeaponData*> asked;
  bool ready = false;
  // Set before the Game is made, because Start already calls it. Returning false means the shop is
  // not ready, and the routine asks again at the end of a frame.
  SaveManager::showWeaponOnShopButton = [&](WeaponData* w) {
    asked.push_back(w);
    return ready;
  };
  Game g(cat, {B, P});
  EXPECT_TRUE(asked.empty());
  g.Frame();  // at once in Start, then again at the end of the frame
  EXPECT_EQ(asked, (std::vector<WeaponData*>{B, B}));
  // The weapon is changed between two attempts: the next one must pass C, which shows that the
  // current weapon is read at each attempt and not kept from Start.
  g.Player().SetCurrentWeapon(C);
  ready = true;
  g.Frame();
  EXPECT_EQ(asked, (std::vector<WeaponData*>{B, B, C}));
  g.Frame();
  // The answer true ended the routine, so a further frame adds no call.
  EXPECT_EQ(asked.size(), 3u);
}

TEST(SaveManagerCountLevels, CountsTheLevelsOfTheWorldsBefore) {
  struct Case {
    std::vector<size_t> worlds;
    int world, level, expected;
  };
  // The result is the sum of the worlds before the current one, plus the level index, plus 1:
  // world 2, level 3 of {10, 12, 8} gives 10 + 12 + 3 + 1 = 26. World 5 of {10, 12} stops at the
  // end of the list, 22 + 0 + 1 = 23, and a negative world gives 0 whatever the level.
  const Case cases[] = {
      {{10}, 0, 0, 1},
      {{10, 12, 8}, 2, 3, 26},
      {{10, 12}, 2, 0, 23},   // the world after the last listed one
      {{10, 12}, -1, 4, 0},
      {{10, 12}, 5, 0, 23},   // beyond the list: every listed world counts (logged)
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "world " << c.world << " level " << c.level);
    EXPECT_EQ(SaveManager::CountLevels(c.worlds, c.world, c.level), c.expected);
  }
}

TEST_F(SaveManagerTest, TheLevelCountRunsOverTheWorldsInPlay) {
  // Only the number of levels of each world counts.
  std::vector<std::unique_ptr<GlobalWorldData>> worlds;
  for (size_t n : {10u, 12u, 8u}) {
    worlds.push_back(std::make_unique<GlobalWorldData>());
    worlds.back()->levelsInWorld.resize(n);
  }
  Game g(cat, {B, P});
  // The manager keeps raw pointers; worlds is declared before g and so is destroyed after it.
  for (auto& w : worlds) g.save->allWorldsInGame.push_back(w.get());
  // A new player record stands at world 0, level 0, which counts as level 1.
  EXPECT_EQ(g.save->GetLevelCount(), 1);
  g.Player().currentWorldFromPool = 2;
  g.Player().currentLevelInWorld = 3;
  EXPECT_EQ(g.save->GetLevelCount(), 26);
  g.Player().currentWorldFromPool = -1;
  EXPECT_EQ(g.save->GetLevelCount(), 0);
}

TEST_F(SaveManagerTest, ResetProgressActsOnlyWhenGameDataIsStored) {
  int quits = 0;
  SaveManager::quitApplication = [&] { ++quits; };
  {
    Game g(cat, {B, P});
    g.Frame();
    const size_t commits = g.store->Commits().size();
    g.save->ResetProgress();
    EXPECT_EQ(quits, 0);
    EXPECT_EQ(g.store->Commits().size(), commits);
  }
  // The unrelated key "other" is there to tell the removal of one key from a clearing of the whole
  // store.
  Game g(cat, {B, P}, {{"GameData", int32_t{1}}, {"other", int32_t{2}}});
  g.Frame();
  g.save->ResetProgress();
  EXPECT_EQ(quits, 1);
  // RecordingStore lists deleted keys along with written ones, so this commit is the deletion
  // alone; the player record is not rewritten with it.
  EXPECT_EQ(g.store->Commits().back(), (Keys{"GameData"}));
  EXPECT_EQ(g.store->Flushed().count("GameData"), 0u);
  EXPECT_EQ(g.store->Flushed().count("other"), 1u);
}

TEST_F(SaveManagerTest, WithoutTheCatalogueTheRepairIsSkippedWithAnError) {
  StockData::ResetForTests();
  Runtime rt;
  // Built by hand because Game always adds a DataManager.
  Node* n = rt.CreateNode("Lonely");
  LogCapture log;
  SaveManager* save = n->AddComponent<SaveManager>();
  rt.Frame(1.0 / 30);
  EXPECT_TRUE(log.Contains(LogLevel::Error, "no DataManager"));
  EXPECT_EQ(save->GetPlayerDataSave().CurrentWeapon(), nullptr);
  StockData::ResetForTests();
}

}  // namespace
}  // namespace cg
