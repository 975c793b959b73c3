// The real game, headless: a scripted finger presses, drags the aim onto an enemy and holds, and
// the shooting system's projectiles alone kill the unit and move the level on; the enemies'
// bullets take the player's health down to the lose screen.
#include "app/Seeding.h"
#include "combat/EnemyBullet.h"
#include "combat/GameWeaponSelection.h"
#include "combat/ShootingSystem.h"
#include "combat/WeaponData.h"
#include "enemies/EnemyObject.h"
#include "flow/GameController.h"
#include "level/AILevelController.h"
#include "platform/core/MathUtil.h"
#include "platform/pool/ObjectPool.h"
#include "platform/render/Camera.h"
#include "platform/ui/Button.h"
#include "platform/ui/UiSystem.h"
#include "progression/DataManager.h"
#include "progression/PlayerDataSave.h"
#include "support/GameRun.h"
#include "ui/UIController.h"

#include <gtest/gtest.h>

#include <optional>

namespace cg {
namespace {

glm::vec2 ScreenSize(test::GameRun& run) {
  const Screen& s = UiSystem::Of(run.rt).GetScreen();
  return {static_cast<float>(s.Width()), static_cast<float>(s.Height())};
}

std::optional<glm::vec2> OnScreen(test::GameRun& run, const glm::vec3& world) {
  const GameController* gc = GameController::instance.Get();
  const Camera* cam = gc ? gc->cam.Get() : nullptr;
  if (!cam) return std::nullopt;
  const glm::vec3 v = cam->WorldToViewportPoint(world);
  if (v.z <= 0.f || v.x < 0.f || v.y < 0.f || v.x > 1.f || v.y > 1.f) return std::nullopt;
  return glm::vec2(v.x, v.y) * ScreenSize(run);
}

// From the main menu into play: the start button, then past the booster offer.
void StartPlaying(test::GameRun& run) {
  ASSERT_TRUE(run.Tap(UIController::instance->startLevelButton->GetNode().Name()));
  ASSERT_TRUE(run.RunUntil([&] { return run.Visible("SkipText"); }, 5.0)) << "the booster offer opens";
  ASSERT_TRUE(run.Tap("SkipText"));
  ASSERT_TRUE(run.RunUntil([] { return GameController::instance->isBoosterSelected; }, 2.0));
}

EnemyObject* FirstEnemyOnScreen(test::GameRun& run) {
  for (const Handle<EnemyObject>& h : AILevelController::instance->spawnedEnemies) {
    EnemyObject* e = h.Get();
    if (e && e->alive && e->HasArrived() && e->GetNode().ActiveInHierarchy() && OnScreen(run, e->GetNode().Position()))
      return e;
  }
  return nullptr;
}

TEST(CombatRun, ADragAndHoldKillsAnEnemyThroughProjectilesAndTheWaveAdvances) {
  test::GameRun run;
  ASSERT_TRUE(run.Boot());
  StartPlaying(run);
  ASSERT_TRUE(run.RunUntil([&] { return FirstEnemyOnScreen(run) != nullptr; }, 15.0)) << "an enemy arrives";
  Handle<EnemyObject> target(FirstEnemyOnScreen(run));
  const int waveBefore = AILevelController::instance->currentWaveIndex;
  const int killedBefore = GameController::instance->enemiesKilled;
  const float hpBefore = target->hp;

  // Press somewhere no control covers, then keep dragging the finger so that the aim (the world
  // target's screen point) closes on the enemy, and hold.
  glm::vec2 finger = ScreenSize(run) * glm::vec2(0.5f, 0.45f);
  ASSERT_EQ(UiSystem::Of(run.rt).HitTest(finger), nullptr);
  run.input->Press(finger);
  run.Frames(2);
  ShootingSystem* shooting = ShootingSystem::instance.Get();
  bool died = false;
  for (int frame = 0; frame < 50 * 30 && !died; ++frame) {
    EnemyObject* e = target.Get();
    died = !e || !e->alive;
    if (died) break;
    const auto enemy = OnScreen(run, e->GetNode().Position());
    const auto aim = OnScreen(run, shooting->target->Position());
    if (enemy && aim && frame % 2 == 0) {
      glm::vec2 move = (*enemy - *aim) * 0.35f;
      if (glm::length(move) > 40.f) move *= 40.f / glm::length(move);
      finger += move;
      run.input->MoveTo(finger);
    }
    run.Frames(1);
  }
  ASSERT_TRUE(died) << "the enemy died of the gunner's projectiles (hp " << (target ? target->hp : 0.f) << " of "
                    << hpBefore << ")";
  EXPECT_GT(GameController::instance->enemiesKilled, killedBefore);
  // Keep firing at whatever comes until the wave is done.
  run.input->Release();
  const bool advanced = run.RunUntil(
      [&] {
        if (AILevelController::instance->currentWaveIndex > waveBefore || !GameController::instance->inGame) return true;
        EnemyObject* e = FirstEnemyOnScreen(run);
        if (!e) return false;
        const auto enemy = OnScreen(run, e->GetNode().Position());
        const auto aim = OnScreen(run, shooting->target->Position());
        if (!run.input->IsPressed() && run.input->Idle()) run.input->Press(finger);
        if (enemy && aim && run.input->Idle()) {
          glm::vec2 move = (*enemy - *aim) * 0.35f;
          if (glm::length(move) > 40.f) move *= 40.f / glm::length(move);
          finger = glm::clamp(finger + move, glm::vec2(10.f), ScreenSize(run) - 10.f);
          run.input->MoveTo(finger);
        }
        return false;
      },
      60.0);
  EXPECT_TRUE(advanced) << "the wave was marked done";
  // Either the next wave is being fought, or that was the last one and the level is won.
  const GameController* gc = GameController::instance.Get();
  EXPECT_TRUE(AILevelController::instance->currentWaveIndex > waveBefore || (gc->matchOver && gc->health > 0.f));
}

// One step of a finger that keeps the aim on an enemy: closes a part of the gap between the world
// target's screen point and the enemy's.
void Steer(test::GameRun& run, const EnemyObject& enemy, glm::vec2& finger) {
  const auto e = OnScreen(run, enemy.GetNode().Position());
  const auto a = OnScreen(run, ShootingSystem::instance->target->Position());
  if (!e || !a || !run.input->Idle()) return;
  glm::vec2 move = (*e - *a) * 0.35f;
  if (glm::length(move) > 40.f) move *= 40.f / glm::length(move);
  finger = glm::clamp(finger + move, glm::vec2(10.f), ScreenSize(run) - 10.f);
  run.input->MoveTo(finger);
}

// Every weapon of the catalogue, held on an arrived enemy for a few seconds, hurts it: each
// weapon's projectile template, turret and firing mode work together in the real content.
TEST(CombatRun, EveryCatalogueWeaponHurtsAnEnemy) {
  SeedAll(4242);  // the same arrivals and manoeuvres in every run: slow shells can miss a weaving unit
  test::GameRun run;
  ASSERT_TRUE(run.Boot());
  StartPlaying(run);
  GameController* gc = GameController::instance.Get();
  gc->health = gc->playerData().health = 1e9f;  // the enemies' fire must not end the test
  glm::vec2 finger = ScreenSize(run) * glm::vec2(0.5f, 0.45f);
  for (const auto& w : DataManager::I()->AllWeapons) {
    SCOPED_TRACE(w->IdName);
    // The last weapon's projectiles have flown out (a life of 2 s) before this one is judged.
    if (run.input->IsPressed()) run.input->Release();
    run.Run(2.2);
    ASSERT_TRUE(run.RunUntil([&] { return FirstEnemyOnScreen(run) != nullptr; }, 20.0)) << "an enemy to shoot at";
    Handle<EnemyObject> enemy(FirstEnemyOnScreen(run));
    gc->playerData().SetCurrentWeapon(w.Get());
    gc->SelectRequiredTurret();
    ShootingSystem::instance->Reload(true);
    // A slow rocket may meet another unit on its way: any unit on the route counts.
    std::vector<std::pair<Handle<EnemyObject>, float>> before;
    for (const Handle<EnemyObject>& h : AILevelController::instance->spawnedEnemies)
      if (EnemyObject* e = h.Get(); e && e->alive) before.emplace_back(h, e->hp);
    auto anyHurt = [&] {
      for (const auto& [h, hp] : before) {
        const EnemyObject* e = h.Get();
        if (!e || !e->alive || e->hp < hp) return true;
      }
      return false;
    };
    if (!run.input->IsPressed()) run.input->Press(finger);
    bool hurt = false;
    for (int frame = 0; frame < 50 * 20 && !hurt; ++frame) {
      hurt = anyHurt();
      if (EnemyObject* e = enemy.Get(); !hurt && e && e->alive) Steer(run, *e, finger);
      run.Frames(1);
    }
    EXPECT_TRUE(hurt) << "within 20 s of holding the trigger";
  }
}

TEST(CombatRun, EnemyBulletsLowerThePlayersHealthUntilTheLoseScreen) {
  test::GameRun run;
  ASSERT_TRUE(run.Boot());
  StartPlaying(run);
  GameController* gc = GameController::instance.Get();
  const float full = gc->health;
  ASSERT_GT(full, 0.f);
  // An enemy gun's bullet, fired from in front of the plane at its fuselage.
  Node* tracer = run.content->GetTemplate("EnemyTracer");
  ASSERT_NE(tracer, nullptr);
  Node* fuselage = gc->player->FindDescendant("Fuselage");
  ASSERT_NE(fuselage, nullptr);
  float last = full;
  int shots = 0;
  while (gc->health > 0.f && shots < 200) {
    const glm::vec3 aim = fuselage->Position();
    const glm::vec3 from = aim + glm::vec3(0.f, 2.f, 20.f);
    Node* b = run.rt.Pool().Spawn(tracer, from, LookRotation(aim - from), gc->worldRoot.Get());
    ASSERT_NE(b, nullptr);
    b->GetComponent<EnemyBullet>()->damage = full / 7.f;
    ++shots;
    run.Run(0.6);
    EXPECT_LT(gc->health, last) << "shot " << shots << " struck the plane";
    last = gc->health;
  }
  EXPECT_LE(gc->health, 0.f);
  EXPECT_EQ(shots, 7);
  EXPECT_GT(run.rt.Pool().InstanceCount(run.content->GetTemplate("PlayerHitSpark")), 0u)
      << "the hits sparked on the plane's hull";
  EXPECT_TRUE(gc->matchOver);
  EXPECT_TRUE(run.RunUntil([&] { return UIController::instance->levelFailScreen->ActiveInHierarchy(); }, 5.0))
      << "the lose screen opens";
}

TEST(CombatRun, EveryCatalogueWeaponHasItsTurretOnThePlane) {
  test::GameRun run;
  ASSERT_TRUE(run.Boot());
  const DataManager* data = DataManager::I();
  ASSERT_TRUE(data);
  ASSERT_GE(data->AllWeapons.size(), 8u);
  EXPECT_EQ(data->AllWeapons[0]->IdName, "minigun") << "the base weapon leads the catalogue";
  GameController* gc = GameController::instance.Get();
  for (const auto& w : data->AllWeapons) {
    SCOPED_TRACE(w->IdName);
    EXPECT_TRUE(w->bulletPrefab) << "a projectile";
    EXPECT_TRUE(w->visualSprite) << "an icon";
    EXPECT_FALSE(w->soundName.empty());
    EXPECT_TRUE(w->price > 0 || w->numberOfAdsToGet > 0 || w == data->AllWeapons[0]);
    gc->playerData().SetCurrentWeapon(w.Get());
    gc->SelectRequiredTurret();
    ASSERT_TRUE(ShootingSystem::instance->currentTurret) << "a turret named like the model";
    EXPECT_TRUE(ShootingSystem::instance->currentTurret->turret->ActiveInHierarchy());
    EXPECT_TRUE(ShootingSystem::instance->currentTurret->shootSpawn);
  }
}

}  // namespace
}  // namespace cg
