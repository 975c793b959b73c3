// When synthesised clips are made: on first need (headless, nothing is ever made), or ahead on
// worker threads once a sound device is installed; and what they sound like, against the plain
// reference synthesiser.
#include "audio/SynthClip.h"

#include "AudioTestSupport.h"
#include "SynthReference.h"
#include "app/GameTypes.h"
#include "app/TempDir.h"
#include "audio/GamePlayMusicController.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/AudioSystem.h"
#include "platform/audio/ClipRenderPool.h"
#include "platform/content/ContentLibrary.h"
#include "platform/core/Log.h"
#include "platform/scene/Node.h"
#include "platform/scene/Runtime.h"
#include "support/GameRun.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <thread>

namespace cg {
namespace {

namespace fs = std::filesystem;

using test::Layer;

// A clip loaded as the content reader loads it.
std::unique_ptr<SynthClip> Loaded(SynthClip recipe, std::string* fault = nullptr) {
  // The recipe is taken by value and moved in, so a test can load the same recipe again or render
  // it directly for comparison.
  auto clip = std::make_unique<SynthClip>(std::move(recipe));
  clip->SetName("t");
  AssetLoadContext ctx({});
  clip->OnLoaded(ctx);
  // Only the text of the first problem is handed back, and an empty string means that loading
  // found none.
  if (fault) *fault = ctx.Problems().empty() ? "" : ctx.Problems().front().second;
  return clip;
}

// The recipe a content clip is made from, with the pitch and seed of its variant chain.
struct ResolvedRecipe {
  // Borrowed from the clip or one of its bases, so it is valid only while the content that owns
  // them is alive.
  const SynthClip* recipe;
  float pitch;
  int seed;
};
// Follows the base links to the clip that has none, which supplies the layers and settings.
// Pitches multiply and seed offsets add along the way: a variant with pitch 1.1 and seed 2 over a
// base with pitch 1.2 and seed 3 gives 1.32 and 5. The chain must end, or the loop would not.
ResolvedRecipe Resolve(const SynthClip& clip) {
  ResolvedRecipe r{&clip, clip.pitch, clip.seedOffset};
  while (r.recipe->base) {
    r.recipe = r.recipe->base.Get();
    r.pitch *= r.recipe->pitch;
    r.seed += r.recipe->seedOffset;
  }
  return r;
}

// Asks the library for each name and keeps the assets that are SynthClips; for other types the
// cast gives null and they are skipped. The pointers are borrowed and must not be used once the
// library is gone.
std::vector<SynthClip*> AllClips(ContentLibrary& lib) {
  std::vector<SynthClip*> out;
  for (const std::string& name : lib.AssetNames())
    if (auto* c = dynamic_cast<SynthClip*>(lib.GetAsset(name))) out.push_back(c);
  return out;
}

// Within this of the reference, a difference no 16-bit output can show (one step is 3e-5).
constexpr double kTolerance = 1e-5;

// ---- the sound itself ----

struct RecipeCase {
  const char* what;
  SynthClip recipe;
  // Pitch and seed stand beside the recipe because Render and ReferenceRender take them as
  // separate arguments, the way a variant chain supplies them.
  float pitch = 1.f;
  int seed = 0;
};

std::vector<RecipeCase> RecipeCases() {
  std::vector<RecipeCase> cases;
  // The tweak runs last, when the layers are already in place, so it can index them and override
  // the common 0.4 s duration if it needs to.
  auto add = [&](const char* what, std::vector<SynthClip::Layer> layers, auto&& tweak) {
    RecipeCase c{what, {}};
    c.recipe.duration = 0.4f;
    c.recipe.layers = std::move(layers);
    tweak(c);
    cases.push_back(std::move(c));
  };
  auto none = [](RecipeCase&) {};
  add("a plain sine", {Layer(SynthClip::Wave::Sine, 440)}, none);
  add("a sine sweeping down with vibrato", {Layer(SynthClip::Wave::Sine, 1800)}, [](RecipeCase& c) {
    c.recipe.layers[0].endFrequency = 90;
    c.recipe.layers[0].vibratoRate = 7;
    c.recipe.layers[0].vibratoDepth = 0.5f;
  });
  add("a sine near the Nyquist limit", {Layer(SynthClip::Wave::Sine, 10000)},
      [](RecipeCase& c) { c.recipe.layers[0].endFrequency = 20000; });
  add("each wave through a sweeping low-pass and a high-pass",
      {Layer(SynthClip::Wave::Triangle, 220), Layer(SynthClip::Wave::Square, 330, 0.5f),
       Layer(SynthClip::Wave::Saw, 110, 0.7f), Layer(SynthClip::Wave::Sine, 660, 0.3f)},
      [](RecipeCase& c) {
        for (auto& l : c.recipe.layers) {
          l.lowPass = 4000;
          l.lowPassEnd = 300;
          l.highPass = 80;
          l.decay = 0.15f;
        }
      });
  add("noise, white and as a rumble, with tremolo",
      {Layer(SynthClip::Wave::Noise, 1), Layer(SynthClip::Wave::Noise, 1, 0.5f)}, [](RecipeCase& c) {
        c.recipe.layers[1].noiseRate = 90;
        c.recipe.layers[1].tremoloRate = 12;
        c.recipe.layers[1].tremoloDepth = 0.8f;
        c.seed = 5;
      });
  add("a pattern of notes with rests, holds and a late start", {Layer(SynthClip::Wave::Sine, 330)},
      [](RecipeCase& c) {
        // Six pattern characters at 0.03 s span 0.18 s, less than the 0.3 s length, so the case
        // also covers the time after the last character.
        auto& l = c.recipe.layers[0];
        l.pattern = "x-.xx.";
        l.notes = {0, 7, -5, 12};
        l.step = 0.03f;
        l.start = 0.05f;
        l.length = 0.3f;
        l.attack = 0.01f;
        l.release = 0.02f;
      });
  add("a loop folding its tail over its head at another pitch",
      {Layer(SynthClip::Wave::Sine, 55), Layer(SynthClip::Wave::Noise, 1, 0.2f)}, [](RecipeCase& c) {
        c.recipe.loop = true;
        c.recipe.loopCrossfade = 0.1f;
        c.recipe.sampleRate = 16000;
        c.recipe.layers[0].lowPass = 500;
        c.pitch = 1.3f;
        c.seed = 2;
      });
  return cases;
}

TEST(SynthClipSound, MatchesThePlainReferenceWithinATinyTolerance) {
  for (const RecipeCase& c : RecipeCases()) {
    SCOPED_TRACE(c.what);
    std::string why;
    // Render makes the samples at once and returns null with the reason in the last argument, so a
    // refused recipe fails with its cause.
    auto clip = SynthClip::Render("t", c.recipe, c.pitch, c.seed, why);
    ASSERT_TRUE(clip) << why;
    const std::vector<float> expected = test::ReferenceRender(c.recipe, c.pitch, c.seed);
    // Rules out an empty reference, which would give the comparison nothing to measure against.
    ASSERT_FALSE(expected.empty());
    EXPECT_LT(test::MaxDifference(clip->Samples(), expected), kTolerance);
  }
}

TEST(SynthClipSound, EveryClipOfTheGameMatchesTheReference) {
  Runtime rt;
  RegisterGameTypes(rt.Types());
  ContentLibrary lib(rt, CG_SOURCE_CONTENT_DIR);
  const auto clips = AllClips(lib);
  // Without a minimum, a library that found no clips would let the loop below pass without
  // checking anything.
  ASSERT_GT(clips.size(), 20u);
  for (SynthClip* c : clips) {
    ASSERT_TRUE(c->Clip()) << c->Name();
    // The content clip carries its own pitch and seed already, while the reference needs them
    // worked out from the chain. Reading Samples below is what makes each clip.
    const ResolvedRecipe r = Resolve(*c);
    const std::vector<float> expected = test::ReferenceRender(*r.recipe, r.pitch, r.seed);
    EXPECT_LT(test::MaxDifference(c->Clip()->Samples(), expected), kTolerance) << c->Name();
  }
}

// ---- made on first need ----

TEST(SynthClipMaking, ALoadedClipKnowsItsLengthAndIsMadeOnlyWhenItsSamplesAreRead) {
  SynthClip recipe;
  recipe.duration = 0.25f;
  recipe.sampleRate = 16000;
  recipe.layers = {Layer(SynthClip::Wave::Saw, 200)};
  auto asset = Loaded(recipe);
  const auto& clip = asset->Clip();
  ASSERT_TRUE(clip);
  EXPECT_FALSE(clip->IsRendered());
  // 0.25 s at 16000 samples per second gives 4000 frames, known from the settings alone.
  EXPECT_EQ(clip->FrameCount(), 4000u);
  EXPECT_EQ(clip->SampleRate(), 16000);
  EXPECT_DOUBLE_EQ(clip->Length(), 0.25);
  EXPECT_FALSE(clip->IsRendered()) << "asking for the length makes nothing";

  std::string why;
  const auto eager = SynthClip::Render("t", recipe, 1.f, 0, why);
  ASSERT_TRUE(eager);
  // This is the first read of the samples, so it triggers the making. The comparison is exact,
  // with no tolerance, because both ways must run the same synthesis with pitch 1 and seed 0.
  EXPECT_EQ(clip->Samples(), eager->Samples()) << "made later, the very same samples";
  EXPECT_TRUE(clip->IsRendered());
}

TEST(SynthClipMaking, AClipOutlivesTheContentThatDescribedIt) {
  std::shared_ptr<AudioClip> kept;
  std::vector<float> expected;
  {
    Runtime rt;
    RegisterGameTypes(rt.Types());
    ContentLibrary lib(rt, CG_SOURCE_CONTENT_DIR);
    auto* shot = lib.GetAsset<SynthClip>("MinigunShot2");
    ASSERT_TRUE(shot && shot->Clip());
    // Only the shared clip is carried out of the block. The library and the runtime are destroyed
    // at its end, and the SynthClip asset with them.
    kept = shot->Clip();
    const ResolvedRecipe r = Resolve(*shot);
    // The reference has to be rendered inside the block, since the resolved recipe points into
    // content that is about to go.
    expected = test::ReferenceRender(*r.recipe, r.pitch, r.seed);
  }
  // If the clip had already been made, the next check would say nothing about whether it still has
  // its recipe.
  ASSERT_FALSE(kept->IsRendered());
  EXPECT_LT(test::MaxDifference(kept->Samples(), expected), kTolerance) << "the recipe went with the clip";
}

TEST(SynthClipMaking, ARecipeSilentByItsSettingsIsRefusedWhenItLoads) {
  struct Case {
    const char* what;
    SynthClip::Layer layer;
  };
  SynthClip::Layer quiet = Layer(SynthClip::Wave::Square, 300, 0.f);
  SynthClip::Layer rests = Layer(SynthClip::Wave::Square, 300);
  rests.pattern = "..-.";
  SynthClip::Layer instant = Layer(SynthClip::Wave::Square, 300);
  instant.length = 0.00001f;  // shorter than a sample
  // Three separate routes to silence: a layer at zero volume, a pattern that never starts a note,
  // and a length too short to hold a sample. Each must be seen at load time, before any sample
  // exists.
  for (const Case& c : {Case{"no volume", quiet}, Case{"only rests", rests}, Case{"no length", instant}}) {
    SCOPED_TRACE(c.what);
    SynthClip recipe;
    recipe.layers = {c.layer};
    std::string fault;
    auto asset = Loaded(recipe, &fault);
    EXPECT_NE(fault.find("renders silence"), std::string::npos) << fault;
    // A refused recipe leaves the asset itself in place but with a null clip, so code using such
    // an asset has to test for that.
    EXPECT_FALSE(asset->Clip());
  }
}

TEST(SynthClipMaking, ARecipeThatTurnsOutSilentPlaysAsSilenceWithAWarning) {
  // A sine at exactly the Nyquist limit is sampled at its zero crossings: nothing can tell that
  // from the settings, only the samples show it.
  SynthClip recipe;
  recipe.sampleRate = 22050;
  recipe.duration = 0.1f;
  // At 22050 samples per second a sine of 11025 Hz moves half a cycle per sample, so each sample
  // falls where the wave crosses zero. The 0.1 s duration still promises 2205 frames.
  recipe.layers = {Layer(SynthClip::Wave::Sine, 11025)};
  std::string fault;
  auto asset = Loaded(recipe, &fault);
  EXPECT_EQ(fault, "");
  ASSERT_TRUE(asset->Clip());
  // Capturing starts after loading and before the first read, because the warning belongs to the
  // making of the samples and not to OnLoaded.
  LogCapture log;
  const auto& samples = asset->Clip()->Samples();
  EXPECT_EQ(samples.size(), 2205u) << "its length as promised";
  EXPECT_TRUE(std::all_of(samples.begin(), samples.end(), [](float s) { return s == 0.f; }));
  EXPECT_TRUE(log.Contains(LogLevel::Warning, "SynthClip 't' renders silence"));
}

TEST(SynthClipMaking, SourcesPlayLoopAndEndByTheLengthWhileNothingIsMade) {
  Runtime rt;
  SynthClip recipe;
  recipe.duration = 0.5f;
  recipe.layers = {Layer(SynthClip::Wave::Triangle, 300)};
  auto asset = Loaded(recipe);
  AudioSource* loop = rt.CreateNode("loop")->AddComponent<AudioSource>();
  AudioSource* once = rt.CreateNode("once")->AddComponent<AudioSource>();
  // Both sources share one clip, so a read of the samples by either of them would show in the
  // check at the end.
  loop->clip = once->clip = asset->Clip();
  loop->loop = true;
  loop->Play();
  once->Play();
  once->PlayOneShot(asset->Clip());
  rt.RunFrames(15, 0.04);  // 0.6 s: past the end once
  EXPECT_TRUE(loop->IsPlaying());
  // The 0.6 s played less one pass of 0.5 s leaves the looping source at 0.1 s, while the plain
  // source and its one-shot have run out.
  EXPECT_NEAR(loop->Time(), 0.1, 1e-6);
  EXPECT_FALSE(once->IsPlaying());
  EXPECT_EQ(once->ActiveOneShots(), 0);
  EXPECT_FALSE(asset->Clip()->IsRendered()) << "a silent back end needs no samples";
}

TEST(SynthClipMaking, AHeadlessRunOfTheGameMakesNoClipAtAll) {
  test::GameRun run;
  ASSERT_TRUE(run.Boot(1.5));
  ASSERT_TRUE(run.Tap("StartLevelButton"));
  run.Run(2.0);
  GamePlayMusicController* music = GamePlayMusicController::Instance.Get();
  ASSERT_TRUE(music && music->Source() && music->Source()->clip);
  EXPECT_TRUE(music->Source()->IsPlaying());
  EXPECT_GT(music->Source()->Time(), 1.0) << "the music moves on by its length";
  int clips = 0;
  // The music has been shown to play and advance by now, so an unmade clip here means that
  // playback itself needed no samples. The count afterwards guards against an empty list.
  for (SynthClip* c : AllClips(*run.content)) {
    ++clips;
    EXPECT_FALSE(c->Clip()->IsRendered()) << c->Name();
  }
  EXPECT_GT(clips, 20);
  EXPECT_EQ(AudioSystem::Of(run.rt).RenderPool(), nullptr) << "no worker threads without a device";
}

// ---- made ahead once a device listens ----

// A device that pulls the mix as the desktop one does, on the main thread.
struct PullingDevice final : AudioDevice {
  static constexpr size_t kFrames = 256;
  int rate = 22050;
  std::vector<float> last;
  // Replaces the previous block each time, so a test sees just the latest 256 mono samples. At
  // 22050 per second that is about 0.0116 s of sound.
  void Pump(AudioSystem& system) override {
    last.assign(kFrames, 0.f);
    system.Mix(last.data(), kFrames, 1, rate);
  }
};

TEST(SynthClipAhead, ADeviceStartsWorkersThatMakeEveryClipAsTheSameSamples) {
  Runtime rt;
  RegisterGameTypes(rt.Types());
  auto lib = std::make_unique<ContentLibrary>(rt, CG_SOURCE_CONTENT_DIR);
  const auto clips = AllClips(*lib);
  AudioSystem& audio = AudioSystem::Of(rt);
  // Until a device is set, loaded clips only wait in a list, one entry for each clip. Running
  // frames does not start any worker.
  EXPECT_EQ(audio.PendingRenderAhead(), clips.size());
  rt.RunFrames(3, 1.0 / 30);
  EXPECT_EQ(audio.RenderPool(), nullptr);

  PullingDevice device;
  // Setting the device creates the pool and hands it the whole waiting list, which is why the
  // pending count drops to zero straight away although the samples may not be ready.
  audio.SetDevice(&device);
  ASSERT_NE(audio.RenderPool(), nullptr);
  EXPECT_GE(audio.RenderPool()->ThreadCount(), 1);
  EXPECT_EQ(audio.PendingRenderAhead(), 0u);
  // The checks below need every clip finished; without this wait they would race with the workers.
  audio.RenderPool()->WaitIdle();
  for (SynthClip* c : clips) {
    ASSERT_TRUE(c->Clip()->IsRendered()) << c->Name();
    const ResolvedRecipe r = Resolve(*c);
    std::string why;
    // Made here on the test's own thread from the same recipe, pitch and seed. Exact equality
    // shows that the thread and the order of making have no effect on the samples.
    const auto eager = SynthClip::Render(c->Name(), *r.recipe, r.pitch, r.seed, why);
    ASSERT_TRUE(eager) << why;
    EXPECT_EQ(c->Clip()->Samples(), eager->Samples()) << c->Name();
  }
  // The device is a local declared after the runtime and so is destroyed before it, which means
  // the audio system has to let go of it first.
  audio.SetDevice(nullptr);
}

TEST(SynthClipAhead, AClipPlayedBeforeItIsReadyIsMadeOrWaitedForAtItsFirstMix) {
  Runtime rt;
  std::vector<std::unique_ptr<SynthClip>> assets;
  // Twelve one-second clips with a filter sweep, from 200 Hz up to 750 Hz, give the workers a
  // queue to get through, so the last one is probably unfinished when it is played.
  for (int i = 0; i < 12; ++i) {
    SynthClip recipe;
    recipe.duration = 1.f;
    recipe.layers = {Layer(SynthClip::Wave::Sine, 200.f + 50.f * static_cast<float>(i))};
    recipe.layers[0].lowPass = 3000;
    recipe.layers[0].lowPassEnd = 200;
    assets.push_back(Loaded(recipe));
  }
  AudioSource* source = rt.CreateNode("speaker")->AddComponent<AudioSource>();
  PullingDevice device;
  AudioSystem& audio = AudioSystem::Of(rt);
  audio.SetDevice(&device);  // the workers start on the clips in order...
  // A reference to the pointer held by the asset, so the assets must outlive its use.
  const auto& last = assets.back()->Clip();
  source->clip = last;  // ...and the game plays the one they reach last
  source->Play();
  // One frame pumps the device once. The mix cannot go on without the samples, so when this
  // returns the clip has been made, whether by a worker or on this thread.
  rt.Frame(1.0 / 30);
  ASSERT_EQ(device.last.size(), PullingDevice::kFrames);
  ASSERT_TRUE(last->IsRendered());
  // The block must equal the start of the clip bit for bit: playback begins at sample 0, and the
  // wait neither skips samples nor puts silence in their place.
  for (size_t i = 0; i < PullingDevice::kFrames; ++i) ASSERT_EQ(device.last[i], last->Samples()[i]) << i;
  // The source advances by what was mixed, 256 / 22050 or about 0.0116 s, and not by the 1/30 s of
  // the frame.
  EXPECT_NEAR(source->Time(), static_cast<double>(PullingDevice::kFrames) / device.rate, 1e-9);
  audio.SetDevice(nullptr);
}

TEST(SynthClipAhead, ARunThatEndsWhileClipsAreBeingMadeStopsCleanly) {
  // Each round starts new workers, so the content can disappear at a different point of their
  // work.
  for (int round = 0; round < 3; ++round) {
    Runtime rt;
    RegisterGameTypes(rt.Types());
    auto lib = std::make_unique<ContentLibrary>(rt, CG_SOURCE_CONTENT_DIR);
    std::shared_ptr<AudioClip> kept;
    // One clip is held past the end of the library, so its samples must still be obtainable after
    // the asset is gone.
    for (SynthClip* c : AllClips(*lib))
      if (c->Name() == "MusicCanyon1") kept = c->Clip();
    ASSERT_TRUE(kept);
    PullingDevice device;
    AudioSystem::Of(rt).SetDevice(&device);
    lib.reset();  // the clips go while the workers are on them
    // Detached while the device still exists, since it goes out of scope before the runtime does.
    AudioSystem::Of(rt).SetDevice(nullptr);
    // The runtime's end joins the workers; a clip still held is whole, made by them or now.
    EXPECT_EQ(kept->FrameCount(), kept->Samples().size());
  }
}

// ---- the clip's own guard ----

TEST(DeferredAudioClip, ManyThreadsAskingAtOnceMakeItOnce) {
  std::atomic<int> calls{0};
  // The renderer runs on whichever thread gets there first, so the counter is atomic. It is
  // captured by reference and is declared before the clip, so it outlives it.
  auto clip = std::make_shared<AudioClip>("c", 8000, 1, 8000, [&calls] {
    calls.fetch_add(1);
    std::vector<float> s(8000);
    for (size_t i = 0; i < s.size(); ++i) s[i] = static_cast<float>(i % 100) / 100.f;
    return s;
  });
  // Sized before the threads start and never resized, so each thread can write its own slot
  // without a lock.
  std::vector<const float*> seen(8, nullptr);
  std::vector<std::thread> threads;
  for (size_t t = 0; t < seen.size(); ++t) threads.emplace_back([&, t] { seen[t] = clip->Samples().data(); });
  for (auto& t : threads) t.join();
  EXPECT_EQ(calls.load(), 1);
  // Equal addresses mean that all the threads got the one buffer, and that a later read does not
  // move it.
  for (const float* p : seen) EXPECT_EQ(p, clip->Samples().data());
  // Frame 150 holds 150 % 100 = 50, divided by 100, which is 0.5.
  EXPECT_FLOAT_EQ(clip->At(150, 0), 0.5f);
}

TEST(DeferredAudioClip, ItKeepsThePromisedLengthWhateverTheRendererDoes) {
  // Each clip promises 10 frames. Four samples are padded with six zeros, forty are cut to ten,
  // and a renderer that throws gives ten zeros and an error in the log.
  auto shorter = std::make_shared<AudioClip>("short", 1000, 1, 10, [] { return std::vector<float>(4, 0.5f); });
  auto longer = std::make_shared<AudioClip>("long", 1000, 1, 10, [] { return std::vector<float>(40, 0.5f); });
  auto failing = std::make_shared<AudioClip>("fails", 1000, 1, 10, []() -> std::vector<float> {
    throw std::runtime_error("no memory");
  });
  // An empty std::function would throw if it were called, yet this clip must also give ten zeros
  // and count as rendered.
  auto none = std::make_shared<AudioClip>("none", 1000, 1, 10, AudioClip::Renderer{});
  // Nothing has been rendered yet, so the capture is in place before the first read makes the
  // failing clip log its error.
  LogCapture log;
  EXPECT_EQ(shorter->Samples(), (std::vector<float>{0.5f, 0.5f, 0.5f, 0.5f, 0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(longer->Samples().size(), 10u);
  EXPECT_EQ(failing->Samples(), std::vector<float>(10, 0.f));
  EXPECT_TRUE(log.Contains(LogLevel::Error, "audio clip 'fails' cannot be made (no memory)"));
  EXPECT_EQ(none->Samples(), std::vector<float>(10, 0.f));
  EXPECT_TRUE(none->IsRendered());
}

}  // namespace
}  // namespace cg
