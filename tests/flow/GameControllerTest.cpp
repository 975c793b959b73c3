/*
 * Drives a GameController through levels in a scene built in memory and checks what is shown,
 * reported and stored. A test prepares Assets, builds a FlowScene from them, calls Start and then
 * either StartLevel, which leaves the booster choice open, or Play, which goes on into combat.
 * Frame and Seconds move the time, so a delay can be checked shortly before and shortly after its
 * end. Player() is the live progress record that tests edit directly; changes to Assets belong
 * before the FlowScene, and a changed world or level takes effect through CalculateCurrentLevel.
 */
#include "flow/FlowTestSupport.h"

#include "platform/core/Json.h"
#include "platform/physics/RigidBody.h"
#include "level/CloudsContainer.h"
#include "platform/content/TypeRegistry.h"
#include "platform/pool/ObjectPool.h"
#include "level/LazyCloud.h"
#include "platform/tween/TweenEngine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>

namespace cg::flowtest {
namespace {

// The player record as the last flush left it in the store.
std::optional<Json> FlushedRecord(const MemoryStore& store) {
  auto it = store.Flushed().find(std::string(kPlayerDataSaveKey));
  // An empty result means that no flush has written the record yet. Callers assert on it before
  // they read a field.
  if (it == store.Flushed().end()) return std::nullopt;
  return ParseJson(std::get<std::string>(it->second));
}

TEST(GameControllerStartUp, ShowsTheMenuAndPicksTheSavedLevel) {
  Assets a({3, 2});
  FlowScene s(a);
  s.Start();
  s.Player().currentWorldFromPool = 1;
  s.Player().currentLevelInWorld = 1;
  // The saved position was changed after Start, so the level has to be chosen again by hand.
  s.gc->CalculateCurrentLevel();

  EXPECT_EQ(s.gc->currentLevel, &a.Level(1, 1));
  EXPECT_TRUE(s.gc->active);
  EXPECT_FALSE(s.gc->inGame);
  EXPECT_TRUE(s.ui->mainMenu->ActiveSelf());
  EXPECT_FALSE(s.ui->gameplayMenu->ActiveSelf());
  EXPECT_EQ(s.gc->cam.Get(), s.camera);
  EXPECT_EQ(s.gc->player.Get(), s.plane);
}

TEST(GameControllerStartUp, TheProgressPanelShowsThePlaceInARunOfTwenty) {
  struct Case {
    int progress;
    const char *start, *end, *num;
  };
  // The place is levelProgress modulo 20, plus one. 13 gives level 14 in the second half, shown as
  // 10 to 20; 27 leaves 7, so the panel is back in the first half at level 8.
  const Case cases[] = {{0, "1", "10", "Lvl 1"}, {13, "10", "20", "Lvl 14"}, {27, "1", "10", "Lvl 8"}};
  Assets a({3});
  FlowScene s(a);
  s.Start();
  for (const Case& c : cases) {
    s.Player().levelProgress = c.progress;
    s.ui->UpgradeMenuInfo();
    EXPECT_EQ(s.ui->lvlStart->text, c.start) << c.progress;
    EXPECT_EQ(s.ui->lvlEnd->text, c.end) << c.progress;
    EXPECT_EQ(s.ui->levelNum->text, c.num) << c.progress;
  }
}

TEST(GameControllerStartUp, ProgressOutsideTheWorldsFallsBackInsteadOfFailing) {
  Assets a({3, 2});
  FlowScene s(a);
  s.Start();
  s.Player().currentWorldFromPool = 1;
  s.Player().currentLevelInWorld = 7;  // the world has two levels
  s.gc->CalculateCurrentLevel();
  // A bad level inside a valid world falls back to the first level of that same world. A bad
  // world, as in the next step, falls back to the very first level and also resets the saved level
  // to 0.
  EXPECT_EQ(s.gc->currentLevel, &a.Level(1, 0));
  s.Player().currentWorldFromPool = 9;
  s.gc->CalculateCurrentLevel();
  EXPECT_EQ(s.gc->currentLevel, &a.Level(0, 0));
  EXPECT_EQ(s.Player().currentLevelInWorld, 0);
}

TEST(GameControllerStatus, StartLevelSignalsAFreshLevelAfterAllSetUp) {
  Assets a({3}, /*wavesPerLevel=*/4);
  FlowScene s(a);
  s.Start();
  // Both effects are started by hand, as if left over from an earlier level, so that the checks
  // below can tell that StartLevel stops them.
  s.soft->Play();
  s.hard->Play();
  s.gc->StartLevel();

  // A single signal, whose recorded health is already the 300 of the new level: listeners are told
  // after the values are set, not before.
  ASSERT_EQ(s.status.entries.size(), 1u);
  const StatusLog::Entry& e = s.status.entries[0];
  EXPECT_TRUE(e.inGame);
  EXPECT_FALSE(e.isRevival);
  EXPECT_FALSE(e.matchOver);
  EXPECT_FALSE(e.isReviveUsed);
  EXPECT_FALSE(e.isBoosterSelected);
  EXPECT_FLOAT_EQ(e.health, 500.f * 0.6f);  // base health, nothing bought
  // Camera status 0 at the start: the damage effects of the last level are off.
  EXPECT_FALSE(s.soft->IsPlaying());
  EXPECT_FALSE(s.hard->IsPlaying());
  EXPECT_EQ(s.anim->CurrentState(), "Player_Start");
  // One entry for each of the four waves asked for in the assets.
  EXPECT_EQ(s.ui->sks.size(), 4u);
  EXPECT_EQ(s.ui->gameLevelText->text, "LVL1");
}

TEST(GameControllerStatus, CombatTickRunsOnlyWhilePlaying) {
  Assets a({3});
  FlowScene s(a);
  s.Start();
  // The raw input stays true for the whole test. fixedPressed takes it over when the combat tick
  // runs, which makes it a probe for whether the tick ran in a given state.
  s.shooting->pressed = true;  // a finger held down the whole time
  s.Frame();
  EXPECT_FALSE(s.shooting->fixedPressed) << "menu";
  s.gc->StartLevel();
  s.Seconds(0.2);
  EXPECT_FALSE(s.shooting->fixedPressed) << "booster choice open";
  s.gc->SetBoosterSelected();
  s.Frame();
  EXPECT_TRUE(s.shooting->fixedPressed) << "playing";
  s.gc->WinLevel();
  s.Frame();
  EXPECT_FALSE(s.shooting->fixedPressed) << "the win animation stops the shooting and the tick";
}

struct DamageCase {
  float healthAfterHit;  // fraction of the maximum
  bool soft, hard, dead;
};

TEST(GameControllerDamage, CameraStatusFollowsTheThresholds) {
  const DamageCase cases[] = {
      {0.9f, false, false, false},   // above two thirds: no status
      {0.6f, true, false, false},    // below two thirds: damaged
      {0.25f, true, false, false},   // between a fifth and 1/3.5: still damaged (first test wins)
      {0.2f, false, true, false},    // exactly a fifth: badly damaged
      {0.1f, false, true, false},    // straight from full to below a fifth
      {0.0f, false, false, true},    // exactly 0: death
      {-0.5f, false, false, true},
  };
  for (const DamageCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "health after the hit " << c.healthAfterHit);
    Assets a({3});
    FlowScene s(a);
    s.Start();
    s.Play();
    const float max = s.Player().health;
    // The hit is the missing share of the maximum: with 300 health, the row 0.25 deals 225 and
    // leaves 75. Every row has its own scene, so a single hit starts from full health and no
    // effect carries over from the row before.
    s.gc->GetDamage(max * (1.f - c.healthAfterHit));
    EXPECT_NEAR(s.gc->health, max * c.healthAfterHit, 1e-3f);
    EXPECT_EQ(s.soft->IsPlaying(), c.soft);
    EXPECT_EQ(s.hard->IsPlaying(), c.hard);
    EXPECT_EQ(s.gc->matchOver, c.dead);
    EXPECT_EQ(s.anim->CurrentState() == "Player_End", c.dead);
    // The bar takes a fraction and the plane model a percentage. Neither is clamped below zero:
    // the last row expects a fill of -0.5 and -50 percent.
    EXPECT_NEAR(s.ui->playerHealthFill->fillAmount, c.healthAfterHit, 1e-5f);
    EXPECT_NEAR(s.planeModels[0]->lastHealthPercent, c.healthAfterHit * 100.f, 1e-3f);
  }
}

TEST(GameControllerDamage, ALightHitAfterHeavyDamageShowsOnlyTheLightEffect) {
  Assets a({3});
  FlowScene s(a);
  s.Start();
  s.Play();
  const float max = s.Player().health;
  s.gc->GetDamage(max * 0.9f);
  ASSERT_TRUE(s.hard->IsPlaying());
  // Writing the field does not refresh the camera status, so the heavy effect is still on here.
  // The next hit, however small, has to work the status out again and swap the effects.
  s.gc->health = max * 0.6f;  // as after a revive
  s.gc->GetDamage(1.f);
  EXPECT_TRUE(s.soft->IsPlaying());
  EXPECT_FALSE(s.hard->IsPlaying());
}

TEST(GameControllerDamage, AMaximumOfZeroGivesZeroPercentNotADivisionByZero) {
  Assets a({3});
  FlowScene s(a);
  s.Start();
  s.Play();
  // The current health is untouched by this, so the hit leaves a positive value over a maximum of
  // 0. Both displays must then read 0 rather than infinity.
  s.Player().health = 0.f;  // a maximum of 0 with some health left
  s.gc->GetDamage(1.f);
  EXPECT_EQ(s.planeModels[0]->lastHealthPercent, 0.f);
  EXPECT_EQ(s.ui->playerHealthFill->fillAmount, 0.f);
}

TEST(GameControllerDeath, DiesOncePerLifeAndRevivesOnce) {
  Assets a({3});
  FlowScene s(a);
  s.Start();
  s.Play();
  const float max = s.Player().health;

  s.gc->GetDamage(max);  // exactly 0
  // The first entry comes from the level start and the second from the death.
  ASSERT_EQ(s.status.entries.size(), 2u);
  EXPECT_FALSE(s.status.entries[1].inGame);
  EXPECT_TRUE(s.gc->matchOver);
  EXPECT_TRUE(s.ui->levelFailScreen->ActiveSelf());
  EXPECT_TRUE(s.ui->watchAdAndReviveButtonGroup->ActiveSelf());
  EXPECT_EQ(s.ui->loseScreenGoTomainMenuText->text, "NO, THANKS");
  EXPECT_EQ(s.Count("Level_finish"), 0) << "a first death reports nothing";

  s.gc->GetDamage(10.f);  // a bullet still in flight
  // A dead player takes no further damage: health stays at 0 instead of -10, and no second death
  // is signalled.
  EXPECT_EQ(s.gc->health, 0.f);
  EXPECT_EQ(s.status.entries.size(), 2u);

  ASSERT_TRUE(s.gc->CanRevive());
  // The argument is the share of the maximum to come back with, here one half.
  EXPECT_TRUE(s.gc->RevivePlayer(0.5f));
  ASSERT_EQ(s.status.entries.size(), 3u);
  const StatusLog::Entry& revived = s.status.entries[2];
  EXPECT_TRUE(revived.inGame);
  EXPECT_TRUE(revived.isRevival);
  EXPECT_TRUE(revived.isBoosterSelected) << "combat resumes at once; no second booster choice";
  EXPECT_FALSE(revived.matchOver);
  EXPECT_FLOAT_EQ(s.gc->health, max * 0.5f);
  EXPECT_FLOAT_EQ(s.ui->playerHealthFill->fillAmount, 0.5f);
  // The revive is used up as soon as it is taken, not at the next death.
  EXPECT_FALSE(s.gc->CanRevive());

  // The second death is final: the revive offer is hidden, the button text changes and the level
  // is now reported as lost.
  s.gc->GetDamage(max);
  EXPECT_TRUE(s.gc->matchOver);
  EXPECT_FALSE(s.ui->watchAdAndReviveButtonGroup->ActiveSelf());
  EXPECT_EQ(s.ui->loseScreenGoTomainMenuText->text, "MAIN MENU");
  ASSERT_EQ(s.Count("Level_finish"), 1);
  const auto* finish = s.Event("Level_finish");
  EXPECT_EQ(StringParam(*finish, "result"), "lose");

  // The next level offers the revive again.
  s.ui->ReturnToMainMenu();
  s.gc->StartLevel();
  EXPECT_TRUE(s.gc->CanRevive());
}

TEST(GameControllerWin, WinSequenceShowsTheWinAndSavesTheProgress) {
  Assets a({3});
  FlowScene s(a);
  s.Start();
  s.Play();
  const int money = s.Player().currentMoney;
  s.gc->WinLevel();
  EXPECT_EQ(s.status.winAnimations, 1);
  EXPECT_TRUE(s.gc->matchOver);
  // The result is reported by WinLevel itself, before any of the animation has run.
  ASSERT_NE(s.Event("Level_finish"), nullptr);
  EXPECT_EQ(StringParam(*s.Event("Level_finish"), "result"), "win");
  EXPECT_EQ(IntParam(*s.Event("Level_finish"), "progress"), 100);

  // 1.7 + 1 + 0.55 + 0.05 s of game time until the last step.
  s.Seconds(3.2);
  // The steps add up to 3.3 s. At 3.2 s the plane is already flying away but the level still
  // counts as running; the 0.2 s below pass the end, and then the screen, the reward and the
  // progress appear together.
  EXPECT_TRUE(s.gc->inGame);
  EXPECT_FALSE(s.ui->levelWinScreen->ActiveSelf());
  EXPECT_EQ(s.anim->CurrentState(), "Player_FlyAway");
  s.Seconds(0.2);
  EXPECT_FALSE(s.gc->inGame);
  EXPECT_FALSE(s.status.entries.back().inGame);
  EXPECT_TRUE(s.ui->levelWinScreen->ActiveSelf());
  EXPECT_EQ(s.Player().currentMoney, money + a.Level(0, 0).moneyGiven);
  EXPECT_FLOAT_EQ(s.Player().newPlaneDropProgress, a.Level(0, 0).newPlaneProgress);
  EXPECT_EQ(s.Player().currentLevelInWorld, 1);
  EXPECT_EQ(s.Player().levelProgress, 1);
  // Reads the flushed copy, since the live record alone would not show that the win reached the
  // store.
  const auto stored = FlushedRecord(*s.store);
  ASSERT_TRUE(stored);
  EXPECT_EQ((*stored)["levelProgress"], 1);
  EXPECT_EQ((*stored)["currentLevelInWorld"], 1);
}

TEST(GameControllerWin, TheRigWaitsForTheKillCamera) {
  Assets a({3});
  FlowScene s(a);
  s.Start();
  s.Play();
  s.director->isDeathCam = true;
  s.gc->WinLevel();
  // Far longer than the 3.3 s of the whole sequence, so the kill camera is the one thing that can
  // hold it back.
  s.Seconds(6.0);
  EXPECT_TRUE(s.gc->inGame);
  EXPECT_NE(s.anim->CurrentState(), "Player_FlyAway");
  s.director->isDeathCam = false;
  // The opening 1.7 s have passed during the kill camera, which leaves 1 + 0.55 + 0.05 = 1.6 s. So
  // 1.5 s are too short and 1.7 s are enough.
  s.Seconds(1.5);
  EXPECT_TRUE(s.gc->inGame);
  s.Seconds(0.2);
  EXPECT_FALSE(s.gc->inGame);
  EXPECT_EQ(s.Player().levelProgress, 1);
}

TEST(GameControllerWin, StandsStillWhileTheGameIsPaused) {
  Assets a({3});
  FlowScene s(a);
  s.Start();
  s.Play();
  s.gc->PauseGame(true);
  s.gc->WinLevel();
  // The sequence counts game time, which stands still during a pause. Ten seconds bring it no
  // nearer to its end, and it finishes in the 3.4 s after the pause is lifted.
  s.Seconds(10.0);
  EXPECT_TRUE(s.gc->inGame);
  EXPECT_EQ(s.Player().levelProgress, 0);
  s.gc->PauseGame(false);
  s.Seconds(3.4);
  EXPECT_FALSE(s.gc->inGame);
  EXPECT_EQ(s.Player().levelProgress, 1);
}

TEST(GameControllerWin, DeathDuringTheWinSequenceShowsAndStoresNoWin) {
  Assets a({3});
  FlowScene s(a);
  s.Start();
  s.Play();
  s.gc->WinLevel();
  // The death falls inside the first wait of 1.7 s. The 3 s after it go past the point where the
  // win would have been shown, so a sequence that was still alive would be noticed.
  s.Seconds(1.0);
  s.gc->GetDamage(s.Player().health);
  EXPECT_TRUE(s.ui->levelFailScreen->ActiveSelf());
  s.Seconds(3.0);
  EXPECT_FALSE(s.ui->levelWinScreen->ActiveSelf());
  EXPECT_TRUE(s.ui->levelFailScreen->ActiveSelf());
  EXPECT_EQ(s.Player().levelProgress, 0);
  EXPECT_EQ(s.Player().currentLevelInWorld, 0);
  const auto stored = FlushedRecord(*s.store);
  // A record has been flushed by now, so the value below is a stored 0 and not a missing entry.
  ASSERT_TRUE(stored);
  EXPECT_EQ((*stored)["levelProgress"], 0);
}

// Regression: a player destroyed while the last wave was already cleared used to come back from the
// revive into an empty level that could never end.
TEST(GameControllerWin, ARevivedPlayerWhoseLevelWasClearedGetsTheWin) {
  Assets a({3});
  FlowScene s(a);
  s.Start();
  s.Play();
  s.gc->WinLevel();
  s.Seconds(1.0);
  s.gc->GetDamage(s.Player().health);
  s.Seconds(3.0);
  // The death has cancelled the first win sequence, so the progress checked at the end can come
  // only from the one after the revive.
  ASSERT_EQ(s.Player().levelProgress, 0);
  s.gc->RevivePlayer(0.5f);
  EXPECT_TRUE(s.gc->matchOver) << "no combat tick in an empty level";
  // The revive starts the win sequence afresh, so its full length has to pass again.
  s.Seconds(3.4);
  EXPECT_TRUE(s.ui->levelWinScreen->ActiveSelf());
  EXPECT_EQ(s.Player().levelProgress, 1);
  EXPECT_EQ(s.Count("Level_finish"), 1) << "the win was reported once";
}

struct LosePercentCase {
  int waves, completed;
  int64_t percent;
};

TEST(GameControllerDeath, TheSecondDeathReportsTheShareOfCompletedWaves) {
  // The share is completed * 100 / waves in whole numbers: 2 of 3 is 200 / 3, which gives 66.
  const LosePercentCase cases[] = {
      {4, 2, 50},
      {3, 2, 66},  // truncated
      {4, 0, 0},
      {0, 0, 0},   // a level without waves reports 0, not a division by zero
  };
  for (const LosePercentCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.completed << " of " << c.waves << " waves");
    Assets a({3}, c.waves);
    // Has to be set before the FlowScene is built from the assets.
    a.withWaveDirector = true;
    FlowScene s(a);
    s.Start();
    s.gc->StartLevel();  // the booster choice stays open: the director is not stepped
    ASSERT_EQ(s.waves->TotalWavesOnLevel(), c.waves);
    // The index of the current wave equals the number of waves completed before it, so setting it
    // stands for playing them.
    s.waves->currentWaveIndex = c.completed;
    // The first death reports nothing while a revive is open. It takes death, revive and death
    // again to get the Level_finish event.
    s.gc->GetDamage(s.Player().health);
    s.gc->RevivePlayer(0.5f);
    s.gc->GetDamage(s.Player().health);
    const auto* finish = s.Event("Level_finish");
    ASSERT_NE(finish, nullptr);
    EXPECT_EQ(StringParam(*finish, "result"), "lose");
    EXPECT_EQ(IntParam(*finish, "progress"), c.percent);
  }
}

