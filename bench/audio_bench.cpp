// Sound costs:
//   BM_LoadAudioContent:  every synthesised clip of the content loaded as at start-up: recipes read
//                         and checked, lengths known, no sample made (a fresh library each time).
//   BM_RenderSoundTable:  every clip of the game's sound table made from its recipe, one thread, as
//                         when each is first heard.
//   BM_RenderAllClips:    every synthesised clip of the content made on this thread alone
//                         (reports the sample frames).
//   BM_RenderAllClipsAhead: the same through the worker threads that a sound device starts; wall
//                         time until the last clip is made.
//   BM_RenderMusicLoop:   one music loop of an environment.
//   BM_LayeredShot:       one layered weapon shot (three entries played); reports heap allocations
//                         per shot next to the time (the goal is 0: a shot happens ten times a second).
#include "AllocationCounter.h"
#include "app/GameTypes.h"
#include "audio/SoundDatabase.h"
#include "audio/SynthClip.h"
#include "platform/audio/AudioSystem.h"
#include "platform/audio/ClipRenderPool.h"
#include "platform/content/ContentLibrary.h"
#include "platform/scene/Runtime.h"

#include <benchmark/benchmark.h>

#include <filesystem>

namespace {

using namespace cg;

// The clips of the audio folder (loading every asset of the content to find them would measure
// the other assets too).
std::vector<SynthClip*> LoadAllClips(ContentLibrary& lib) {
  std::vector<SynthClip*> out;
  for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::path(CG_SOURCE_CONTENT_DIR) / "assets/audio"))
    if (auto* c = dynamic_cast<SynthClip*>(lib.GetAsset(entry.path().stem().string()))) out.push_back(c);
  return out;
}

void BM_LoadAudioContent(benchmark::State& state) {
  Runtime rt;
  RegisterGameTypes(rt.Types());
  size_t clips = 0;
  for (auto _ : state) {
    ContentLibrary lib(rt, CG_SOURCE_CONTENT_DIR);
    clips = LoadAllClips(lib).size();
    benchmark::DoNotOptimize(clips);
  }
  state.counters["clips"] = static_cast<double>(clips);
}
BENCHMARK(BM_LoadAudioContent)->Unit(benchmark::kMillisecond);

void BM_RenderSoundTable(benchmark::State& state) {
  Runtime rt;
  RegisterGameTypes(rt.Types());
  size_t frames = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto lib = std::make_unique<ContentLibrary>(rt, CG_SOURCE_CONTENT_DIR);
    auto* table = lib->GetAsset<SoundDatabase>("SoundDatabase");
    state.ResumeTiming();
    frames = 0;
    for (auto* list : {&table->_sounds, &table->destructionSound})
      for (auto& s : *list)
        for (auto& c : s._clips) frames += c->Clip()->Samples().size();
    state.PauseTiming();
    lib.reset();
    state.ResumeTiming();
  }
  state.counters["sampleFrames"] = static_cast<double>(frames);
}
BENCHMARK(BM_RenderSoundTable)->Unit(benchmark::kMillisecond);

void BM_RenderAllClips(benchmark::State& state) {
  Runtime rt;
  RegisterGameTypes(rt.Types());
  size_t frames = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto lib = std::make_unique<ContentLibrary>(rt, CG_SOURCE_CONTENT_DIR);
    const auto clips = LoadAllClips(*lib);
    state.ResumeTiming();
    frames = 0;
    for (SynthClip* c : clips) frames += c->Clip()->Samples().size();
    state.PauseTiming();
    lib.reset();
    state.ResumeTiming();
  }
  state.counters["sampleFrames"] = static_cast<double>(frames);
}
BENCHMARK(BM_RenderAllClips)->Unit(benchmark::kMillisecond);

struct NoDevice final : AudioDevice {
  void Pump(AudioSystem&) override {}
};

void BM_RenderAllClipsAhead(benchmark::State& state) {
  Runtime rt;
  RegisterGameTypes(rt.Types());
  NoDevice device;
  int threads = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto lib = std::make_unique<ContentLibrary>(rt, CG_SOURCE_CONTENT_DIR);
    LoadAllClips(*lib);
    AudioSystem& audio = AudioSystem::Of(rt);
    audio.SetDevice(nullptr);
    state.ResumeTiming();
    audio.SetDevice(&device);  // hands the loaded clips to the workers
    audio.RenderPool()->WaitIdle();
    threads = audio.RenderPool()->ThreadCount();
    state.PauseTiming();
    lib.reset();
    state.ResumeTiming();
  }
  AudioSystem::Of(rt).SetDevice(nullptr);
  state.counters["threads"] = threads;
}
BENCHMARK(BM_RenderAllClipsAhead)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_RenderMusicLoop(benchmark::State& state) {
  Runtime rt;
  RegisterGameTypes(rt.Types());
  ContentLibrary lib(rt, CG_SOURCE_CONTENT_DIR);
  const SynthClip* music = lib.GetAsset<SynthClip>("MusicCoast1");
  std::string why;
  for (auto _ : state) benchmark::DoNotOptimize(SynthClip::Render("m", *music, 1.f, 0, why));
  state.counters["seconds"] = music->duration;
}
BENCHMARK(BM_RenderMusicLoop)->Unit(benchmark::kMillisecond);

void BM_LayeredShot(benchmark::State& state) {
  Runtime rt;
  RegisterGameTypes(rt.Types());
  ContentLibrary lib(rt, CG_SOURCE_CONTENT_DIR);
  rt.SetContent(&lib);
  SoundDatabase* table = SoundDatabase::Instance();
  table->PlaySound("minigun", false);  // the entries' sources are made on first use
  const size_t before = bench::AllocationCount();
  for (auto _ : state) table->PlaySound("minigun", false);
  state.counters["allocsPerShot"] = benchmark::Counter(static_cast<double>(bench::AllocationCount() - before),
                                                       benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_LayeredShot);

}  // namespace

BENCHMARK_MAIN();
