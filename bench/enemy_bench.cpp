// The cost of the hits an enemy unit takes: a gunship of the game's content (its gunners, plates,
// engines and modules assembled) takes bullets that alternate between its body and one of its
// armour plates. The type's health is raised so that nothing breaks off and nothing dies: this is
// the steady intake of a unit under fire (damage on the part and the unit, the hit flash restarted,
// the smoke check), not the break-up.
//   BM_EnemyHits: frames of 1/30 s with six hits each (a minigun's fire on one unit); reports hits
//   per second, frame included, and heap allocations per hit after warm-up (goal: none).
// Every operator new of the program is counted by the replacement below.

#include "AllocationCounter.h"
#include "app/GameTypes.h"
#include "enemies/EnemyData.h"
#include "enemies/EnemyObject.h"
#include "level/LevelHost.h"
#include "platform/content/ContentLibrary.h"
#include "platform/content/Instantiate.h"
#include "platform/physics/Collider.h"
#include "platform/scene/Runtime.h"

#include <benchmark/benchmark.h>

#include <filesystem>

namespace {

using namespace cg;

bool& g_counting = cg::bench::g_countAllocations;
size_t& g_allocations = cg::bench::g_allocationCount;

class BenchHost final : public Component, public LevelHost {
 public:
  using Component::Component;
  ~BenchHost() override { Withdraw(this); }
  Handle<Node> root;
  void Awake() override { Publish(this); }
  LevelData* CurrentLevel() const override { return nullptr; }
  Node* WorldRoot() const override { return root.Get(); }
  float PlayerHealth() const override { return 100.f; }
  void AddEnemyKilled() override {}
  void WinLevel() override {}
  void AddObjectToDestroy(Node*) override {}
  void AddToGarbage(Node*) override {}
  void ShowWaveDone(int) override {}
};

void BM_EnemyHits(benchmark::State& state) {
  g_counting = false;
  Runtime rt;
  RegisterGameTypes(rt.Types());
  ContentLibrary content(rt, std::filesystem::path(CG_SOURCE_CONTENT_DIR));
  auto* gunship = content.GetAsset<EnemyData>("MiddleGunship");
  if (!gunship) {
    state.SkipWithError("the game's content has no MiddleGunship");
    return;
  }
  EnemyData tough = *gunship;
  tough.health = 1e9f;
  auto* host = rt.CreateNode("GameController")->AddComponent<BenchHost>();
  Node* root = rt.CreateNode("WorldRoot");
  host->root = root;
  Node* n = Instantiate(gunship->enemyPrefab.Get(), root);
  auto* unit = n->GetComponent<EnemyObject>();
  n->SetActive(false);
  unit->myData = &tough;
  n->SetActive(true);
  rt.RunFrames(3, 1.0 / 30.0);
  unit->SpawnDone();
  Node* plate = n->FindDescendant("PlateL0");
  const Collider* plateCollider = plate ? plate->GetComponent<Collider>() : nullptr;
  if (!plateCollider) {
    state.SkipWithError("the gunship has no PlateL0");
    return;
  }
  const glm::vec3 at = plate->Position();
  constexpr int kHitsPerFrame = 6;
  for (int i = 0; i < 200; ++i) {
    unit->GetDamage(1.f, at, (i & 1) ? plateCollider : nullptr);
    if (i % kHitsPerFrame == 0) rt.Frame(1.0 / 30.0);
  }

  int64_t hits = 0;
  g_allocations = 0;
  g_counting = true;
  for (auto _ : state) {
    for (int i = 0; i < kHitsPerFrame; ++i, ++hits) unit->GetDamage(1.f, at, (hits & 1) ? plateCollider : nullptr);
    rt.Frame(1.0 / 30.0);
  }
  g_counting = false;
  state.SetItemsProcessed(hits);
  state.counters["allocs_per_hit"] = hits > 0 ? static_cast<double>(g_allocations) / static_cast<double>(hits) : 0.0;
  if (!unit->alive) state.SkipWithError("the unit died; raise the health");
}
BENCHMARK(BM_EnemyHits);

}  // namespace

BENCHMARK_MAIN();