struct ProgressCase {
  // Number of levels in each world, so {2, 3} is a world of two levels followed by one of three.
  std::vector<int> worlds;
  int world, level, progress;
  int nextWorld, nextLevel;
};

TEST(GameControllerProgress, AdvancesThroughTheWorldsAndWraps) {
  const ProgressCase cases[] = {
      {{2, 3}, 0, 0, 0, 0, 1},
      {{2, 3}, 0, 1, 1, 1, 0},   // last level of a world: the next world
      {{2, 3}, 1, 2, 4, 0, 0},   // last level of the last world: back to the start
      {{1}, 0, 0, 37, 0, 0},     // a single level loops on itself
  };
  for (const ProgressCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "world " << c.world << " level " << c.level);
    Assets a(c.worlds);
    FlowScene s(a);
    s.Start();
    s.Player().currentWorldFromPool = c.world;
    s.Player().currentLevelInWorld = c.level;
    s.Player().levelProgress = c.progress;
    // Brings currentLevel in line with the position written above; otherwise the level chosen at
    // Start would be played.
    s.gc->CalculateCurrentLevel();
    s.Play();
    s.gc->WinLevel();
    s.Seconds(3.5);
    EXPECT_EQ(s.Player().currentWorldFromPool, c.nextWorld);
    EXPECT_EQ(s.Player().currentLevelInWorld, c.nextLevel);
    EXPECT_EQ(s.Player().levelProgress, c.progress + 1) << "levelProgress never wraps";
    s.ui->ReturnToMainMenu();
    // The win moves the saved position on, and the return to the menu turns it into the level that
    // is played next.
    EXPECT_EQ(s.gc->currentLevel, &a.Level(c.nextWorld, c.nextLevel));
  }
}

