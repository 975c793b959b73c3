/*
 * Checks how SynthClip recipes become samples, in three stages. The first tests fill a recipe in
 * code, render it through RenderOk and judge the result mostly by measured figures such as peak,
 * rms and zero crossings. The content test writes JSON files to a temporary folder, validates them
 * together and then compares a base clip with its variant. The GameClips tests load the game's own
 * recipes and hold them to limits of loudness, length and brightness.
 */
#include "audio/SynthClip.h"

#include "AudioTestSupport.h"
#include "app/GameTypes.h"
#include "platform/content/ContentLibrary.h"
#include "platform/scene/Runtime.h"

#include "app/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace cg {
namespace {

namespace fs = std::filesystem;
using test::Measure;

using test::Layer;

// A failed render is recorded with its reason but still returns null, because gtest's ASSERT
// macros can't be used in a function that returns a value. Callers therefore assert on the result
// before they read it.
std::shared_ptr<AudioClip> RenderOk(const SynthClip& recipe, float pitch = 1.f, int seed = 0) {
  std::string why;
  auto clip = SynthClip::Render("t", recipe, pitch, seed, why);
  EXPECT_TRUE(clip) << why;
  return clip;
}

TEST(SynthClipRender, ClipsHaveTheirLengthAreLoudAndNeverClip) {
  SynthClip recipe;
  recipe.duration = 0.5f;
  recipe.sampleRate = 16000;
  recipe.peak = 0.9f;
  // Layers that would add up far beyond full scale before the mix is scaled.
  recipe.layers = {Layer(SynthClip::Wave::Square, 220, 4.f), Layer(SynthClip::Wave::Saw, 331, 4.f),
                   Layer(SynthClip::Wave::Noise, 20000, 4.f)};
  auto clip = RenderOk(recipe);
  ASSERT_TRUE(clip);
  // 0.5 s at 16000 frames a second is 8000 frames.
  EXPECT_EQ(clip->FrameCount(), 8000u);
  EXPECT_EQ(clip->SampleRate(), 16000);
  EXPECT_EQ(clip->Channels(), 1);
  const auto s = Measure(*clip);
  EXPECT_TRUE(s.finite);
  // The loudest sample has to land on the recipe's peak itself, not merely below it, however large
  // the raw mix was.
  EXPECT_NEAR(s.peak, 0.9f, 1e-5);
  EXPECT_GT(s.rms, 0.1);
}

TEST(SynthClipRender, ASineHasItsPitchAndAVariantMovesIt) {
  SynthClip recipe;
  recipe.duration = 1.f;
  recipe.layers = {Layer(SynthClip::Wave::Sine, 440)};
  auto clip = RenderOk(recipe);
  ASSERT_TRUE(clip);
  EXPECT_NEAR(Measure(*clip).crossingsPerSecond, 880, 10) << "two zero crossings per period";
  // A pitch of 1.5 raises 440 Hz to 660 Hz, which crosses zero 1320 times a second.
  auto higher = RenderOk(recipe, 1.5f);
  ASSERT_TRUE(higher);
  EXPECT_NEAR(Measure(*higher).crossingsPerSecond, 1320, 12);
}

TEST(SynthClipRender, NoiseIsWhiteUnlessARateSlowsItIntoARumble) {
  SynthClip recipe;
  recipe.duration = 1.f;
  recipe.layers = {Layer(SynthClip::Wave::Noise, 440)};
  auto hiss = RenderOk(recipe);
  // At 60 the noise takes a new value 60 times a second and holds it in between, so it can change
  // sign no more often than that. Without a rate each sample is a fresh value, and about half of
  // them flip the sign, near 11000 a second at 22050 frames.
  recipe.layers[0].noiseRate = 60.f;
  auto rumble = RenderOk(recipe);
  ASSERT_TRUE(hiss && rumble);
  EXPECT_GT(Measure(*hiss).crossingsPerSecond, 8000) << "the tone frequency does not colour noise";
  EXPECT_LT(Measure(*rumble).crossingsPerSecond, 60);
}

TEST(SynthClipRender, EnvelopesShapeTheSound) {
  SynthClip recipe;
  recipe.duration = 1.f;
  SynthClip::Layer l = Layer(SynthClip::Wave::Square, 200);
  l.decay = 0.05f;  // a shot: gone after a few tenths of a second
  recipe.layers = {l};
  auto clip = RenderOk(recipe);
  ASSERT_TRUE(clip);
  float early = 0, late = 0;
  // At 22050 frames a second, 2205 samples are the first 0.1 s, and 11025 is the 0.5 s mark. With
  // a decay of 0.05 s the level there is down to e^-10, about 0.00005.
  for (size_t i = 0; i < 2205; ++i) early = std::max(early, std::abs(clip->Samples()[i]));
  for (size_t i = 11025; i < clip->FrameCount(); ++i) late = std::max(late, std::abs(clip->Samples()[i]));
  EXPECT_GT(early, 0.5f);
  EXPECT_LT(late, 0.01f);
}

TEST(SynthClipRender, PatternsPlayNotesAndRests) {
  SynthClip recipe;
  recipe.duration = 1.f;
  SynthClip::Layer l = Layer(SynthClip::Wave::Square, 300);
  l.step = 0.25f;
  l.pattern = "x.x-";  // note, rest, note held for two steps
  l.release = 0.f;
  recipe.layers = {l};
  auto clip = RenderOk(recipe);
  ASSERT_TRUE(clip);
  // Sums absolute sample values over a stretch given in seconds. The windows used below keep clear
  // of the step edges, since 0.25 s is 5512.5 frames and an edge has to be rounded to a whole one.
  auto energy = [&](double from, double to) {
    double e = 0;
    for (auto i = static_cast<size_t>(from * 22050); i < static_cast<size_t>(to * 22050); ++i)
      e += std::abs(clip->Samples()[i]);
    return e;
  };
  EXPECT_GT(energy(0.05, 0.2), 100);
  // Exact zero is right here: a rest mixes nothing in, so its samples keep the value the buffer
  // started with.
  EXPECT_EQ(energy(0.26, 0.49), 0) << "the rest is silent";
  EXPECT_GT(energy(0.55, 0.7), 100);
  EXPECT_GT(energy(0.8, 0.95), 100) << "'-' holds the note";
}

TEST(SynthClipRender, ALoopRunsOnFromItsEndIntoItsStart) {
  SynthClip recipe;
  recipe.duration = 2.f;
  recipe.loop = true;
  recipe.loopCrossfade = 0.3f;
  SynthClip::Layer drone = Layer(SynthClip::Wave::Saw, 55);
  drone.lowPass = 400;
  // With no attack or release the layers don't fade to nothing at the clip's ends, which would
  // hide a jump at the seam.
  drone.attack = 0;
  drone.release = 0;
  SynthClip::Layer wind = Layer(SynthClip::Wave::Noise, 20000, 0.5f);
  wind.lowPass = 800;
  wind.attack = 0;
  wind.release = 0;
  recipe.layers = {drone, wind};
  auto clip = RenderOk(recipe);
  ASSERT_TRUE(clip);
  const auto& x = clip->Samples();
  // The jump from the last sample back to the first is no larger than a typical step inside.
  double steps = 0;
  // The average step between neighbouring samples sets the scale for the seam; the factor of 6
  // leaves room for the saw's and the noise's larger steps.
  for (size_t i = 1; i < x.size(); ++i) steps += std::abs(x[i] - x[i - 1]);
  const double typical = steps / static_cast<double>(x.size() - 1);
  EXPECT_LT(std::abs(x.front() - x.back()), 6 * typical);
  EXPECT_GT(std::abs(x[x.size() / 2]) + Measure(*clip).rms, 0.0);
}

TEST(SynthClipRender, SilenceIsRefused) {
  SynthClip recipe;
  SynthClip::Layer l = Layer(SynthClip::Wave::Sine, 440, 0.f);
  recipe.layers = {l};
  std::string why;
  EXPECT_FALSE(SynthClip::Render("t", recipe, 1.f, 0, why));
  // Only the word is matched, so the rest of the message can change freely.
  EXPECT_NE(why.find("silence"), std::string::npos);
}

// ---- through the content reader ----

void Write(const fs::path& p, const std::string& text) {
  fs::create_directories(p.parent_path());
  // Binary mode writes the text unchanged on every platform, and the temporary stream closes at
  // the end of the statement, so the file is complete before anything reads it.
  std::ofstream(p, std::ios::binary) << text;
}

TEST(SynthClipContent, VariantsAndFaultsAreReadFromContent) {
  test::TempDir tmp;
  const fs::path dir = tmp.Path();
  Write(dir / "assets/audio/Shot.json", R"({"type": "SynthClip", "duration": 0.2,
      "layers": [{"wave": "Noise", "decay": 0.03, "lowPass": 5000, "lowPassEnd": 700}]})");
  Write(dir / "assets/audio/Shot2.json", R"({"type": "SynthClip", "base": "Shot", "pitch": 1.1, "seedOffset": 3})");
  // Loop1 and Loop2 name each other as base, a circle that has to end in an error rather than be
  // followed forever.
  Write(dir / "assets/audio/Loop1.json", R"({"type": "SynthClip", "base": "Loop2"})");
  Write(dir / "assets/audio/Loop2.json", R"({"type": "SynthClip", "base": "Loop1"})");
  Write(dir / "assets/audio/BadPattern.json",
        R"({"type": "SynthClip", "layers": [{"wave": "Sine", "pattern": "x?x"}]})");
  Write(dir / "assets/audio/Empty.json", R"({"type": "SynthClip", "layers": []})");
  // Taking layers from a base and listing its own exclude each other, and the fault is reported at
  // /layers.
  Write(dir / "assets/audio/Both.json", R"({"type": "SynthClip", "base": "Shot", "layers": [{"wave": "Sine"}]})");
  Runtime rt;
  RegisterGameTypes(rt.Types());
  ContentLibrary lib(rt, dir);
  const auto errors = lib.ValidateAll();
  std::string all;
  // Joining the messages into one string lets the checks ignore the order in which the faults are
  // found.
  for (const auto& e : errors) all += e.Message() + "\n";
  EXPECT_NE(all.find("BadPattern.json: /layers/0/pattern"), std::string::npos) << all;
  EXPECT_NE(all.find("Empty.json: /layers"), std::string::npos) << all;
  EXPECT_NE(all.find("Both.json: /layers"), std::string::npos) << all;
  EXPECT_NE(all.find("Loop1.json: /base"), std::string::npos) << all;
  EXPECT_EQ(all.find("Shot.json"), std::string::npos) << all;
  EXPECT_EQ(all.find("Shot2.json"), std::string::npos) << all;

