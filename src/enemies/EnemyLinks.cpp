/*
 * Forwards requests of the enemy code to the controllers that own the matter. The controllers are
 * looked up again at each call and not kept, so a level change leaves no stale pointer here. When
 * one is missing, commands do nothing and queries return a neutral value that the callers can use
 * without a test of their own.
 */
#include "enemies/EnemyLinks.h"

#include "audio/SoundDatabase.h"
#include "combat/EnemyBullet.h"
#include "combat/ShootingSystem.h"
#include "combat/WeaponData.h"
#include "flow/GameController.h"
#include "flow/GarbageManager.h"
#include "flow/PlayerSupportController.h"
#include "level/LevelHost.h"
#include "level/ZMovementPusherUpdate.h"
#include "progression/PlayerDataSave.h"
#include "progression/PreferencesManager.h"
#include "progression/SaveManager.h"
#include "progression/StockData.h"
#include "platform/render/ParticleSystem.h"
#include "platform/scene/Runtime.h"
#include "platform/services/DeviceServices.h"
#include "ui/UIController.h"

namespace cg::enemy_links {

namespace {

// The record every part of the game reads: the save manager's, else the cache's.
PlayerDataSave& Record() {
  // While a save manager exists, its record is used, so that a change made there is seen by the
  // next hit.
  if (SaveManager* save = SaveManager::instance.Get()) return save->GetPlayerDataSave();
  return StockData::I().Get<PlayerDataSave>(kPlayerDataSaveKey);
}

}  // namespace

// EnemyObject::GetDamage passes the damage of the hit itself as fallback, so without a weapon a
// vulnerable part is hurt like the others.
float VulnerableWeaponDamage(float fallback) {
  const WeaponData* weapon = Record().CurrentWeapon();
  return weapon ? weapon->vulnurableWeaponDamage : fallback;
}

float PlayerDamageMultiplier() { return Record().damageMultiplier; }

void SpawnDamageText(const glm::vec3& worldPosition, float damage) {
  if (UIController* ui = UIController::instance.Get()) ui->SpawnDamageText(worldPosition, damage);
}

void ControlEnemyHealthBar() {
  if (UIController* ui = UIController::instance.Get()) ui->ControlEnemyHealthBar();
}

bool SoundOn() { return PreferencesManager::SoundOn(); }
bool VibroOn() { return PreferencesManager::VibroOn(); }

// Does not ask for the sound switch; the caller does that through SoundOn first, as
// EnemyObject::Die does.
void PlayDestructionSound() {
  if (SoundDatabase* sounds = SoundDatabase::Instance()) sounds->PlayRandomDestructionSound(0);
}

void HeavyHaptic(Runtime& runtime) {
  if (auto& haptics = runtime.Services().haptics) haptics->HeavyImpact();
}

void WatchDeath(Node* node) {
  if (PlayerSupportController* camera = PlayerSupportController::instance.Get()) camera->WatchDeath(node);
}

// Without a camera controller the answer is false. The routines of EnemyObject wait for as long as
// this is true, so the false lets them go on to hide the wreck.
bool IsDeathCam() {
  const PlayerSupportController* camera = PlayerSupportController::instance.Get();
  return camera && camera->isDeathCam;
}

void DelayWorldScroll(float seconds) { GameController::DelayWorldScroll(seconds); }

void AddObjectToDestroy(Node* node) {
  if (LevelHost* host = LevelHost::Current()) host->AddObjectToDestroy(node);
}

// Unlike AddObjectToDestroy, this still registers the node when there is no level host, by going
// to the garbage manager directly.
void AddToGarbage(Node* node) {
  if (LevelHost* host = LevelHost::Current()) host->AddToGarbage(node);
  else GarbageManager::Add(node);
}

Node* WorldRoot() {
  LevelHost* host = LevelHost::Current();
  return host ? host->WorldRoot() : nullptr;
}

Node* BloodTemplate() {
  const ShootingSystem* shooting = ShootingSystem::instance.Get();
  return shooting ? shooting->bloodParticles.Get() : nullptr;
}

// Returns the node that carries the particle system, because the pool spawns nodes and not
// components.
Node* ShellTemplate() {
  const ShootingSystem* shooting = ShootingSystem::instance.Get();
  const ParticleSystem* shell = shooting ? shooting->shellSystem.Get() : nullptr;
  return shell ? &shell->GetNode() : nullptr;
}

// The zero vector lets FireFrom add the result to a position without a test.
glm::vec3 PlayerDeltaMovement() {
  const PlayerSupportController* camera = PlayerSupportController::instance.Get();
  const ZMovementPusherUpdate* mover = camera ? camera->playerMover.Get() : nullptr;
  return mover ? mover->GetDeltaMovement() : glm::vec3(0.f);
}

// A null bullet counts as one without an EnemyBullet, so the result of a failed spawn may be
// passed in.
bool SetBulletDamage(Node* bullet, float damage) {
  auto* b = bullet ? bullet->GetComponent<EnemyBullet>() : nullptr;
  if (!b) return false;
  b->damage = damage;
  return true;
}

}  // namespace cg::enemy_links