struct LoopCase {
  std::vector<int> worlds;
  int levelProgress;
  int total, loop;
};

TEST(GameControllerProgress, TotalLevelsLeaveOutTheLastWorldAndGiveTheLoop) {
  // The total sums the worlds except the last, and the loop is levelProgress / total + 1 in whole
  // numbers. For {3, 4, 5} the total is 7: progress 6 gives loop 1, 7 gives 2, and 15 gives 15 / 7
  // + 1 = 3.
  const LoopCase cases[] = {
      {{3, 4, 5}, 6, 7, 1},
      {{3, 4, 5}, 7, 7, 2},
      {{3, 4, 5}, 15, 7, 3},
      {{10, 10, 1}, 25, 20, 2},
      {{4}, 9, 0, 1},  // one world counts nothing; the loop is then 1
  };
  for (const LoopCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "progress " << c.levelProgress);
    Assets a(c.worlds);
    FlowScene s(a);
    s.Start();
    EXPECT_EQ(s.gc->TotalLevelsInGame(), c.total);
    s.Player().levelProgress = c.levelProgress;
    s.gc->StartLevel();
    const auto* start = s.Event("Level_start");
    ASSERT_NE(start, nullptr);
    EXPECT_EQ(IntParam(*start, "level_number"), c.levelProgress + 1);
    EXPECT_EQ(IntParam(*start, "level_loop"), c.loop);
    // levelProgress does not move the saved position, so even a high level number is still played
    // in the first world.
    EXPECT_EQ(StringParam(*start, "level_name"), "World 0");
    EXPECT_EQ(IntParam(*start, "level_count"), 1);
  }
}