  const auto* shot = lib.GetAsset<SynthClip>("Shot");
  const auto* variant = lib.GetAsset<SynthClip>("Shot2");
  ASSERT_TRUE(shot && shot->Clip() && variant && variant->Clip());
  EXPECT_EQ(variant->Clip()->FrameCount(), shot->Clip()->FrameCount()) << "the base's duration";
  // The layer is noise without a noiseRate, for which pitch changes nothing in the reference
  // renderer, so the difference comes from seedOffset.
  EXPECT_NE(variant->Clip()->Samples(), shot->Clip()->Samples());
}

// ---- the game's own clips ----

struct GameClips : ::testing::Test {
  Runtime rt;
  std::unique_ptr<ContentLibrary> lib;
  void SetUp() override {
    RegisterGameTypes(rt.Types());
    lib = std::make_unique<ContentLibrary>(rt, CG_SOURCE_CONTENT_DIR);
  }
  const AudioClip& Clip(const std::string& name) {
    const SynthClip* c = lib->GetAsset<SynthClip>(name);
    EXPECT_TRUE(c && c->Clip()) << name;
    // Stands in when a clip fails to load, so the returned reference stays valid and the test can
    // go on after the failure is recorded. It is static because it has to outlive the call.
    static const AudioClip empty("none", 22050, 1, {0.f});
    return c && c->Clip() ? *c->Clip() : empty;
  }
};

