// The sounds of the real game, booted headless.
#include "audio/GamePlayMusicController.h"
#include "audio/SoundDatabase.h"
#include "flow/GameController.h"
#include "platform/audio/AudioSource.h"
#include "platform/scene/Node.h"
#include "progression/PreferencesManager.h"

#include "support/GameRun.h"

#include <gtest/gtest.h>

namespace cg {
namespace {

TEST(GameAudio, TheEnvironmentPlaysItsMusicAndTheLevelItsEngineDrone) {
  test::GameRun run;
  ASSERT_TRUE(run.Boot(1.5));
  GamePlayMusicController* music = GamePlayMusicController::Instance.Get();
  ASSERT_NE(music, nullptr);
  // These pointer checks are fatal because the lines after them dereference the result.
  ASSERT_NE(music->Source(), nullptr);
  EXPECT_TRUE(music->Source()->IsPlaying());
  ASSERT_TRUE(music->Source()->clip);
  EXPECT_EQ(music->Source()->clip->Name(), "MusicCoast2") << "the first entry starts the second clip";
  EXPECT_GT(music->Source()->volume, 0.2f);
  EXPECT_EQ(run.rt.Store().GetInt("EnvCoast_Sound"), 1);

  PreferencesManager* preferences = PreferencesManager::instance.Get();
  ASSERT_NE(preferences, nullptr);
  AudioSource* ambient = preferences->ambientSound.Get();
  ASSERT_NE(ambient, nullptr) << "the gameplay scene's ambient loop is handed to the preferences";
  ASSERT_TRUE(ambient->clip);
  EXPECT_EQ(ambient->clip->Name(), "AmbientEngine");
  // The clip is already assigned but silent before the level starts. The same source is checked
  // again after the tap, so the change comes from starting the level.
  EXPECT_FALSE(ambient->IsPlaying()) << "only during a level";

  ASSERT_TRUE(run.Tap("StartLevelButton"));
  run.Run(0.5);
  EXPECT_TRUE(ambient->IsPlaying());
  EXPECT_TRUE(ambient->loop);
}

TEST(GameAudio, TheGameWarmsUpItsWeaponSoundWithoutComplaint) {
  // Declared before the run so that it also catches messages logged during the boot, which is when
  // the warm-up is checked.
  LogCapture log;
  test::GameRun run;
  ASSERT_TRUE(run.Boot(1.0));
  EXPECT_FALSE(log.ContainsText("[SoundDatabase] Haven't sound with id"));
  ASSERT_NE(SoundDatabase::Instance(), nullptr);
}

TEST(GameAudio, TheMomentsOfALevelHaveTheirTunes) {
  test::GameRun run;
  ASSERT_TRUE(run.Boot(1.0));
  SoundDatabase* sounds = SoundDatabase::Instance();
  ASSERT_NE(sounds, nullptr);
  // A missing entry gives 999, which cannot be taken for the expected 1, so an unknown name fails
  // the check without a null pointer being read.
  auto plays = [&](const char* name) { return sounds->Find(name) ? sounds->Find(name)->_index : 999u; };
  ASSERT_TRUE(run.Tap("StartLevelButton"));
  run.Run(0.5);
  GameController* gc = GameController::instance.Get();
  ASSERT_NE(gc, nullptr);
  // One more than the current health, so the hit exceeds it whatever value the level starts with.
  gc->GetDamage(gc->health + 1.f);
  // The frames let the effects of the call run before the sound entry is read. The same pause
  // follows the revival and the win.
  run.Frames(2);
  EXPECT_EQ(plays("lose"), 1u);
  // The revival must succeed before the win, because the level goes on from here.
  ASSERT_TRUE(gc->RevivePlayer(0.5f));
  run.Frames(2);
  EXPECT_EQ(plays("revive"), 1u);
  gc->WinLevel();
  run.Frames(2);
  EXPECT_EQ(plays("win"), 1u);
  // Still 1 from the defeat before the revival, so winning did not play the losing tune a second
  // time.
  EXPECT_EQ(plays("lose"), 1u) << "the end of a won level is no loss";
}

}  // namespace
}  // namespace cg
