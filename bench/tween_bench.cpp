// Tween engine costs.
//   BM_MoveTweens: 5,000 running move tweens on 5,000 nodes; ns per tween update, whole frames.
//   BM_FrameWithoutTweens: the same frames with no tweens, to show what the frame itself costs.
//   BM_MixedTweens: 5,000 tweens of every per-frame kind (moves, rotations, scales, additive,
//     paths, drivers); ns per tween update.
//   BM_TweenChurn: 100 short tweens and delayed calls started and finished per frame.
// Heap allocations after warm-up are counted by the replaced operator new below (goal: 0).
// The replacement pairs malloc with free on purpose.

#include "AllocationCounter.h"
#include "platform/scene/Runtime.h"
#include "platform/tween/TweenEngine.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <vector>

namespace {

}


namespace {

using namespace cg;

constexpr int kTweens = 5000;
constexpr double kFrame = 1.0 / 60.0;

// Allocations per frame over a window of frames run after warm-up, outside the timed loop (whose
// own bookkeeping allocates a little when it starts).
double AllocsPerFrame(Runtime& rt, int frames) {
  const long before = static_cast<long>(cg::bench::AllocationCount());
  rt.RunFrames(frames, kFrame);
  return static_cast<double>(static_cast<long>(cg::bench::AllocationCount()) - before) / frames;
}

void Report(benchmark::State& state, double perFrame, double allocsPerUpdate) {
  state.counters["ns_per_tween_update"] = benchmark::Counter(
      static_cast<double>(state.iterations()) * perFrame, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  state.counters["allocs_per_update"] = allocsPerUpdate;
  state.SetItemsProcessed(static_cast<int64_t>(static_cast<double>(state.iterations()) * perFrame));
}

void BM_MoveTweens(benchmark::State& state) {
  Runtime rt;
  for (int i = 0; i < kTweens; ++i) {
    Node* n = rt.CreateNode("n");
    const float f = static_cast<float>(i);
    rt.Tweens().MoveLocal(n, {f, 10.f, -f}, 2.f + 0.001f * f).SetEase(Ease::InOutQuad).SetLoops(-1, LoopType::Yoyo);
  }
  rt.RunFrames(10, kFrame);  // start them all
  const double allocs = AllocsPerFrame(rt, 120);
  for (auto _ : state) rt.Frame(kFrame);
  if (rt.Tweens().ActiveCount() != static_cast<size_t>(kTweens)) state.SkipWithError("tweens ended early");
  Report(state, kTweens, allocs);
}
BENCHMARK(BM_MoveTweens)->Unit(benchmark::kMicrosecond);

void BM_FrameWithoutTweens(benchmark::State& state) {
  Runtime rt;
  for (int i = 0; i < kTweens; ++i) rt.CreateNode("n");
  rt.RunFrames(10, kFrame);
  for (auto _ : state) rt.Frame(kFrame);
}
BENCHMARK(BM_FrameWithoutTweens)->Unit(benchmark::kMicrosecond);

void BM_MixedTweens(benchmark::State& state) {
  Runtime rt;
  std::vector<float> values(kTweens / 6 + 1, 0.f);
  const std::vector<glm::vec3> path = {{0, 0, 0}, {2, 1, 0}, {3, 3, 1}, {5, 2, 0}, {6, 0, -1}};
  for (int i = 0; i < kTweens; ++i) {
    Node* n = rt.CreateNode("n");
    TweenEngine& tw = rt.Tweens();
    Tween t;
    switch (i % 6) {
      case 0: t = tw.MoveLocal(n, {1, 2, 3}, 2.f); break;
      case 1: t = tw.RotateLocal(n, {0, 170, 20}, 2.f); break;
      case 2: t = tw.Scale(n, 2.f, 2.f); break;
      case 3: t = tw.MoveLocalBy(n, {0, -6, 0}, 2.f); break;
      case 4: t = tw.Path(n, path, 2.f); break;
      case 5: {
        float* v = &values[static_cast<size_t>(i / 6)];
        t = tw.To(n, [v] { return *v; }, [v](float x) { *v = x; }, 1.f, 2.f);
        break;
      }
    }
    t.SetEase(Ease::OutCubic).SetLoops(-1, LoopType::Yoyo);
  }
  rt.RunFrames(10, kFrame);
  const double allocs = AllocsPerFrame(rt, 120);
  for (auto _ : state) rt.Frame(kFrame);
  Report(state, kTweens, allocs);
}
BENCHMARK(BM_MixedTweens)->Unit(benchmark::kMicrosecond);

void BM_TweenChurn(benchmark::State& state) {
  Runtime rt;
  std::vector<Node*> nodes;
  for (int i = 0; i < 100; ++i) nodes.push_back(rt.CreateNode("n"));
  long completions = 0;
  auto startBatch = [&] {
    for (int i = 0; i < 50; ++i) {
      rt.Tweens().MoveLocal(nodes[static_cast<size_t>(i)], {1, 0, 0}, 0.05f).OnComplete([&completions] { ++completions; });
      rt.Tweens().DelayedCall(0.05f, [&completions] { ++completions; }, false, nodes[static_cast<size_t>(i) + 50]);
    }
  };
  for (int i = 0; i < 60; ++i) {  // warm-up: the slot table reaches its working size
    startBatch();
    rt.Frame(kFrame);
  }
  const long before = static_cast<long>(cg::bench::AllocationCount());
  for (int i = 0; i < 120; ++i) {
    startBatch();
    rt.Frame(kFrame);
  }
  state.counters["allocs_per_frame"] = static_cast<double>(static_cast<long>(cg::bench::AllocationCount()) - before) / 120.0;
  for (auto _ : state) {
    startBatch();
    rt.Frame(kFrame);
  }
  state.counters["live_tweens"] = static_cast<double>(rt.Tweens().ActiveCount());
  benchmark::DoNotOptimize(completions);
}
BENCHMARK(BM_TweenChurn)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
