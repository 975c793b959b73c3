/*
 * Runs scene music through a Runtime frame by frame and checks which clip plays, from what
 * position and how loudly. MusicScene registers a builder that makes a new music node on each
 * load, while the clips and the key-value store outlive the loads, so what one entry leaves in the
 * store steers the next. A test sets isSfx, volume or store keys first, then calls Enter, then
 * moves time on with Seconds. The last test builds a MusicController by hand, without a scene
 * load.
 */
#include "audio/GamePlayMusicController.h"
#include "audio/MusicController.h"
#include "audio/UIExtraSound.h"

#include "AudioTestSupport.h"
#include "platform/audio/AudioSource.h"
#include "platform/scene/Node.h"
#include "platform/scene/Runtime.h"
#include "platform/scene/Scene.h"
#include "platform/store/KeyValueStore.h"

#include <gtest/gtest.h>

namespace cg {
namespace {

constexpr double kFrame = 1.0 / 30.0;

// An environment scene "EnvTest" whose music node has three clips of different lengths.
struct MusicScene {
  Runtime rt;
  std::vector<std::unique_ptr<SynthClip>> clips;
  bool isSfx = false;
  float volume = 0.5f;

  MusicScene() {
    clips.push_back(test::ToneClip("one", 200, 1.f));
    clips.push_back(test::ToneClip("two", 300, 2.f));
    clips.push_back(test::ToneClip("three", 400, 3.f));
    // The builder captures this and reads isSfx and volume at load time, so changes made before
    // Enter count, and the MusicScene must stay at its address.
    rt.RegisterSceneBuilder("EnvTest", [this](Scene& scene) {
      Node* node = rt.CreateDetachedNode("Music");
      node->AddComponent<AudioSource>();
      auto* music = node->AddComponent<GamePlayMusicController>();
      for (auto& c : clips) music->_clip.emplace_back(c.get());
      music->_isSFX = isSfx;
      music->_volume = volume;
      scene.AddRoot(node);
    });
  }
  GamePlayMusicController* Enter() {
    EXPECT_TRUE(rt.LoadSceneNow("EnvTest", LoadMode::Single));
    return GamePlayMusicController::Instance.Get();
  }
  // Clip numbers start at 1 so that 0 can mean no match; a stored index is one less than the
  // number returned here.
  int Playing(GamePlayMusicController* m) const {
    for (size_t i = 0; i < clips.size(); ++i)
      if (m->Source()->clip == clips[i]->Clip()) return static_cast<int>(i) + 1;
    return 0;
  }
  void Seconds(double s) {
    // Adding 0.5 rounds to the nearest frame: 0.6 s is 18 frames, and a quotient a hair below 18
    // would otherwise be cut to 17.
    for (int i = 0; i < static_cast<int>(s / kFrame + 0.5); ++i) rt.Frame(kFrame);
  }
};

TEST(SceneMusic, EachEntryIntoASceneStartsItsNextClip) {
  MusicScene s;
  std::vector<int> started;
  for (int i = 0; i < 4; ++i) {
    GamePlayMusicController* m = s.Enter();
    ASSERT_NE(m, nullptr);
    EXPECT_TRUE(m->Source()->IsPlaying());
    EXPECT_TRUE(m->Source()->loop);
    started.push_back(s.Playing(m));
  }
  EXPECT_EQ(started, (std::vector<int>{2, 3, 1, 2}));
  EXPECT_EQ(s.rt.Store().GetInt("EnvTest_Sound"), 1) << "the index of the clip now playing";
}

TEST(SceneMusic, ABadStoredIndexOrPositionLandsInRange) {
  MusicScene s;
  // With three clips, (-8 + 1) % 3 is -1 in C++, which is no valid index, and 7.5 s is past the
  // end of the longest clip. Only the range is checked, not which clip is chosen.
  s.rt.Store().SetInt("EnvTest_Sound", -8);
  s.rt.Store().SetFloat("EnvTest_SoundTime", 7.5f);
  GamePlayMusicController* m = s.Enter();
  const int clip = s.Playing(m);
  ASSERT_GE(clip, 1);
  EXPECT_LT(m->Source()->Time(), s.clips[static_cast<size_t>(clip - 1)]->Clip()->Length());
}

TEST(SceneMusic, StoppingKeepsThePositionForTheNextEntry) {
  MusicScene s;
  s.rt.Store().SetInt("EnvTest_Sound", 2);  // the next entry plays clip 1 (1 s long)... then clip 2
  GamePlayMusicController* m = s.Enter();
  ASSERT_EQ(s.Playing(m), 1);
  s.Seconds(0.6);
  m->StopMusic();
  // The default of -1 makes a missing key fail the check below.
  const float kept = s.rt.Store().GetFloat("EnvTest_SoundTime", -1.f);
  EXPECT_NEAR(kept, 0.6, 0.05);
  s.Seconds(1.0);
  EXPECT_FALSE(m->Source()->IsPlaying()) << "it fades out, then stops";

  m = s.Enter();  // clip 2, two seconds long: starts where the music stopped
  ASSERT_EQ(s.Playing(m), 2);
  EXPECT_NEAR(m->Source()->Time(), kept, 0.01);
}

TEST(SceneMusic, TheVolumeEasesToItsTargetAndAnEffectLoopFadesInThePause) {
  MusicScene s;
  s.isSfx = true;
  GamePlayMusicController* m = s.Enter();
  EXPECT_EQ(s.Playing(m), 1) << "an effect loop plays its first clip";
  EXPECT_FALSE(s.rt.Store().HasKey("EnvTest_Sound")) << "only music counts entries";
  EXPECT_EQ(m->Source()->volume, 0.f);
  s.Seconds(1.0);
  EXPECT_NEAR(m->Source()->volume, 0.5f, 0.01f);
  // Frames still run while scaled time stands still, so the fade has to advance without it.
  s.rt.GetTime().SetTimeScale(0.f);
  s.Seconds(1.0);
  EXPECT_LT(m->Source()->volume, 0.01f);
  EXPECT_TRUE(m->Source()->IsPlaying()) << "the pause fades it, it does not stop it";
  s.rt.GetTime().SetTimeScale(1.f);
  s.Seconds(1.0);
  EXPECT_NEAR(m->Source()->volume, 0.5f, 0.01f);
}

TEST(SceneMusic, WithoutATargetVolumeTheSourceStaysSilent) {
  MusicScene s;
  s.volume = 0.f;
  GamePlayMusicController* m = s.Enter();
  s.Seconds(1.0);
  EXPECT_TRUE(m->Source()->IsPlaying());
  EXPECT_EQ(m->Source()->volume, 0.f);
}

TEST(PlainMusic, PausesOnceFadedAndResumes) {
  Runtime rt;
  auto clip = test::ToneClip("loop", 220, 2.f);
  Node* node = rt.CreateNode("Music");
  AudioSource* source = node->AddComponent<AudioSource>();
  auto* music = node->AddComponent<MusicController>();
  music->_clip = clip.get();
  music->_volume = 0.4f;
  rt.RunFrames(30);
  EXPECT_TRUE(source->IsPlaying());
  EXPECT_NEAR(source->volume, 0.4f, 0.01f);
  music->StopMusic();
  rt.RunFrames(30);
  EXPECT_TRUE(source->IsPaused());
  // No frame runs between this reading and the last check, so the two times can be compared
  // exactly.
  const double at = source->Time();
  music->PlayMusic();
  EXPECT_TRUE(source->IsPlaying());
  EXPECT_DOUBLE_EQ(source->Time(), at) << "resumed, not restarted";
}

}  // namespace
}  // namespace cg