TEST(GameControllerProgress, MissingWorldEntriesAreSkippedInTheTotal) {
  Assets a({3, 4, 5});
  FlowScene s(a);
  s.Start();
  s.gc->allWorldsInGame[1] = nullptr;
  // The empty middle entry adds nothing and the last world is left out as before, so just the 3
  // levels of the first remain.
  EXPECT_EQ(s.gc->TotalLevelsInGame(), 3);
}

TEST(GameControllerPlanes, ThePlaneIndexIsTheLastMatchAndZeroWithoutOne) {
  Assets a({3}, 1, {"Hawk", "Crow", "Hawk"});
  FlowScene s(a);
  s.Start();
  s.Player().currentPlaneKey = "Hawk";
  // "Hawk" stands at 0 and 2, and the later one wins. This index also picks the model to show, so
  // the models have to be in the same order as the planes.
  EXPECT_EQ(s.gc->GetPlaneIndex(), 2);
  s.gc->ActivateCurrentPlane();
  EXPECT_FALSE(s.planeModels[0]->GetNode().ActiveSelf());
  EXPECT_FALSE(s.planeModels[1]->GetNode().ActiveSelf());
  EXPECT_TRUE(s.planeModels[2]->GetNode().ActiveSelf());
  s.Player().currentPlaneKey = "Crow";
  EXPECT_EQ(s.gc->GetPlaneIndex(), 1);
  s.Player().currentPlaneKey = "Unknown";
  EXPECT_EQ(s.gc->GetPlaneIndex(), 0);
  // An unknown key falls back to index 0, so the player still gets a visible plane, and the model
  // shown before is hidden.
  s.gc->ActivateCurrentPlane();
  EXPECT_TRUE(s.planeModels[0]->GetNode().ActiveSelf());
  EXPECT_FALSE(s.planeModels[2]->GetNode().ActiveSelf());
}

