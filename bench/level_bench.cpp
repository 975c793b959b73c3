// The level spine's own cost per fixed step: the wave director's tick with the route full (five
// one-slot units from the game's content, each with its arrival controller and its hit colliders
// moving with the world root), the world root's smooth mover with its snap-back, and the physics
// step that carries the colliders; no player fire, no enemy fire.
//   BM_LevelSpine: frames of 1/30 s as the game runs them; reports fixed steps per second and the
//   heap allocations per step once the route is full and every unit has arrived (goal: none).
// Every operator new of the program is counted by the replacement below (Bullet's memory goes
// through it too). The replacement pairs malloc with free on purpose.

#include "enemies/EnemyData.h"
#include "level/AILevelController.h"
#include "level/LevelData.h"
#include "level/LevelHost.h"
#include "level/LevelTypes.h"
#include "level/WaveData.h"
#include "level/WorldInfo.h"
#include "level/ZMovementPusherUpdate.h"
#include "AllocationCounter.h"
#include "platform/content/ContentLibrary.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/render/RenderTypes.h"
#include "platform/scene/Runtime.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <new>

namespace {
// The benchmark's names for the shared counter.
bool& g_counting = cg::bench::g_countAllocations;
size_t& g_allocations = cg::bench::g_allocationCount;

}  // namespace


namespace {

using namespace cg;

constexpr double kFrame = 1.0 / 30.0;
constexpr int kWarmUpFrames = 150;  // every unit on the route and arrived (arrivals last < 2 s)
constexpr int kRoute = 5;           // the route's capacity in one-slot units

// The game controller's part of the spine: the combat tick calls the director every step.
class SpineHost final : public Component, public LevelHost {
 public:
  using Component::Component;
  ~SpineHost() override { Withdraw(this); }
  LevelData* level = nullptr;
  Handle<Node> root;
  int kills = 0;
  void Awake() override { Publish(this); }
  void FixedUpdate() override {
    if (AILevelController* d = AILevelController::instance) d->AILogic();
    // The snap-back that keeps the world near the origin (nothing thrown off is in view here).
    if (Node* r = root.Get(); r && r->Position().x > 55.f) r->GetComponent<ZMovementPusherUpdate>()->SetPosition({});
  }
  LevelData* CurrentLevel() const override { return level; }
  Node* WorldRoot() const override { return root.Get(); }
  float PlayerHealth() const override { return 100.f; }
  void AddEnemyKilled() override { ++kills; }
  void WinLevel() override {}
  void AddObjectToDestroy(Node*) override {}
  void AddToGarbage(Node*) override {}
  void ShowWaveDone(int) override {}
};

void BM_LevelSpine(benchmark::State& state) {
  WaveData wave;
  LevelData level;
  Runtime rt;
  RegisterLevelTypes(rt.Types());
  RegisterRenderTypes(rt.Types());
  RegisterPhysicsTypes(rt.Types());
  ContentLibrary content(rt, std::filesystem::path(CG_SOURCE_CONTENT_DIR));
  auto* light = content.GetAsset<EnemyData>("LightFighter");
  auto* world = content.GetAsset<WorldInfo>("Skyway");
  if (!light || !world) {
    state.SkipWithError("the game's content has no LightFighter or Skyway");
    return;
  }
  for (int i = 0; i < kRoute + 1; ++i) wave.enemiesOnWave.emplace_back(light);
  level.IsBonusLevel = true;  // a fixed wave, so the route fills the same way every run
  level.BonusLevelWaveData = &wave;
  level.currentWorld = world;
  level.fixedRoadsPositions2.resize(kRoute);
  level.maxEnemiesPerTime = kRoute;

  auto* host = rt.CreateNode("GameController")->AddComponent<SpineHost>();
  host->level = &level;
  Node* root = rt.CreateNode("WorldRoot");
  root->AddComponent<ZMovementPusherUpdate>()->Multiplier = -1.f;
  host->root = root;
  auto* director = rt.CreateNode("Director")->AddComponent<AILevelController>();
  director->spawnAnimation = {"Spawn_FromAbove", "Spawn_FromBehind"};
  director->StartAILogic();
  rt.RunFrames(kWarmUpFrames, kFrame);
  int onRoute = 0;
  for (const auto& s : director->spawnedEnemies) onRoute += s ? 1 : 0;
  if (onRoute != kRoute) {
    state.SkipWithError("the route did not fill");
    return;
  }

  const uint64_t stepsBefore = rt.GetTime().FixedStepCount();
  g_allocations = 0;
  g_counting = true;
  for (auto _ : state) rt.Frame(kFrame);
  g_counting = false;
  const auto steps = static_cast<double>(rt.GetTime().FixedStepCount() - stepsBefore);
  state.SetItemsProcessed(static_cast<int64_t>(steps));
  state.counters["fixed_steps_per_second"] = benchmark::Counter(steps, benchmark::Counter::kIsRate);
  state.counters["allocs_per_step"] = steps > 0 ? static_cast<double>(g_allocations) / steps : 0.0;
  state.counters["enemies_on_route"] = onRoute;
  host->level = nullptr;
}
BENCHMARK(BM_LevelSpine)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
