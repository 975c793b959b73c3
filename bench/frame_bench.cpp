// Frame loop and routine costs of the scene core.
//   BM_FrameLoop: 10,000 nodes with 3 updating components each; reports ns per component update.
//   BM_RoutineResume: routines that wait for the next frame; reports ns per resume.
// Heap allocations during the measured frames are counted by the replaced operator new below.
// The replacement pairs malloc with free on purpose.

#include "AllocationCounter.h"
#include "platform/scene/Runtime.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

}


namespace {

using namespace cg;

// Three kinds so the virtual calls are not all to one target, as in a real scene.
class Spinner : public Component {
 public:
  using Component::Component;
  void Update() override { angle += 0.01f; }
  float angle = 0;
};
class Counter : public Component {
 public:
  using Component::Component;
  void Update() override { ++count; }
  int count = 0;
};
class Mover : public Component {
 public:
  using Component::Component;
  void Update() override { x += GetTime().DeltaTime(); }
  float x = 0;
};

void BM_FrameLoop(benchmark::State& state) {
  Runtime rt;
  const int nodes = 10000;
  for (int i = 0; i < nodes; ++i) {
    Node* n = rt.CreateNode("n");
    n->AddComponent<Spinner>();
    n->AddComponent<Counter>();
    n->AddComponent<Mover>();
  }
  rt.RunFrames(3, 0.0);  // Start everything
  const long before = static_cast<long>(cg::bench::AllocationCount());
  for (auto _ : state) {
    rt.Frame(0.0);  // no fixed step: the frame is the update walk
  }
  const double updates = 3.0 * nodes;
  state.counters["ns_per_component_update"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * updates,
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  state.counters["allocs_per_frame"] =
      static_cast<double>(static_cast<long>(cg::bench::AllocationCount()) - before) / static_cast<double>(state.iterations());
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * updates));
}
BENCHMARK(BM_FrameLoop)->Unit(benchmark::kMicrosecond);

class Waiter : public Component {
 public:
  using Component::Component;
  long resumes = 0;
  Routine Loop() {
    for (;;) {
      co_await NextFrame();
      ++resumes;
    }
  }
};

void BM_RoutineResume(benchmark::State& state) {
  Runtime rt;
  const int count = 1000;
  Node* n = rt.CreateNode("n");
  for (int i = 0; i < count; ++i) {
    auto* w = n->AddComponent<Waiter>();
    w->StartRoutine(w->Loop());
  }
  rt.RunFrames(3, 0.0);
  const long before = static_cast<long>(cg::bench::AllocationCount());
  for (auto _ : state) rt.Frame(0.0);
  state.counters["ns_per_resume"] = benchmark::Counter(static_cast<double>(state.iterations()) * count,
                                                       benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  state.counters["allocs_per_frame"] =
      static_cast<double>(static_cast<long>(cg::bench::AllocationCount()) - before) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_RoutineResume)->Unit(benchmark::kMicrosecond);

// Starting short routines in steady state reuses frames and scheduler entries.
class Starter : public Component {
 public:
  using Component::Component;
  Routine Short() { co_await NextFrame(); }
};

void BM_RoutineStartAndFinish(benchmark::State& state) {
  Runtime rt;
  auto* s = rt.CreateNode("n")->AddComponent<Starter>();
  for (int i = 0; i < 100; ++i) {
    s->StartRoutine(s->Short());
    rt.Frame(0.0);
  }
  const long before = static_cast<long>(cg::bench::AllocationCount());
  for (auto _ : state) {
    s->StartRoutine(s->Short());
    rt.Frame(0.0);
  }
  state.counters["allocs_per_routine"] =
      static_cast<double>(static_cast<long>(cg::bench::AllocationCount()) - before) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_RoutineStartAndFinish);

}  // namespace

BENCHMARK_MAIN();