TEST(GameControllerPlanes, TheBaseWeaponsTurretIsShownAtLevelStart) {
  Assets a({3});
  FlowScene s(a);
  s.Start();
  // Both turrets start in the wrong state, so the checks can pass only if StartLevel switches one
  // on and the other off.
  s.turret->SetActive(false);
  s.otherTurret->SetActive(true);
  s.gc->StartLevel();
  EXPECT_TRUE(s.turret->ActiveSelf());
  EXPECT_FALSE(s.otherTurret->ActiveSelf());
  ASSERT_TRUE(s.shooting->currentTurret.has_value());
  EXPECT_EQ(s.shooting->currentTurret->turret.Get(), s.turret);
}

TEST(GameControllerUpgrades, BoughtStagesAndBoostersSetHealthDamageAndFireRate) {
  Assets a({3});
  // Builds an upgrade line with two stages, the second worth twice the first, so that reading the
  // wrong stage would change the results below. The id is what TryBuy looks up, and the lines must
  // be in the assets before the FlowScene is built.
  auto line = [&a](const std::string& id, UpgradeStat stat, float value) {
    auto l = std::make_unique<PlaneUpgradeData>();
    l->SetName(id);
    l->IdName = id;
    l->UpgradeStages.push_back({10, {Upgrade{stat, value}}});
    l->UpgradeStages.push_back({20, {Upgrade{stat, value * 2.f}}});
    a.upgradeLines.push_back(std::move(l));
  };
  line("HealthLine", UpgradeStat::Health, 2.f);
  line("DamageLine", UpgradeStat::Damage, 15.f);
  line("FireRateLine", UpgradeStat::FireRate, 25.f);
  FlowScene s(a);
  s.Start();
  for (const char* id : {"HealthLine", "DamageLine", "FireRateLine"}) ASSERT_TRUE(s.upgrades->TryBuy(id, true));

  s.gc->StartLevel();
  // One purchase gives the first stage. Health is 500 * (0.6 * 2 + 0.6) = 900, damage is 15
  // percent on top of 0.85, which makes 1.0, and fire rate is 1 plus 25 percent.
  EXPECT_FLOAT_EQ(s.Player().health, 500.f * (0.6f * 2.f + 0.6f));
  EXPECT_FLOAT_EQ(s.gc->health, s.Player().health);
  EXPECT_FLOAT_EQ(s.Player().damageMultiplier, 0.15f + 0.85f);
  EXPECT_FLOAT_EQ(s.Player().fireRateMultiplier, 1.25f);

  s.gc->AddFireRatePercent(10.f);
  // Percentages are added, not multiplied: 1.25 + 0.10 = 1.35. The shooting system holds the
  // reciprocal, about 0.741, so a higher fire rate gives it a smaller number.
  EXPECT_FLOAT_EQ(s.Player().fireRateMultiplier, 1.35f);
  EXPECT_NEAR(ShootingSystem::GetFireRateMultiplier(), 1.f / 1.35f, 1e-6f);
  s.gc->AddDamagePercent(20.f);
  EXPECT_FLOAT_EQ(s.Player().damageMultiplier, 1.2f);
  s.gc->GetDamage(100.f);
  s.gc->AddMaxHealth(20);
  // 500 * (0.2 + 0.6 + 2) = 1400. The bought 2 enters in full here, whereas the level start
  // weights it by 0.6. Current health is also filled up to the new maximum, which wipes out the
  // hit of 100 just taken.
  EXPECT_FLOAT_EQ(s.Player().health, 500.f * (0.2f + 0.6f + 2.f));
  EXPECT_FLOAT_EQ(s.gc->health, s.Player().health);
}

