// The physics world's hot paths in a world of 500 static colliders and 50 rigid bodies: sphere
// casts (200 per step, the projectiles' case), overlap spheres, and whole steps; with the number of
// allocations per query (every operator new of the program, Bullet's included, is counted).
#include "AllocationCounter.h"
#include "platform/core/Random.h"
#include "platform/physics/Physics.h"
#include "platform/scene/Runtime.h"

#include <benchmark/benchmark.h>
#include <glm/gtc/quaternion.hpp>

#include <array>
#include <cstdlib>
#include <new>
#include <vector>

namespace {

// The benchmark's names for the shared counter.
bool& g_counting = cg::bench::g_countAllocations;
// A reference, so writing 0 to it resets the shared counter itself.
size_t& g_allocations = cg::bench::g_allocationCount;


}  // namespace


namespace {

using namespace cg;

constexpr int kStatics = 500;
constexpr int kBodies = 50;
constexpr int kQueriesPerStep = 200;
constexpr float kDt = 0.02f;

struct Segment {
  glm::vec3 from, to;
};

// Static boxes, spheres and capsules scattered over 100 x 10 x 100 units, turned at random; bodies
// rain on them and are put back on top once they fall through.
class BenchWorld {
 public:
  // Builds statics, then bodies, then query segments, all from one seeded generator, so each
  // benchmark and repetition starts from the same layout. The order and number of draws matter:
  // adding one shifts all random values after it, and the figures stop being comparable with
  // earlier runs.
  explicit BenchWorld(bool autoSync) {
    world = &PhysicsWorld::Of(rt);
    world->SetAutoSyncTransforms(autoSync);
    for (int i = 0; i < kStatics; ++i) {
      Node* n = rt.CreateNode("static");
      n->SetPosition({rng.Range(-50.f, 50.f), rng.Range(0.f, 10.f), rng.Range(-50.f, 50.f)});
      n->SetRotation(rng.RotationUniform());
      // The 500 statics split into 167 boxes, 167 spheres and 166 capsules.
      switch (i % 3) {
        case 0: n->AddComponent<BoxCollider>()->SetSize({rng.Range(0.3f, 2.f), rng.Range(0.3f, 2.f), rng.Range(0.3f, 2.f)}); break;
        case 1: n->AddComponent<SphereCollider>()->SetRadius(rng.Range(0.2f, 1.f)); break;
        default: {
          auto* c = n->AddComponent<CapsuleCollider>();
          c->SetRadius(rng.Range(0.2f, 0.6f));
          c->SetHeight(rng.Range(1.f, 3.f));
        }
      }
      statics.push_back(n);
    }
    for (int i = 0; i < kBodies; ++i) {
      Node* n = rt.CreateNode("body");
      n->AddComponent<BoxCollider>()->SetSize(glm::vec3(0.5f));
      auto* b = n->AddComponent<RigidBody>();
      b->SetDrag(0.1f);
      PutOnTop(b);
      bodies.push_back(b);
    }
    world->SyncTransforms();
    // Segments of one bullet step (4 units): half aimed at a collider, half anywhere.
    for (int i = 0; i < kQueriesPerStep; ++i) {
      const glm::vec3 dir = rng.OnUnitSphere();
      glm::vec3 from;
      if (i % 2 == 0) {
        // Starting 1 to 3 units back along dir makes the 4-unit segment pass through the
        // collider's centre: from 2.5 units back it ends 1.5 beyond it.
        from = statics[rng.Range(0, kStatics)]->Position() - dir * rng.Range(1.f, 3.f);
      } else {
        from = {rng.Range(-50.f, 50.f), rng.Range(0.f, 10.f), rng.Range(-50.f, 50.f)};
      }
      // The segments are made once and reused in every iteration. The statics stay where they are,
      // so the aimed half keeps its targets while the bodies move around them.
      segments.push_back({from, from + dir * 4.f});
    }
    // 100 steps of 0.02 s are two simulated seconds, spent before any timing or counting starts.
    for (int i = 0; i < 100; ++i) Step();  // into a steady rain
  }

  // Serves both the first placement and the recycling in Step. The velocity is cleared because a
  // recycled body would otherwise keep the speed of its last fall.
  void PutOnTop(RigidBody* b) {
    b->GetNode().SetPosition({rng.Range(-45.f, 45.f), rng.Range(12.f, 20.f), rng.Range(-45.f, 45.f)});
    b->SetVelocity(glm::vec3(0.f));
    b->SetAngularVelocity(rng.OnUnitSphere() * 3.f);
  }

