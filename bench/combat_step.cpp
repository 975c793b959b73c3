// One combat step of the real game, headless: five enemy units on the route in front of the
// plane, the player holding the trigger of the fastest weapon of the catalogue with the aim on a
// unit, and enemy bullets topping the live projectiles up to forty. Each iteration is one frame of
// 0.02 s, which holds exactly one fixed step, so the benchmark's time per iteration is the time per
// step. Also reported: heap allocations per step after a warm-up, and the live projectiles.
//
// The wave director is parked for the measurement, so the route holds exactly the bench's units
// and nothing arrives or leaves; the units' health is large enough that none dies.
#include "AllocationCounter.h"

#include "../tests/support/GameRun.h"
#include "app/Seeding.h"
#include "combat/NormalBullets.h"
#include "combat/ShootingSystem.h"
#include "combat/WeaponData.h"
#include "enemies/EnemyData.h"
#include "enemies/EnemyObject.h"
#include "flow/GameController.h"
#include "level/AILevelController.h"
#include "platform/content/Instantiate.h"
#include "platform/core/MathUtil.h"
#include "platform/pool/ObjectPool.h"
#include "platform/physics/Collider.h"
#include "platform/physics/RigidBody.h"
#include "platform/render/Camera.h"
#include "platform/render/Renderer.h"
#include "platform/ui/CanvasScaler.h"
#include "platform/ui/Button.h"
#include "progression/DataManager.h"
#include "progression/PlayerDataSave.h"
#include "ui/UIController.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <vector>

namespace {

using namespace cg;

constexpr int kUnits = 5;
constexpr int kLiveProjectiles = 40;

struct CombatBench {
  test::GameRun run;
  std::unique_ptr<EnemyData> sturdy;
  std::vector<Node*> units;
  std::vector<Node*> projectileTemplates;
  Node* tracer = nullptr;
  Node* fuselage = nullptr;
  glm::vec2 finger{0.f};

  // Holds the units still (their own motion rebuilds their compound bodies every step) and takes
  // the HUD canvas away, so that what is left of a step is the combat code's own work.
  void Isolate() {
    for (Node* unit : units) {
      std::vector<Component*> all;
      unit->GetComponentsInChildren(all, true);
      for (Component* c : all)
        if (!dynamic_cast<Collider*>(c) && !dynamic_cast<RigidBody*>(c) && !dynamic_cast<EnemyObject*>(c) &&
            !dynamic_cast<Renderer*>(c))
          c->SetEnabled(false);
    }
    if (UIController* ui = UIController::instance.Get())
      if (ui->canvasScaler) ui->canvasScaler->GetNode().SetActive(false);
    for (int i = 0; i < 100; ++i) Step();
  }

