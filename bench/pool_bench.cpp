// Object pool costs, for a template of 10 nodes and 5 components (one updating, one holding
// references into the tree, three plain):
//   BM_PoolSpawnDespawn: Spawn + Despawn pairs from a warmed pool; reports heap allocations per
//                        pair (the goal is 0) next to the time per pair.
//   BM_InstantiateDestroy: what each pair would cost without the pool: a clone through the
//                        template path, attached, then destroyed at once.
// Heap allocations are counted by the replaced operator new below, which pairs malloc with free
// on purpose.

#include "AllocationCounter.h"
#include "platform/content/Instantiate.h"
#include "platform/content/TypeRegistry.h"
#include "platform/pool/ObjectPool.h"
#include "platform/scene/Runtime.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

}


namespace {

using namespace cg;

class Spin : public Component {
 public:
  using Component::Component;
  float rate = 90.f;
  float angle = 0.f;
  static void Reflect(Reflector<Spin>& r) { r.Field("rate", &Spin::rate); }
  void Update() override { angle += rate * 0.01f; }
};

class Aim : public Component {
 public:
  using Component::Component;
  Ref<Node> muzzle;
  std::vector<Ref<Node>> barrels;
  static void Reflect(Reflector<Aim>& r) {
    r.Field("muzzle", &Aim::muzzle);
    r.Field("barrels", &Aim::barrels);
  }
};

class Tint : public Component {
 public:
  using Component::Component;
  Color color;
  static void Reflect(Reflector<Tint>& r) { r.Field("color", &Tint::color); }
};

Node* MakeTemplate(Runtime& rt) {
  rt.Types().RegisterComponent<Spin>("Spin");
  rt.Types().RegisterComponent<Aim>("Aim");
  rt.Types().RegisterComponent<Tint>("Tint");
  Node* root = rt.CreateDetachedNode("Turret");
  auto child = [&](const char* name, Node* parent) {
    Node* n = rt.CreateDetachedNode(name);
    n->SetParent(parent, false);
    return n;
  };
  Node* body = child("Body", root);
  Node* head = child("Head", body);
  Node* b1 = child("Barrel1", head);
  Node* b2 = child("Barrel2", head);
  Node* muzzle = child("Muzzle", b1);
  child("Muzzle2", b2);
  child("Base", root);
  child("Light", body);
  child("Smoke", muzzle);
  root->AddComponent<Spin>();
  auto* aim = root->AddComponent<Aim>();
  aim->muzzle = muzzle;
  aim->barrels = {b1, b2};
  body->AddComponent<Tint>();
  head->AddComponent<Tint>();
  b1->AddComponent<Tint>();
  return root;
}

void BM_PoolSpawnDespawn(benchmark::State& state) {
  Runtime rt;
  Node* t = MakeTemplate(rt);
  ObjectPool& pool = rt.Pool();
  const int inFlight = static_cast<int>(state.range(0));
  std::vector<Node*> live(static_cast<size_t>(inFlight));
  pool.Preload(t, inFlight);
  // Warm-up: every clone spawned once (Awake, Start, the hook lists at their size).
  for (int round = 0; round < 2; ++round) {
    for (auto& n : live) n = pool.Spawn(t, {1, 2, 3}, glm::quat(1, 0, 0, 0));
    rt.Frame(1.0 / 60);
    for (auto* n : live) pool.Despawn(n);
    rt.Frame(1.0 / 60);
  }
  const long before = static_cast<long>(cg::bench::AllocationCount());
  long pairs = 0;
  for (auto _ : state) {
    for (auto& n : live) n = pool.Spawn(t, {1, 2, 3}, glm::quat(1, 0, 0, 0));
    for (auto* n : live) pool.Despawn(n);
    pairs += inFlight;
  }
  const long allocs = static_cast<long>(cg::bench::AllocationCount()) - before;
  state.SetItemsProcessed(pairs);
  state.counters["allocs_per_pair"] = static_cast<double>(allocs) / static_cast<double>(pairs);
  // Seconds per pair, printed with an SI prefix ("85n" is 85 ns).
  state.counters["time_per_pair"] =
      benchmark::Counter(static_cast<double>(pairs), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_PoolSpawnDespawn)->Arg(1)->Arg(64);

void BM_InstantiateDestroy(benchmark::State& state) {
  Runtime rt;
  Node* t = MakeTemplate(rt);
  const long before = static_cast<long>(cg::bench::AllocationCount());
  long pairs = 0;
  for (auto _ : state) {
    Node* n = Instantiate(t, {1, 2, 3}, glm::quat(1, 0, 0, 0));
    rt.DestroyImmediate(n);
    // Components that were never started wait in the runtime's start queue until a frame runs.
    if (++pairs % 256 == 0) rt.Frame(0);
  }
  state.SetItemsProcessed(pairs);
  state.counters["allocs_per_pair"] = static_cast<double>(static_cast<long>(cg::bench::AllocationCount()) - before) / static_cast<double>(pairs);
}
BENCHMARK(BM_InstantiateDestroy);

}  // namespace

BENCHMARK_MAIN();
