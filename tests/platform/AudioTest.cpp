/*
 * Tests playback, mixing, filtering and WAV parsing on clips made in memory. Frames of the runtime
 * or direct calls to Mix move a source's voices along, so the expected positions follow from frame
 * count times step, or from samples divided by rate. The fixture supplies one source on one node;
 * the WAV test needs no runtime, as it feeds bytes straight to the parser.
 */
#include "platform/audio/AudioSource.h"
#include "platform/audio/AudioSystem.h"
#include "platform/scene/Runtime.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace cg {
namespace {

std::shared_ptr<AudioClip> Constant(double seconds, float value = 0.5f, int rate = 1000) {
  return std::make_shared<AudioClip>("c", rate, 1,
                                     std::vector<float>(static_cast<size_t>(seconds * rate), value));
}

struct AudioFixture : ::testing::Test {
  // Must stay above src, whose initialiser uses it: members are built in declaration order.
  Runtime rt;
  AudioSource* src = rt.CreateNode("speaker")->AddComponent<AudioSource>();
};

TEST_F(AudioFixture, SilentBackEndAdvancesInRealTimeAndEndsOrLoops) {
  src->clip = Constant(1.0);
  src->Play();
  rt.GetTime().SetTimeScale(0.f);  // the pause does not stop sound
  rt.RunFrames(15, 0.04);
  EXPECT_NEAR(src->Time(), 0.6, 1e-6);
  EXPECT_TRUE(src->IsPlaying());
  // That makes 1.2 s in all, past the 1 s clip, so the source stops and its position returns to 0.
  rt.RunFrames(15, 0.04);
  EXPECT_FALSE(src->IsPlaying());
  EXPECT_DOUBLE_EQ(src->Time(), 0.0);

  src->loop = true;
  src->Play();
  rt.RunFrames(30, 0.05);  // 1.5 s
  EXPECT_TRUE(src->IsPlaying());
  EXPECT_NEAR(src->Time(), 0.5, 1e-6);
}

TEST_F(AudioFixture, PauseResumeStopAndPosition) {
  src->clip = Constant(2.0);
  src->Play();
  src->SetTime(1.25);
  src->Pause();
  rt.RunFrames(10, 0.05);
  EXPECT_TRUE(src->IsPaused());
  EXPECT_NEAR(src->Time(), 1.25, 1e-6);
  src->Resume();
  rt.RunFrames(5, 0.05);
  EXPECT_NEAR(src->Time(), 1.5, 1e-6);
  src->Stop();
  EXPECT_FALSE(src->IsPlaying());
  EXPECT_DOUBLE_EQ(src->Time(), 0.0);
  src->GetNode().SetActive(false);  // and an inactive source is stopped
  src->GetNode().SetActive(true);
  EXPECT_FALSE(src->IsPlaying());
}

TEST_F(AudioFixture, OneShotsOverlapAndTheOldestGivesWay) {
  auto shot = Constant(0.5);
  // Three more than the limit, so the count can only hold if earlier shots are dropped.
  for (int i = 0; i < AudioSource::kMaxOneShots + 3; ++i) src->PlayOneShot(shot);
  EXPECT_EQ(src->ActiveOneShots(), AudioSource::kMaxOneShots);
  // 0.55 s, just past the end of the 0.5 s shots.
  rt.RunFrames(11, 0.05);
  EXPECT_EQ(src->ActiveOneShots(), 0);
}

TEST_F(AudioFixture, MixSumsVoicesScaledByVolumeAndClamps) {
  src->clip = Constant(1.0, 0.5f);
  src->volume = 0.5f;
  src->Play();
  src->PlayOneShot(Constant(1.0, 0.2f), 0.5f);
  auto& sys = AudioSystem::Of(rt);
  std::vector<float> out(200);
  // 100 stereo frames fill the 200 floats, and at 1000 Hz they last 0.1 s.
  sys.Mix(out.data(), 100, 2, 1000);
  // 0.5 * 0.5 + 0.2 * 0.5 * 0.5 on both channels of a mono clip
  EXPECT_NEAR(out[0], 0.3f, 1e-6);
  EXPECT_NEAR(out[1], 0.3f, 1e-6);
  EXPECT_NEAR(src->Time(), 0.1, 1e-6);  // mixing moves the voices along
  src->volume = 1.f;
  src->PlayOneShot(Constant(1.0, 1.f));
  // At source volume 1 the older voices already give 0.5 + 0.2 * 0.5 = 0.6; the new full-scale
  // shot takes the sum past 1.
  sys.Mix(out.data(), 100, 2, 1000);
  EXPECT_FLOAT_EQ(out[0], 1.f);
}

TEST_F(AudioFixture, LowPassFilterDampsHighFrequencies) {
  AudioClip::Synth s;
  s.wave = AudioClip::Wave::Square;
  s.frequency = 8000.f;
  s.duration = 0.1f;
  // With no ramps and at full volume a square wave sits at +1 or -1, so its RMS is about 1.
  s.attack = s.release = 0.f;
  s.volume = 1.f;
  src->clip = AudioClip::Synthesize("buzz", s);
  auto rms = [&] {
    // Restarts the clip, so both measurements cover the same stretch: 2000 samples at 44100 Hz,
    // about 0.045 s of its 0.1 s.
    src->Stop();
    src->Play();
    std::vector<float> out(2000);
    AudioSystem::Of(rt).Mix(out.data(), 2000, 1, 44100);
    double sum = 0;
    for (float v : out) sum += v * v;
    return std::sqrt(sum / out.size());
  };
  const double open = rms();
  src->GetNode().AddComponent<LowPassFilter>()->cutoffFrequency = 500.f;
  const double filtered = rms();
  EXPECT_NEAR(open, 1.0, 0.05);
  EXPECT_LT(filtered, 0.2 * open);
}

TEST(AudioClipWav, ParsesIntegerPcmAndRejectsBadFiles) {
  // 16-bit stereo, 2 frames: (16384, -32768), (0, 32767)
  std::vector<uint8_t> b;
  auto put = [&](const void* p, size_t n) { b.insert(b.end(), (const uint8_t*)p, (const uint8_t*)p + n); };
  auto u32 = [&](uint32_t v) { put(&v, 4); };
  auto u16 = [&](uint16_t v) { put(&v, 2); };
  put("RIFF", 4); u32(36 + 8); put("WAVE", 4);
  put("fmt ", 4); u32(16); u16(1); u16(2); u32(22050); u32(22050 * 4); u16(4); u16(16);
  put("data", 4); u32(8);
  for (int16_t s : {int16_t(16384), int16_t(-32768), int16_t(0), int16_t(32767)}) put(&s, 2);
  std::string err;
  auto clip = AudioClip::ParseWav("w", b, &err);
  ASSERT_TRUE(clip) << err;
  EXPECT_EQ(clip->Channels(), 2);
  EXPECT_EQ(clip->SampleRate(), 22050);
  EXPECT_EQ(clip->FrameCount(), 2u);
  EXPECT_FLOAT_EQ(clip->At(0, 0), 0.5f);
  EXPECT_FLOAT_EQ(clip->At(0, 1), -1.f);
  EXPECT_NEAR(clip->At(1, 1), 1.f, 1e-4);

  // The file is 44 header bytes plus 8 of samples; cutting 6 leaves 2. Byte 40 is the low byte of
  // the data size, which now says 200.
  std::vector<uint8_t> truncated(b.begin(), b.end() - 6);
  truncated[40] = 200;  // data size now claims more than there is
  EXPECT_FALSE(AudioClip::ParseWav("t", truncated, &err));
  EXPECT_EQ(err, "truncated chunk");
  EXPECT_FALSE(AudioClip::ParseWav("x", std::vector<uint8_t>{1, 2, 3}, &err));
}

}  // namespace
}  // namespace cg