  bool Setup() {
    SeedAll(20261223);  // the same units (turret modules, loot boxes) in every run
    if (!run.Boot() || !UIController::instance || !UIController::instance->startLevelButton) return false;
    if (!run.Tap(UIController::instance->startLevelButton->GetNode().Name())) return false;
    if (!run.RunUntil([&] { return run.Visible("SkipText"); }, 5.0) || !run.Tap("SkipText")) return false;
    GameController* gc = GameController::instance.Get();
    AILevelController::instance = nullptr;  // parked: see the top of the file
    gc->health = 1e12f;
    gc->playerData().health = 1e12f;

    // The fastest weapon of the catalogue becomes the current one.
    WeaponData* fastest = nullptr;
    for (const auto& w : DataManager::I()->AllWeapons)
      if (!fastest || w->shootTime < fastest->shootTime) fastest = w.Get();
    gc->playerData().SetCurrentWeapon(fastest);
    gc->SelectRequiredTurret();
    ShootingSystem::instance->Reload(true);
    for (const auto& w : DataManager::I()->AllWeapons) projectileTemplates.push_back(w->bulletPrefab.Get());

    sturdy = std::make_unique<EnemyData>();
    sturdy->SetName("BenchUnit");
    sturdy->health = 1e12f;
    Node* scout = run.content->GetTemplate("LightScout");
    if (!scout) {
      std::fprintf(stderr, "combat_step: no LightScout template\n");
      return false;
    }
    for (int i = 0; i < kUnits; ++i) {
      Node* n = InstantiateDetached(scout);
      n->GetComponent<EnemyObject>()->myData = sturdy.get();
      n->SetParent(gc->worldRoot.Get(), false);
      n->SetPosition({-8.f + 4.f * static_cast<float>(i), 2.f, 24.f});
      n->SetActive(true);
      units.push_back(n);
    }
    tracer = run.content->GetTemplate("EnemyTracer");
    fuselage = gc->player->FindDescendant("Fuselage");
    if (!tracer || !fuselage) return false;

    // Press and drag until the aim rests on the middle unit, then hold.
    const Screen& screen = UiSystem::Of(run.rt).GetScreen();
    const glm::vec2 size(static_cast<float>(screen.Width()), static_cast<float>(screen.Height()));
    finger = size * glm::vec2(0.5f, 0.45f);
    run.input->Press(finger);
    run.Frames(2);
    float gap = 0.f;
    for (int f = 0; f < 600 && !ShootingSystem::instance->lastAttackWasHit; ++f) {
      const Camera* cam = gc->cam.Get();
      const glm::vec3 e = cam->WorldToViewportPoint(units[2]->Position());
      const glm::vec3 a = cam->WorldToViewportPoint(ShootingSystem::instance->target->Position());
      glm::vec2 move = (glm::vec2(e) - glm::vec2(a)) * size * 0.35f;
      gap = glm::length(move) / 0.35f;
      if (glm::length(move) > 40.f) move *= 40.f / glm::length(move);
      finger += move;
      run.input->MoveTo(finger);
      Step();
    }
    for (int i = 0; i < 250; ++i) Step();  // warm-up: every pool reaches its working size
    if (!ShootingSystem::instance->lastAttackWasHit) std::fprintf(stderr, "combat_step: the aim never rested on a unit (%.0f px off)\n", gap);
    return ShootingSystem::instance->lastAttackWasHit;
  }

  int LiveProjectiles() {
    ObjectPool& pool = run.rt.Pool();
    size_t live = pool.InstanceCount(tracer) - pool.WaitingCount(tracer);
    for (const Node* t : projectileTemplates) live += pool.InstanceCount(t) - pool.WaitingCount(t);
    return static_cast<int>(live);
  }

  // Enemy bullets from the units at the plane, until forty projectiles fly.
  void TopUp() {
    GameController* gc = GameController::instance.Get();
    for (int live = LiveProjectiles(), i = 0; live < kLiveProjectiles; ++live, ++i) {
      const glm::vec3 from = units[static_cast<size_t>(i % kUnits)]->Position();
      Node* b = run.rt.Pool().Spawn(tracer, from, LookRotation(fuselage->Position() - from), gc->worldRoot.Get());
      if (!b) return;
      b->GetComponent<NormalBullets>()->damage = 1.f;
    }
  }

  void Step() {
    TopUp();
    run.rt.Frame(test::kGameFrame);
  }
};

void Measure(benchmark::State& state, bool isolated) {
  bench::g_countAllocations = false;  // only the measured steps count
  CombatBench bench;
  if (!bench.Setup()) {
    state.SkipWithError("the combat scene could not be set up");
    return;
  }
  if (isolated) bench.Isolate();
  bench::g_countAllocations = true;
  const size_t allocationsBefore = bench::AllocationCount();
  int64_t steps = 0;
  int64_t live = 0;
  for (auto _ : state) {
    bench.Step();
    live += bench.LiveProjectiles();
    ++steps;
  }
  const size_t allocations = bench::AllocationCount() - allocationsBefore;
  bench::g_countAllocations = false;
  state.counters["allocs/step"] = static_cast<double>(allocations) / static_cast<double>(steps);
  state.counters["live projectiles"] = static_cast<double>(live) / static_cast<double>(steps);
}
// The whole game's step: HUD, enemy units in motion, projectiles, physics.
void BM_CombatStep(benchmark::State& state) { Measure(state, false); }
// The same with the units held still and no HUD canvas: the combat code, the pools and the queries.
void BM_CombatStepIsolated(benchmark::State& state) { Measure(state, true); }
BENCHMARK(BM_CombatStep)->Unit(benchmark::kMicrosecond)->Iterations(3000);
BENCHMARK(BM_CombatStepIsolated)->Unit(benchmark::kMicrosecond)->Iterations(3000);

}  // namespace

BENCHMARK_MAIN();