TEST_F(GameClips, EveryClipLoadsIsAudibleAndStaysBelowFullScale) {
  int count = 0;
  for (const auto& entry : fs::directory_iterator(fs::path(CG_SOURCE_CONTENT_DIR) / "assets/audio")) {
    const std::string name = entry.path().stem().string();
    // The sound table lives in the same folder as the clips but isn't one.
    if (name == "SoundDatabase") continue;
    const AudioClip& clip = Clip(name);
    const auto s = Measure(clip);
    EXPECT_TRUE(s.finite) << name;
    EXPECT_LE(s.peak, 0.99f) << name;
    EXPECT_GT(s.rms, 0.02) << name << " is nearly silent";
    EXPECT_GT(clip.Length(), 0.03) << name;
    ++count;
  }
  // Guards against a pass on an empty or nearly empty folder.
  EXPECT_GT(count, 20);
}

TEST_F(GameClips, TheySoundLikeWhatTheyAre) {
  // An explosion is long and dark, a crack short and bright, the drone low and steady.
  const auto explosion = Measure(Clip("Explosion"));
  const auto crack = Measure(Clip("MinigunCrack"));
  const auto drone = Measure(Clip("AmbientEngine"));
  EXPECT_GT(Clip("Explosion").Length(), 1.0);
  EXPECT_LT(Clip("MinigunShot").Length(), 0.2) << "a minigun shot must not smear into the next";
  // Crossings per second serve as a measure of brightness, since higher frequencies cross zero
  // more often.
  EXPECT_GT(crack.crossingsPerSecond, 4 * explosion.crossingsPerSecond);
  EXPECT_LT(drone.crossingsPerSecond, 2000);
  EXPECT_GT(drone.rms, 0.1) << "a bed, not a blip";
  EXPECT_GT(Clip("MusicCoast1").Length(), 4.0);
}

}  // namespace
}  // namespace cg