TEST(GameControllerReset, FullResetPreparesTheNextLevel) {
  Assets a({3});
  FlowScene s(a);
  s.Start();
  s.Play();
  s.gc->enemiesKilled = 4;
  Node* debris = s.rt.CreateNode("Debris", s.worldRoot);
  // A handle turns false once its node is gone, so it can be tested after the destruction, when
  // the raw pointer must no longer be used.
  const Handle<Node> debrisHandle(debris);
  GarbageManager::Add(debris);
  // Leaves a tenth of the health, which turns the heavy damage effect on. Together with the pause
  // below, this gives the reset something to undo.
  s.gc->GetDamage(s.Player().health * 0.9f);
  s.gc->PauseGame(true);

  EXPECT_TRUE(s.gc->FullReset());
  EXPECT_FLOAT_EQ(s.gc->health, s.Player().health);
  EXPECT_EQ(s.gc->enemiesKilled, 0);
  EXPECT_FALSE(s.hard->IsPlaying());
  EXPECT_TRUE(s.ui->sks.empty());
  EXPECT_EQ(s.rt.GetTime().TimeScale(), 1.f);
  EXPECT_TRUE(s.garbage->garbage.empty());
  EXPECT_FLOAT_EQ(s.planeModels[0]->lastHealthPercent, 100.f);
  // The reset has emptied the garbage list at once, but the node itself goes only when the frame
  // ends.
  s.Frame();
  EXPECT_FALSE(debrisHandle) << "an object from no pool is destroyed at the end of the frame";
}

