/*
 * Runs small hand-made levels through the wave director and checks how units come in, what holds
 * them back and when a wave or the level ends. A case builds a LevelWorld, gives it a level, calls
 * Start, then advances the director by hand with AILogic or SpawnController, and reports deaths
 * through Kill. Results are read back from the director's own roads, indices and preloaded planes,
 * and from the host, which records finished waves, wins, kills and preloaded objects. Order
 * matters: Start has to come before the steps, and OnRoute has to be read again after a kill or a
 * spawn because its contents shift.
 */
#include "LevelTestSupport.h"

#include "platform/core/Log.h"
#include "platform/render/Material.h"
#include "presentation/ColorPicker.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace cg {
namespace {

using test::LevelWorld;

// Keeps the wave's own order, so a comparison with a list of names checks order as well as
// content.
std::vector<std::string> Names(const WaveData& wave) {
  std::vector<std::string> out;
  for (const auto& e : wave.enemiesOnWave) out.push_back(e->Name());
  return out;
}

TEST(WaveDirector, OneEnemyLevelShowsTheMarkerAndWinsOnce) {
  LevelWorld w;
  w.Start(w.FixedLevel({w.Type("LightA")}));
  EXPECT_TRUE(w.director->SpawnController());
  ASSERT_EQ(w.OnRoute().size(), 1u);
  EnemyObject* e = w.OnRoute()[0];
  w.Kill(e);
  // wavesDone collects the indices of finished waves, so {0} means that the first wave was
  // reported once, and a second report would make it {0, 0}.
  EXPECT_EQ(w.host->wavesDone, std::vector<int>{0});
  EXPECT_EQ(w.host->wins, 1);
  EXPECT_EQ(w.host->kills, 1);
  // Once every wave is done nothing spawns and nobody shoots, however often the tick runs.
  EXPECT_FALSE(w.director->SpawnController());
  // The same unit is reported dead again after the win. Neither the win nor the finished wave may
  // be counted twice.
  w.director->EnemyWasKilled(e);
  EXPECT_EQ(w.host->wins, 1);
  EXPECT_EQ(w.host->wavesDone.size(), 1u);
}

TEST(WaveDirector, SpawningIsPacedByFreeRoadsAndTheWaveEndsWithTheLastKill) {
  LevelWorld w;
  EnemyData* t = w.Type("LightA");
  w.Start(w.FixedLevel({t, t, t}, /*roads=*/2, /*tableSize=*/2));
  // One step brings in at most one unit, even with two roads free: the route holds 1 after this
  // call and 2 after the next.
  w.director->AILogic();
  EXPECT_EQ(w.OnRoute().size(), 1u);
  w.director->AILogic();
  EXPECT_EQ(w.OnRoute().size(), 2u);
  // Both roads are taken: the third waits however many steps pass.
  for (int i = 0; i < 5; ++i) w.director->AILogic();
  EXPECT_EQ(w.OnRoute().size(), 2u);
  // waveEnemyIndex points at the next entry to bring in. It stays at 2 while the third unit waits,
  // so a blocked step does not use up an entry.
  EXPECT_EQ(w.director->waveEnemyIndex, 2);

  EnemyObject* first = w.OnRoute()[0];
  w.Kill(first);
  EXPECT_TRUE(w.host->wavesDone.empty()) << "one road is still taken";
  w.director->AILogic();
  ASSERT_EQ(w.OnRoute().size(), 2u);
  EXPECT_EQ(w.director->waveEnemyIndex, 3);
  // The freed road (road 0) took the newcomer: it stands at the first road's place.
  EXPECT_EQ(w.director->roads[0].ObjectOnMe.Get(), w.OnRoute()[0]);
  // OnRoute does not follow the order of arrival: the newcomer is at index 0, on the freed road at
  // x = -3, and the older unit is at index 1 on the road at x = 3.
  EXPECT_EQ(w.OnRoute()[0]->GetNode().LocalPosition(), glm::vec3(-3.f, 0.f, 20.f));
  EXPECT_EQ(w.OnRoute()[1]->GetNode().LocalPosition(), glm::vec3(3.f, 0.f, 20.f));

  w.Kill(w.OnRoute()[0]);
  EXPECT_TRUE(w.host->wavesDone.empty());
  // Index 0 now means the last remaining unit, because OnRoute is read afresh after the kill
  // above. Only this kill leaves the roads empty with no entries left, so only now does the wave
  // end.
  w.Kill(w.OnRoute()[0]);
  EXPECT_EQ(w.host->wavesDone, std::vector<int>{0});
  EXPECT_EQ(w.host->wins, 1);
  EXPECT_EQ(w.host->kills, 3);
}

TEST(WaveDirector, TheRouteCapacityHoldsBackBigUnitsAndTheWaveSkipsThem) {
  LevelWorld w;
  EnemyData* big = w.Type("MiddleBig", /*slots=*/3);
  // With two roads and a table of two there is room for a second unit, so what stops it here is
  // the slot count alone.
  w.Start(w.FixedLevel({big, big, big}, 2, 2));
  for (int i = 0; i < 4; ++i) w.director->AILogic();
  ASSERT_EQ(w.OnRoute().size(), 1u) << "3 + 3 slots exceed the route's 5";
  // This kill empties the route while two entries have still not come in. The wave ends anyway: an
  // empty route after a kill finishes it, whatever is left in the list.
  w.Kill(w.OnRoute()[0]);
  EXPECT_EQ(w.host->wavesDone, std::vector<int>{0});
  EXPECT_EQ(w.host->wins, 1) << "the two held back are skipped";
}

TEST(WaveDirector, UnitsThatFillTheRouteExactlyAllComeIn) {
  LevelWorld w;
  // Three roads and a table of three leave the slots as the only limit. The first two units use 3
  // + 2 = 5, which is still allowed, so the limit itself counts as fitting.
  w.Start(w.FixedLevel({w.Type("MiddleBig", 3), w.Type("MiddleSmall", 2), w.Type("LightA", 1)}, 3, 3));
  for (int i = 0; i < 4; ++i) w.director->AILogic();
  EXPECT_EQ(w.OnRoute().size(), 2u) << "3 + 2 slots fill the route's 5; the third would make 6";
  // Index 1 is the unit of 2 slots, which came in second. Removing it leaves 3 in use, and the
  // waiting unit of 1 slot brings that to 4.
  w.Kill(w.OnRoute()[1]);
  w.director->AILogic();
  ASSERT_EQ(w.OnRoute().size(), 2u) << "3 + 1 fit again";
  EXPECT_EQ(w.OnRoute()[1]->myData->Name(), "LightA");
}

TEST(WaveDirector, TheTableOfEnemiesOnTheRouteLimitsThemToo) {
  LevelWorld w;
  EnemyData* t = w.Type("LightA");
  // The table has a single place although there are two roads. The second road must stay free,
  // which shows that a unit needs both a road and a place in the table.
  w.Start(w.FixedLevel({t, t}, /*roads=*/2, /*tableSize=*/1));
  for (int i = 0; i < 3; ++i) w.director->AILogic();
  EXPECT_EQ(w.OnRoute().size(), 1u);
  EXPECT_FALSE(w.director->roads[1].ObjectOnMe);
}

// The wave is cut at its last heavy entry, and what follows that entry stays. Upper and lower case
// make no difference to finding the word in the name, and a wave without a heavy one is left
// whole.
TEST(WaveDirector, AHeavyPlaneDropsTheEntriesBeforeIt) {
  struct Case {
    std::vector<std::string> wave;
    std::vector<std::string> reduced;
  };
  const std::vector<Case> cases = {
      {{"LightA", "HeavyTank", "LightB"}, {"HeavyTank", "LightB"}},
      {{"LightA", "LightB"}, {"LightA", "LightB"}},
      {{"BigHEAVY", "LightA", "heavyTwo"}, {"heavyTwo"}},
      {{"MiddleA", "LightA", "heavy"}, {"heavy"}},
  };
  for (const Case& c : cases) {
    LevelWorld w;
    std::vector<EnemyData*> order;
    for (const auto& n : c.wave) order.push_back(w.Type(n));
    // The reduction is already visible right after Start, before a single step has run.
    w.Start(w.FixedLevel(order, 2, 2));
    EXPECT_EQ(Names(w.director->GetWave()), c.reduced) << c.wave[0];
  }
}

TEST(WaveDirector, LightHeavyLightBringsInTheHeavyAndTheLastLightOnly) {
  LevelWorld w;
  EnemyData* lightA = w.Type("LightA", 1, 10.f);
  EnemyData* heavy = w.Type("HeavyTank", 1, 300.f);
  EnemyData* lightB = w.Type("LightB", 1, 20.f);
  w.Start(w.FixedLevel({lightA, heavy, lightB}, 3, 3));
  // The maximum is summed over the reduced wave: 300 + 20 = 320. The 10 of the dropped LightA is
  // not in it.
  EXPECT_FLOAT_EQ(w.director->GetWaveMaxHealth(), 320.f);
  // Five steps are more than the full list of three needs, so a third unit would have shown up if
  // the dropped entry still counted.
  for (int i = 0; i < 5; ++i) w.director->AILogic();
  const auto route = w.OnRoute();
  ASSERT_EQ(route.size(), 2u);
  // The objects brought in are the first two of the full list; the data given to them is the
  // reduced wave's, position by position.
  EXPECT_EQ(route[0]->myData, heavy);
  EXPECT_EQ(route[1]->myData, lightB);
  // The preloaded planes are still laid out by the full list, wave first and position second.
  // Position 0 was therefore made for LightA and now carries the heavy unit's data.
  EXPECT_EQ(&route[0]->GetNode(), w.director->spawnedPlanes[0][0].Get());
  EXPECT_EQ(&route[1]->GetNode(), w.director->spawnedPlanes[0][1].Get());
  w.Kill(route[0]);
  w.Kill(route[1]);
  EXPECT_EQ(w.host->wins, 1);
  // With the last wave done there is no current wave to sum, and the call answers with this fixed
  // value instead of zero.
  EXPECT_FLOAT_EQ(w.director->GetWaveMaxHealth(), 1000000.f);
}

TEST(WaveDirector, ASpawnedUnitIsPlacedAimedAndPlaysItsArrival) {
  LevelWorld w;
  w.Start(w.FixedLevel({w.Type("LightA", 1, 80.f)}));
  // From here the frame loop drives the director through the host, so the single frame below is
  // enough to bring the unit in without a call to AILogic.
  w.host->tick = w.director;
  w.rt.Frame(1.0 / 30.0);
  ASSERT_EQ(w.OnRoute().size(), 1u);
  EnemyObject* e = w.OnRoute()[0];
  Node& n = e->GetNode();
  EXPECT_TRUE(n.ActiveInHierarchy());
  EXPECT_EQ(n.Parent(), w.worldRoot);
  EXPECT_EQ(e->target.Get(), w.player);
  EXPECT_EQ(e->myData->Name(), "LightA");
  EXPECT_TRUE(e->Animator()->IsInState("Arrive"));
  EXPECT_FALSE(e->HasArrived());
  EXPECT_FLOAT_EQ(e->hp, 80.f) << "health comes from the type before the unit's first frame";
  // The clip's "SpawnDone" event at 1 s ends the arrival.
  w.rt.RunFrames(60, 1.0 / 30.0);
  EXPECT_TRUE(e->HasArrived());
  EXPECT_NEAR(n.Find("Body")->LocalPosition().y, 0.f, 1e-4f);
}

TEST(WaveDirector, PreloadComesHalfASecondOfRealTimeAfterStartAndPaintsOrdinaryUnits) {
  LevelWorld w;
  auto base = std::make_shared<Material>("Standard", "EnemyPaint");
  auto* picker = w.rt.CreateNode("Picker")->AddComponent<ColorPicker>();
  picker->BaseMaterial = base;
  // With a single colour in the list the random choice has one possible result, so the paint can
  // be compared exactly.
  picker->Colors = {Color(1.f, 0.f, 0.f)};
  w.director->colorPicker = picker;
  // The level is only handed to the host and Start is not called, so what gets preloaded below
  // comes from the director's own delayed preload.
  w.host->level = w.FixedLevel({w.Type("LightA"), w.Type("BonusBox", 1, 10.f, /*bonus=*/true)});
  w.rt.GetTime().SetTimeScale(0.f);  // the wait is in real time: a paused game still preloads
  // 14 frames are about 0.47 s, just short of the half second; the 3 frames further down bring it
  // to about 0.57 s, just past it.
  w.rt.RunFrames(14, 1.0 / 30.0);
  EXPECT_TRUE(w.director->spawnedPlanes.empty());
  w.rt.RunFrames(3, 1.0 / 30.0);
  ASSERT_EQ(w.director->spawnedPlanes.size(), 1u);
  ASSERT_EQ(w.director->spawnedPlanes[0].size(), 2u);
  Node* painted = w.director->spawnedPlanes[0][0].Get();
  Node* bonus = w.director->spawnedPlanes[0][1].Get();
  ASSERT_TRUE(painted && bonus);
  // Preloaded planes wait switched off. They are also listed in the host's garbage, one entry for
  // each of the two.
  EXPECT_FALSE(painted->ActiveSelf());
  EXPECT_FALSE(bonus->ActiveSelf());
  EXPECT_EQ(w.host->garbage.size(), 2u);
  const auto paintOf = [](Node* n) { return n->Find("Body")->GetComponent<MeshRenderer>()->SharedMaterial(); };
  ASSERT_TRUE(paintOf(painted));
  EXPECT_EQ(paintOf(painted)->GetColor(ColorPicker::ColorPaint), Color(1.f, 0.f, 0.f));
  EXPECT_FALSE(paintOf(bonus)) << "a bonus plane keeps its own colours";
  // Starting the level uses what was preloaded.
  w.Start(w.host->level);
  w.director->AILogic();
  // Comparing addresses proves that the preloaded object itself was brought in, not a fresh copy
  // of it.
  EXPECT_EQ(&w.OnRoute()[0]->GetNode(), painted);
}

TEST(WaveDirector, StartingBeforeThePreloadPreloadsOnceAndTheDelayedPreloadAddsNothing) {
  LevelWorld w;
  w.Start(w.FixedLevel({w.Type("LightA")}));
  ASSERT_EQ(w.host->garbage.size(), 1u);
  // A full second passes, so the delayed preload has had its turn. A second preload would have
  // raised the garbage count to 2.
  w.rt.RunFrames(30, 1.0 / 30.0);
  EXPECT_EQ(w.host->garbage.size(), 1u);
}

TEST(WaveDirector, FullDeleteRemovesTheRouteAndPreloadsTheNextLevel) {
  LevelWorld w;
  EnemyData* t = w.Type("LightA");
  w.Start(w.FixedLevel({t, t}));
  w.director->AILogic();
  // A handle turns false once its node is destroyed, whereas a plain pointer could not be tested
  // after that.
  Handle<Node> onRoute(&w.OnRoute()[0]->GetNode());
  // The next level is in place before FullDelete, because the preload that follows takes its
  // planes from the host's level: three of them, not the two of the old one.
  w.host->level = w.FixedLevel({t, t, t});
  w.director->FullDelete();
  // The table is emptied at once, while the node itself lives until the frame ends.
  EXPECT_TRUE(w.director->spawnedEnemies.empty());
  w.rt.Frame(1.0 / 30.0);
  EXPECT_FALSE(onRoute) << "destroyed at the end of the frame";
  ASSERT_EQ(w.director->spawnedPlanes.size(), 1u);
  EXPECT_EQ(w.director->spawnedPlanes[0].size(), 3u);
}

TEST(WaveDirector, TwoWavesAdvanceInOrder) {
  LevelWorld w;
  EnemyData* light = w.Type("LightA");
  EnemyData* heavy = w.Type("HeavyTank");
  // Each row is one wave and holds the number of light, middle and heavy units, so this is one
  // light unit followed by one heavy unit.
  LevelData* level = w.RecipeLevel({{1, 0, 0}, {0, 0, 1}}, light, nullptr, heavy);
  level->fixedRoadsPositions2.resize(2);
  w.Start(level);
  EXPECT_EQ(w.director->TotalWavesOnLevel(), 2);
  w.director->AILogic();
  ASSERT_EQ(w.OnRoute().size(), 1u);
  EXPECT_EQ(w.OnRoute()[0]->myData, light);
  w.Kill(w.OnRoute()[0]);
  EXPECT_EQ(w.director->currentWaveIndex, 1);
  // The entry index starts again at 0 for the new wave. Left at 1 it would already be past the end
  // of a wave of one unit.
  EXPECT_EQ(w.director->waveEnemyIndex, 0);
  w.director->AILogic();
  ASSERT_EQ(w.OnRoute().size(), 1u);
  EXPECT_EQ(w.OnRoute()[0]->myData, heavy);
  w.Kill(w.OnRoute()[0]);
  EXPECT_EQ(w.host->wavesDone, (std::vector<int>{0, 1}));
  EXPECT_EQ(w.host->wins, 1);
}

// Regression: a second report of a death (or one for a unit that never came in) found every road
// free and ended the next wave before a single enemy of it had come in.
TEST(WaveDirector, ARepeatedDeathReportDoesNotSkipTheNextWave) {
  LevelWorld w;
  EnemyData* light = w.Type("LightA");
  LevelData* level = w.RecipeLevel({{1, 0, 0}, {1, 0, 0}}, light, nullptr, nullptr);
  w.Start(level);
  w.director->AILogic();
  EnemyObject* e = w.OnRoute()[0];
  w.Kill(e);
  ASSERT_EQ(w.director->currentWaveIndex, 1);
  // No step has run since the kill, so the second wave has nobody on the route yet. The report
  // must be dropped entirely: the wave stays at 1 and the kill count does not rise.
  w.director->EnemyWasKilled(e);
  EXPECT_EQ(w.director->currentWaveIndex, 1);
  EXPECT_EQ(w.host->wavesDone, std::vector<int>{0});
  EXPECT_EQ(w.host->kills, 1);
}

// Regression: a wave with nobody to bring in never ended, since only a kill ends a wave.
TEST(WaveDirector, AnEmptyWaveEndsOnTheNextStep) {
  LevelWorld w;
  LevelData* level = w.RecipeLevel({{0, 0, 0}}, w.Type("LightA"), nullptr, nullptr);
  w.Start(level);
  EXPECT_TRUE(w.director->GetWave().enemiesOnWave.empty());
  // The empty wave is the last one too, so the step that ends it also wins the level, without any
  // kill.
  w.director->AILogic();
  EXPECT_EQ(w.host->wavesDone, std::vector<int>{0});
  EXPECT_EQ(w.host->wins, 1);
}

TEST(WaveDirector, AVanishedUnitBlocksItsWaveWhileOthersAreOnTheRouteAndIsSkippedOnAnEmptyRoute) {
  LevelWorld w;
  EnemyData* t = w.Type("LightA");
  w.Start(w.FixedLevel({t, t, t}, 3, 3));
  w.director->AILogic();
  ASSERT_EQ(w.OnRoute().size(), 1u);
  // Destroys the second unit's plane before its turn, so the entry is still in the wave but has no
  // object to bring in.
  w.rt.DestroyImmediate(w.director->spawnedPlanes[0][1].Get());
  // The capture stays in force to the end of the test, so it also hears the warning from the
  // second world below.
  LogCapture log;
  for (int i = 0; i < 3; ++i) w.director->AILogic();
  EXPECT_EQ(w.OnRoute().size(), 1u) << "blocked while a unit is on the route";
  // The index still points at the vanished entry: it is neither used up nor passed over while a
  // unit is alive on the route.
  EXPECT_EQ(w.director->waveEnemyIndex, 1);
  // Now the route empties and the wave ends with that kill, skipping the rest (as designed).
  w.Kill(w.OnRoute()[0]);
  EXPECT_EQ(w.host->wins, 1);

  LevelWorld v;
  EnemyData* u = v.Type("LightA");
  v.Start(v.FixedLevel({u, u}, 2, 2));
  // Here the very first plane is gone, so the route is empty when its turn comes and no kill could
  // ever move the wave on.
  v.rt.DestroyImmediate(v.director->spawnedPlanes[0][0].Get());
  // This step is spent on skipping the entry, with a warning, and brings nobody in. The next unit
  // comes with the following step.
  v.director->AILogic();
  EXPECT_TRUE(v.OnRoute().empty());
  EXPECT_TRUE(log.Contains(LogLevel::Warning, "is skipped"));
  v.director->AILogic();
  ASSERT_EQ(v.OnRoute().size(), 1u) << "the next entry comes in instead of the level stalling";
  v.Kill(v.OnRoute()[0]);
  EXPECT_EQ(v.host->wins, 1);
}

TEST(WaveDirector, SpawningGoesOnWhateverThePlayersHealth) {
  LevelWorld w;
  EnemyData* t = w.Type("LightA");
  w.Start(w.FixedLevel({t, t}, 2, 2));
  // A negative health stands for a dead player, and the two steps below must still bring in both
  // units.
  w.host->health = -1.f;
  w.director->AILogic();
  w.director->AILogic();
  EXPECT_EQ(w.OnRoute().size(), 2u);
}

TEST(WaveDirector, NoRoadsMeansNothingSpawns) {
  LevelWorld w;
  LevelData* level = w.FixedLevel({w.Type("LightA")}, /*roads=*/0, 2);
  w.Start(level);
  EXPECT_EQ(w.director->roadsCount, 0);
  // True means that the level still has waves to play, not that a unit was brought in.
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(w.director->SpawnController());
  EXPECT_TRUE(w.OnRoute().empty());
  // A wave that cannot start for lack of roads is not treated like an empty wave: it keeps waiting
  // and does not end in a win.
  EXPECT_EQ(w.host->wins, 0);
}

TEST(WaveDirector, ALevelWithThreeRoadEntriesHasThreeRoads) {
  LevelWorld w;
  w.Start(w.FixedLevel({w.Type("LightA")}, 3, 2));
  EXPECT_EQ(w.director->roadsCount, 3);
  ASSERT_EQ(w.director->roads.size(), 3u);
  for (const auto& r : w.director->roads) EXPECT_TRUE(r.IsFree);
  // The table has its two places from the start, before any unit comes in, and its size is
  // independent of the number of roads.
  EXPECT_EQ(w.director->spawnedEnemies.size(), 2u);
}

}  // namespace
}  // namespace cg