  // Drives the physics world's two hooks directly, without a runtime frame, so the cost of other
  // systems stays out. The recycling of fallen bodies is part of the step and is included wherever
  // Step is timed.
  void Step() {
    world->OnPhysicsStep(rt, kDt);
    world->OnAfterPhysicsStep(rt);
    for (RigidBody* b : bodies)
      if (b->GetNode().Position().y < -10.f) PutOnTop(b);
  }

  // Declared first and therefore destroyed last; the pointers below refer to objects reached
  // through it and own nothing.
  Runtime rt;
  PhysicsWorld* world = nullptr;
  RandomGenerator rng{20240601};
  std::vector<Node*> statics;
  std::vector<RigidBody*> bodies;
  std::vector<Segment> segments;
};

void Report(benchmark::State& state, size_t queries, size_t allocations, size_t hits) {
  // Inverting the rate gives elapsed time divided by the value, and the factor 1e-6 turns seconds
  // into microseconds: 1000 queries in 0.002 s give 0.002 / 0.001 = 2.
  state.counters["us_per_query"] =
      benchmark::Counter(static_cast<double>(queries) * 1e-6, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  state.counters["allocs_per_query"] = static_cast<double>(allocations) / static_cast<double>(queries);
  state.counters["hit_ratio"] = static_cast<double>(hits) / static_cast<double>(queries);
}

void BM_SphereCast(benchmark::State& state) {
  // The argument switches automatic transform syncing on (1) or off (0).
  BenchWorld w(state.range(0) != 0);
  size_t queries = 0, hits = 0;
  g_allocations = 0;
  for (auto _ : state) {
    state.PauseTiming();
    w.Step();
    state.ResumeTiming();
    // Raised only around the queries, so allocations made by Step are not charged to them.
    g_counting = true;
    for (const Segment& s : w.segments) {
      RaycastHit hit;
      hits += w.world->SphereCast(s.from, s.to, 0.1f, hit);
    }
    g_counting = false;
    queries += w.segments.size();
  }
  Report(state, queries, g_allocations, hits);
}
BENCHMARK(BM_SphereCast)->ArgName("autosync")->Arg(1)->Arg(0)->Repetitions(9)->ReportAggregatesOnly(true)->Unit(benchmark::kMicrosecond);

void BM_LineCast(benchmark::State& state) {
  // Same seed and segments as the sphere cast with syncing on, so the two can be compared
  // directly.
  BenchWorld w(true);
  size_t queries = 0, hits = 0;
  g_allocations = 0;
  for (auto _ : state) {
    state.PauseTiming();
    w.Step();
    state.ResumeTiming();
    g_counting = true;
    for (const Segment& s : w.segments) {
      RaycastHit hit;
      hits += w.world->LineCast(s.from, s.to, hit);
    }
    g_counting = false;
    queries += w.segments.size();
  }
  Report(state, queries, g_allocations, hits);
}
BENCHMARK(BM_LineCast)->Repetitions(5)->ReportAggregatesOnly(true)->Unit(benchmark::kMicrosecond);

void BM_OverlapSphere(benchmark::State& state) {
  BenchWorld w(true);
  std::array<Collider*, 40> buffer{};
  size_t queries = 0, found = 0;
  g_allocations = 0;
  for (auto _ : state) {
    state.PauseTiming();
    w.Step();
    state.ResumeTiming();
    g_counting = true;
    for (const Segment& s : w.segments) found += static_cast<size_t>(w.world->OverlapSphere(s.to, 3.f, buffer));
    g_counting = false;
    queries += w.segments.size();
  }
  // Colliders are passed in place of hits, so hit_ratio equals found_per_query here and can exceed
  // 1.
  Report(state, queries, g_allocations, found);
  state.counters["found_per_query"] = static_cast<double>(found) / static_cast<double>(queries);
}
BENCHMARK(BM_OverlapSphere)->Repetitions(5)->ReportAggregatesOnly(true)->Unit(benchmark::kMicrosecond);

void BM_PhysicsStep(benchmark::State& state) {
  BenchWorld w(true);
  size_t steps = 0;
  g_allocations = 0;
  for (auto _ : state) {
    g_counting = true;
    w.Step();
    g_counting = false;
    ++steps;
  }
  state.counters["allocs_per_step"] = static_cast<double>(g_allocations) / static_cast<double>(steps);
  // A single sample taken after the last step, not an average over the run.
  int awake = 0;
  for (RigidBody* b : w.bodies) awake += !b->IsSleeping();
  state.counters["awake_bodies"] = awake;
}
BENCHMARK(BM_PhysicsStep)->Repetitions(5)->ReportAggregatesOnly(true)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