TEST(GameControllerClouds, BatchesComeFromThePoolUnderTheWorldRootAndGrowIn) {
  Assets a({3});
  // Equal corners leave the random position no room, so the exact coordinates can be checked.
  a.world->cloudMin = {10.f, 20.f, 30.f};
  a.world->cloudMax = {10.f, 20.f, 30.f};
  // The upper bound is exclusive: {2, 3} gives two clouds in every batch.
  a.world->cloudsMinMaxNumberOnChunk = {2, 3};
  a.world->maxCloudsTimer = 0.f;  // a new batch every step
  FlowScene s(a);
  s.rt.Types().RegisterComponent<LazyCloud>("LazyCloud");
  Node* cloud = s.rt.CreateDetachedNode("Cloud");
  // The template's own scale is the size that a new cloud grows to.
  cloud->SetLocalScale(glm::vec3(4.f));
  cloud->AddComponent<LazyCloud>();
  s.rt.CreateNode("Clouds", s.root)->AddComponent<CloudsContainer>()->Clouds.push_back(TemplateRef(cloud));
  s.Start();

  std::vector<Node*> clouds;
  for (Node* n : s.worldRoot->Children())
    if (n->GetComponent<LazyCloud>()) clouds.push_back(n);
  ASSERT_EQ(clouds.size(), 2u) << "one batch of two in the first step";
  Node* first = clouds[0];
  EXPECT_TRUE(s.rt.Pool().IsPooled(first));
  EXPECT_EQ(first->GetComponent<LazyCloud>()->speed, 35.f) << "a world of speed 5 gets clouds of speed 35";
  EXPECT_NEAR(first->GetComponent<LazyCloud>()->lifeTime, 10.5f, 0.05f);
  EXPECT_NEAR(first->LocalPosition().y, 20.f, 1e-4f);
  EXPECT_NEAR(first->LocalPosition().z, 30.f, 1e-4f) << "no shift in the menu";
  EXPECT_LT(first->LocalScale().x, 1.f) << "grows in from nothing";
  // Every child of the world root is also in the garbage list, so a reset can clear the clouds
  // away.
  EXPECT_EQ(s.garbage->garbage.size(), s.worldRoot->ChildCount());

  s.Seconds(0.5);
  // Growth is linear over one second, so half a second gives half of 4. After that the scale stays
  // at 4, as the check 2.6 s later shows.
  EXPECT_NEAR(first->LocalScale().x, 2.f, 0.2f) << "half the size after half a second";
  s.Seconds(2.6);
  EXPECT_NEAR(first->LocalScale().x, 4.f, 1e-3f);

  // A cloud taken away while growing ends its routine quietly.
  s.gc->StartLevel();
  s.Frame();
  // New children are appended, so the last one is a cloud made after the level start. It carries
  // the in-game shift and is still growing when it is destroyed below.
  Node* late = s.worldRoot->Children().back();
  EXPECT_NEAR(late->LocalPosition().z, 30.f + GameController::kInGameCloudsShiftZ, 1e-4f);
  s.rt.DestroyImmediate(late);
  s.Seconds(0.5);
}

TEST(GameControllerClouds, CloudSpeedDoublesTheWorldSpeedExceptAtFive) {
  const std::pair<float, float> cases[] = {{5.f, 35.f}, {7.f, 14.f}, {2.5f, 5.f}};
  for (auto [worldSpeed, cloudSpeed] : cases) {
    Assets a({3});
    a.world->speed = worldSpeed;
    // With the upper bound exclusive, this is one cloud per batch.
    a.world->cloudsMinMaxNumberOnChunk = {1, 2};
    FlowScene s(a);
    s.rt.Types().RegisterComponent<LazyCloud>("LazyCloud");
    Node* cloud = s.rt.CreateDetachedNode("Cloud");
    cloud->AddComponent<LazyCloud>();
    s.rt.CreateNode("Clouds", s.root)->AddComponent<CloudsContainer>()->Clouds.push_back(TemplateRef(cloud));
    s.Start();
    ASSERT_GE(s.worldRoot->ChildCount(), 1u);
    EXPECT_FLOAT_EQ(s.worldRoot->Children().back()->GetComponent<LazyCloud>()->speed, cloudSpeed);
  }
}

TEST(GameControllerVisibility, OutOfViewObjectsAreDeactivatedAndVisibleOnesHoldTheSnapBack) {
  Assets a({3});
  FlowScene s(a);
  s.Start();
  s.rig->SetActive(true);
  auto tracked = [&s](const char* name, glm::vec3 p) {
    Node* n = s.rt.CreateNode(name);
    n->SetPosition(p);
    s.gc->AddObjectToDestroy(n);
    return n;
  };
  const glm::vec3 ahead = s.camera->GetNode().Position() + s.camera->GetNode().Forward() * 20.f;
  const glm::vec3 behind = s.camera->GetNode().Position() - s.camera->GetNode().Forward() * 20.f;
  Node* seen = tracked("Seen", ahead);
  Node* gone = tracked("Gone", behind);
  Node* destroyed = tracked("Destroyed", ahead);
  // A tracked object may be destroyed by others. Its dead handle must be dropped from the list
  // without being counted as visible.
  s.rt.DestroyImmediate(destroyed);

  // The answer is the number of objects still in view. "Gone" is switched off and leaves the list
  // together with the dead entry, so "Seen" alone remains.
  EXPECT_EQ(s.gc->DestroyNotVisibleObjects(), 1);
  EXPECT_TRUE(seen->ActiveSelf());
  EXPECT_FALSE(gone->ActiveSelf());
  EXPECT_EQ(s.gc->objectsToDestroy.size(), 1u);

  // More than eleven in view: the walk stops early and answers 12.
  Node* oldest = tracked("OldestBehind", behind);
  // Moves the entry from the back to the front of the list. The walk starts at the back, so the
  // twelve objects added next are counted first and it stops before it gets here.
  s.gc->objectsToDestroy.insert(s.gc->objectsToDestroy.begin(), Handle<Node>(oldest));
  s.gc->objectsToDestroy.pop_back();
  for (int i = 0; i < 12; ++i) tracked("Crowd", ahead);
  EXPECT_EQ(s.gc->DestroyNotVisibleObjects(), 12);
  EXPECT_TRUE(oldest->ActiveSelf()) << "not reached by the walk";
}

