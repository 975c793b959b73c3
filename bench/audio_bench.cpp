// Sound costs:
//   BM_LoadSoundTable: every clip of the game's sound table rendered from its recipe, as on the
//                      first sound of a run (a fresh content library each time).
//   BM_RenderMusicLoop: one music loop of an environment.
//   BM_LayeredShot:    one layered weapon shot (three entries played); reports heap allocations
//                      per shot next to the time (the goal is 0: a shot happens ten times a second).
#include "AllocationCounter.h"
#include "app/GameTypes.h"
#include "audio/SoundDatabase.h"
#include "audio/SynthClip.h"
#include "platform/content/ContentLibrary.h"
#include "platform/scene/Runtime.h"

#include <benchmark/benchmark.h>

namespace {

using namespace cg;

void BM_LoadSoundTable(benchmark::State& state) {
  Runtime rt;
  RegisterGameTypes(rt.Types());
  size_t frames = 0;
  for (auto _ : state) {
    ContentLibrary lib(rt, CG_SOURCE_CONTENT_DIR);
    auto* table = lib.GetAsset<SoundDatabase>("SoundDatabase");
    benchmark::DoNotOptimize(table);
    frames = 0;
    for (auto& s : table->_sounds)
      for (auto& c : s._clips) frames += c->Clip()->FrameCount();
  }
  state.counters["sampleFrames"] = static_cast<double>(frames);
}
BENCHMARK(BM_LoadSoundTable)->Unit(benchmark::kMillisecond);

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
