// Particle simulation cost: nanoseconds per live particle per update, and heap allocations per
// update once an effect has reached its steady state (the goal is none). Every operator new of
// the program is counted here, so the figure covers everything the update touches.
#include "AllocationCounter.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/RenderWorld.h"
#include "platform/scene/Runtime.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <new>

namespace {
size_t& g_allocations = cg::bench::g_allocationCount;
}

// The replacements pair malloc with free on purpose; the compiler cannot see that they match.


namespace {

using namespace cg;

// Counts allocations from the start of the first iteration to the end of the last, so that the
// benchmark library's own work before and after the loop is left out.
class AllocationWindow {
 public:
  void IterationStart() {
    if (!_started) {
      _started = true;
      _first = g_allocations;
    }
  }
  void IterationEnd() {
    _last = g_allocations;
    ++_iterations;
  }
  double PerIteration() const { return _iterations ? static_cast<double>(_last - _first) / _iterations : 0.0; }

 private:
  bool _started = false;
  size_t _first = 0, _last = 0, _iterations = 0;
};

constexpr float kStep = 1.f / 60.f;

// Smoke as the game uses it: world space, rising, slowing, growing and fading. 1000 a second for
// two seconds keeps 2,000 alive.
ParticleSystem* Smoke(Node* n, float rate, float lifetime) {
  auto* p = n->AddComponent<ParticleSystem>();
  p->playOnAwake = false;
  p->simulationSpace = SimulationSpace::World;
  p->maxParticles = 100000;
  p->rateOverTime = rate;
  p->startLifetime = {lifetime, lifetime};
  p->startSpeed = {0.5f, 2.f};
  p->startSize = {0.3f, 0.8f};
  p->gravityModifier = -0.05f;
  p->drag = 0.5f;
  p->shape.type = EmitterShape::Cone;
  p->shape.radius = 0.3f;
  p->sizeOverLifetime = {{0.f, 0.5f}, {1.f, 2.f}};
  p->colorOverLifetime.keys = {{0.f, Color(0.3f, 0.3f, 0.3f, 0.8f)}, {0.7f, Color(0.5f, 0.5f, 0.5f, 0.4f)},
                               {1.f, Color(0.6f, 0.6f, 0.6f, 0.f)}};
  return p;
}

// One effect with 2,000 live particles, advanced directly (no frame around it).
void BM_ParticleUpdate2000(benchmark::State& state) {
  Runtime rt;
  Node* n = rt.CreateNode("smoke");
  ParticleSystem* p = Smoke(n, 1000.f, 2.f);
  p->Play();
  p->Simulate(3.f);  // warm-up: the buffer reaches its peak
  double particles = 0;
  AllocationWindow allocations;
  float x = 0.f;
  for (auto _ : state) {
    allocations.IterationStart();
    x += 0.01f;
    n->SetPosition({x, 0.f, 0.f});  // a moving emitter, as on an enemy unit
    p->Simulate(kStep);
    particles += p->ParticleCount();
    benchmark::DoNotOptimize(p->Particles().data());
    allocations.IterationEnd();
  }
  const double updates = static_cast<double>(state.iterations());
  state.counters["live"] = particles / updates;
  state.counters["time_per_particle"] =
      benchmark::Counter(particles, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  state.counters["allocs_per_update"] = allocations.PerIteration();
}
BENCHMARK(BM_ParticleUpdate2000);

// The same load spread over 100 effects of 20 particles each: the cost of an effect itself.
void BM_ParticleUpdate100x20(benchmark::State& state) {
  Runtime rt;
  std::vector<ParticleSystem*> effects;
  for (int i = 0; i < 100; ++i) {
    ParticleSystem* p = Smoke(rt.CreateNode("puff"), 10.f, 2.f);
    p->Play();
    p->Simulate(3.f);
    effects.push_back(p);
  }
  double particles = 0;
  AllocationWindow allocations;
  for (auto _ : state) {
    allocations.IterationStart();
    for (ParticleSystem* p : effects) {
      p->Simulate(kStep);
      particles += p->ParticleCount();
    }
    allocations.IterationEnd();
  }
  const double updates = static_cast<double>(state.iterations());
  state.counters["live"] = particles / updates;
  state.counters["time_per_particle"] =
      benchmark::Counter(particles, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  state.counters["allocs_per_update"] = allocations.PerIteration();
}
BENCHMARK(BM_ParticleUpdate100x20);

// A whole headless frame with the 2,000-particle effect: the runtime's loop, the LateUpdate hook
// that simulates, and the null back end's culling and counting.
void BM_FrameWithParticles2000(benchmark::State& state) {
  Runtime rt;
  RenderWorld::Install(rt);
  rt.CreateNode("camera")->AddComponent<Camera>();
  Node* n = rt.CreateNode("smoke");
  n->SetPosition({0.f, 0.f, 20.f});
  ParticleSystem* p = Smoke(n, 1000.f, 2.f);
  p->Play();
  for (int i = 0; i < 180; ++i) rt.Frame(kStep);
  double particles = 0;
  AllocationWindow allocations;
  for (auto _ : state) {
    allocations.IterationStart();
    rt.Frame(kStep);
    particles += p->ParticleCount();
    allocations.IterationEnd();
  }
  const double frames = static_cast<double>(state.iterations());
  state.counters["live"] = particles / frames;
  state.counters["allocs_per_frame"] = allocations.PerIteration();
}
BENCHMARK(BM_FrameWithParticles2000);

}  // namespace

BENCHMARK_MAIN();