TEST(GameControllerVisibility, DebrisFallenBelowTheWorldIsSwitchedOffEvenWhileTheCleanUpWaits) {
  Assets a({3});
  FlowScene s(a);
  s.Start();
  s.gc->fallenOutOfSightY = -40.f;
  auto tracked = [&s](const char* name, float y) {
    Node* n = s.rt.CreateNode(name);
    n->SetPosition({0.f, y, 30.f});
    s.gc->AddObjectToDestroy(n);
    return n;
  };
  Node* falling = tracked("Falling", -10.f);
  Node* fallen = tracked("Fallen", -41.f);
  // A ragdoll's node stays where it was hit while its bodies fall: the bodies count.
  Node* gunner = tracked("Gunner", 0.f);
  Node* torso = s.rt.CreateNode("Torso");
  torso->SetParent(gunner, false);
  torso->AddComponent<RigidBody>();
  // The torso is far below the line of -40 and the head, at -20, is above it. The gunner must stay
  // until the last of its bodies has fallen.
  torso->SetPosition({0.f, -80.f, 30.f});
  Node* head = s.rt.CreateNode("Head");
  head->SetParent(gunner, false);
  head->AddComponent<RigidBody>();
  head->SetPosition({0.f, -20.f, 30.f});
  // With this held off, an object can be switched off here by the fall check alone.
  s.gc->delayWorldScrollBack = 1e9;  // the visibility clean-up does not run

  // The check runs once in this many steps, so the loop covers one check. FixedUpdate is called
  // directly, which keeps the bodies where the test put them.
  for (int i = 0; i < GameController::kFallenCheckEverySteps; ++i) s.gc->FixedUpdate();
  EXPECT_TRUE(falling->ActiveSelf());
  EXPECT_FALSE(fallen->ActiveSelf());
  EXPECT_TRUE(gunner->ActiveSelf()) << "its head is still above the line";
  EXPECT_EQ(s.gc->objectsToDestroy.size(), 2u);

  // Now both bodies are below -40, so the next check switches the gunner off, although its own
  // node is still at height 0.
  head->SetPosition({0.f, -50.f, 30.f});
  for (int i = 0; i < GameController::kFallenCheckEverySteps; ++i) s.gc->FixedUpdate();
  EXPECT_FALSE(gunner->ActiveSelf());
  EXPECT_EQ(s.gc->objectsToDestroy.size(), 1u);
}

TEST(GameControllerVisibility, TheWorldRootSnapsBackOnlyWhenNothingHoldsIt) {
  Assets a({3});
  FlowScene s(a);
  s.Start();
  s.rig->SetActive(true);
  auto* mover = s.worldRoot->GetComponent<ZMovementPusherUpdate>();

  // Past the limit of 55, so the root would snap back at once if nothing held it.
  mover->SetPosition({60.f, 0.f, 0.f});
  GameController::DelayWorldScroll(1.f);
  // The delay is one second: the root is still held at 0.9 s and is back at 0 by 1.1 s.
  s.Seconds(0.9);
  EXPECT_FLOAT_EQ(s.worldRoot->Position().x, 60.f) << "held by the scroll delay";
  s.Seconds(0.2);
  EXPECT_FLOAT_EQ(s.worldRoot->Position().x, 0.f);

  Node* seen = s.rt.CreateNode("Seen");
  seen->SetPosition(s.camera->GetNode().Position() + s.camera->GetNode().Forward() * 20.f);
  s.gc->AddObjectToDestroy(seen);
  mover->SetPosition({60.f, 0.f, 0.f});
  s.Seconds(0.5);
  EXPECT_FLOAT_EQ(s.worldRoot->Position().x, 60.f) << "held by an object in view";
  // An inactive object no longer counts as in view, so the hold ends and the root returns within a
  // single frame.
  seen->SetActive(false);
  s.Frame();
  EXPECT_FLOAT_EQ(s.worldRoot->Position().x, 0.f);

  // Nothing holds the root any more, so it stays at 50 purely because that is short of the limit.
  mover->SetPosition({50.f, 0.f, 0.f});
  s.Frame();
  EXPECT_FLOAT_EQ(s.worldRoot->Position().x, 50.f) << "not beyond 55";
}

}  // namespace
}  // namespace cg::flowtest
