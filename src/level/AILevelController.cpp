#include "level/AILevelController.h"

#include "common/CollectionExtension.h"
#include "enemies/EnemyData.h"
#include "level/LevelData.h"
#include "level/LevelHost.h"
#include "level/PlaneStartPositioner.h"
#include "platform/anim/AnimationController.h"
#include "platform/content/Instantiate.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/physics/MeshCollider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/RigidBody.h"
#include "platform/scene/Node.h"
#include "platform/scene/Runtime.h"
#include "platform/tween/TweenEngine.h"
#include "presentation/ColorPicker.h"

#include <cmath>
#include <string_view>

namespace cg {

AILevelController* AILevelController::instance = nullptr;

namespace {

// How long after the director starts the first level's enemies are made (real time): the scene
// settles first.
constexpr double kPreloadDelay = 0.5;
// Thrown parts are deactivated this long after a bullet kill (game time).
constexpr float kAutoDisableDelay = 4.f;
// The ragdoll of a thrown gunner is pushed this long after it was switched on (real time).
constexpr double kRagdollDelay = 0.05;
constexpr float kRagdollMass = 0.5f;
// Density of a part gliding off, and the glide: 0.5 units along +x over 0.7 s for a part thrown at
// the start of a break-up, less for later ones.
constexpr float kGlideDensity = 5.f;
constexpr float kGlideDistance = 0.5f;
constexpr float kGlideDuration = 0.7f;
constexpr float kAngularDragScale = 0.1f;
constexpr float kTorqueScale = 2.f;
constexpr float kAllWavesDoneHealth = 1000000.f;

}  // namespace

AILevelController::~AILevelController() {
  if (instance == this) instance = nullptr;
}

void AILevelController::Awake() { instance = this; }

void AILevelController::Start() {
  GetRuntime().Tweens().DelayedCall(
      static_cast<float>(kPreloadDelay),
      [self = Handle<AILevelController>(this)] {
        // A level started before the delay has preloaded already.
        if (AILevelController* d = self.Get(); d && !d->_preloadedFor) d->PreloadPlanes();
      },
      true, Handle<Object>(this));
}

// ---- waves ------------------------------------------------------------------------------------------------

void AILevelController::RefreshReducedWave() {
  const WaveData* source =
      currentWaveIndex >= 0 && currentWaveIndex < TotalWavesOnLevel() ? wavesOnLevel[currentWaveIndex] : nullptr;
  if (_reducedFor == currentWaveIndex && _reducedFrom == source) return;
  _reducedFor = currentWaveIndex;
  _reducedFrom = source;
  auto& list = _reducedWave.enemiesOnWave;
  list.clear();
  if (!source) return;
  for (const auto& entry : source->enemiesOnWave) {
    if (entry && IsHeavyPlaneName(entry->Name())) list.clear();
    list.push_back(entry);
  }
}

const WaveData& AILevelController::GetWave() {
  RefreshReducedWave();
  return _reducedWave;
}

float AILevelController::GetWaveMaxHealth() {
  if (currentWaveIndex >= TotalWavesOnLevel()) return kAllWavesDoneHealth;
  float sum = 0.f;
  for (const auto& entry : GetWave().enemiesOnWave)
    if (entry) sum += entry->health;
  return sum;
}

bool AILevelController::AllRoadsFree() const {
  for (const auto& road : roads)
    if (!road.IsFree) return false;
  return true;
}

void AILevelController::EndWave() {
  if (LevelHost* host = LevelHost::Current()) host->ShowWaveDone(currentWaveIndex);
  ++currentWaveIndex;
  waveEnemyIndex = 0;
  if (currentWaveIndex >= TotalWavesOnLevel()) {
    if (LevelHost* host = LevelHost::Current()) host->WinLevel();
  }
}

// ---- the level ---------------------------------------------------------------------------------------------

void AILevelController::PreloadPlanes() {
  LevelHost* host = LevelHost::Current();
  LevelData* level = host ? host->CurrentLevel() : nullptr;
  if (!level) {
    Log::Warning("wave director: no current level to preload; the game controller picks one before its first frame");
    return;
  }
  wavesOnLevel = level->WavesOnLevel();
  _reducedFor = -1;
  spawnedPlanes.clear();
  spawnedPlanes.resize(wavesOnLevel.size());
  ColorPicker* picker = colorPicker.Get();
  size_t colliders = 0;
  for (size_t w = 0; w < wavesOnLevel.size(); ++w) {
    const WaveData* wave = wavesOnLevel[w];
    if (!wave) continue;
    auto& planes = spawnedPlanes[w];
    planes.reserve(wave->enemiesOnWave.size());
    for (const auto& entry : wave->enemiesOnWave) {
      const EnemyData* data = entry.Get();
      Node* enemy = data && data->enemyPrefab ? Instantiate(data->enemyPrefab.Get(), nullptr) : nullptr;
      if (!enemy) {
        Log::Errorf("level '{}': enemy type '{}' has no template to create its unit from", level->Name(),
                    data ? data->Name() : std::string("(none)"));
        planes.emplace_back();
        continue;
      }
      if (!data->isBonusPlane && picker) {
        if (auto* unit = enemy->GetComponent<EnemyObject>()) unit->SetColorMaterial(picker->GetRandomColorMaterial());
      }
      enemy->SetActive(false);
      host->AddToGarbage(enemy);
      planes.emplace_back(enemy);
      PrepareThrownBodies(*enemy);
      _colliders.clear();
      enemy->GetComponentsInChildren(_colliders, true);
      colliders += _colliders.size();
    }
  }
  // Every unit of the level, and each of its parts as a body of its own once thrown off: the
  // physics world makes room now rather than in the middle of the fight.
  PhysicsWorld::Of(GetRuntime()).Reserve(colliders, colliders);
  _preloadedFor = level;
}

void AILevelController::PrepareThrownBodies(Node& enemy) {
  EnemyObject* unit = enemy.GetComponent<EnemyObject>();
  if (!unit) return;
  const auto prepare = [](Node* piece) {
    if (!piece || piece->GetComponent<RigidBody>()) return;
    piece->AddComponent<RigidBody>()->SetEnabled(false);
  };
  // Figures are not thrown (a gunner's ragdoll has bodies of its own); every other part may be.
  for (const auto& part : unit->myDestruct)
    if (!part.IsHuman()) prepare(part.obj.Get());
  for (const auto& piece : unit->otherDetachableObjects) prepare(piece.Get());
}

void AILevelController::StartAILogic() {
  LevelHost* host = LevelHost::Current();
  LevelData* level = host ? host->CurrentLevel() : nullptr;
  roads.clear();
  spawnedEnemies.clear();
  currentWaveIndex = 0;
  waveEnemyIndex = 0;
  _reducedFor = -1;
  if (!level) {
    Log::Error("wave director: StartAILogic without a current level; nothing will spawn");
    wavesOnLevel.clear();
    roadsCount = 0;
    return;
  }
  if (_preloadedFor != level) PreloadPlanes();
  roads.resize(level->fixedRoadsPositions2.size());
  roadsCount = static_cast<int>(roads.size());
  spawnedEnemies.resize(static_cast<size_t>(std::max(level->maxEnemiesPerTime, 0)));
  wavesOnLevel = level->WavesOnLevel();
}

void AILevelController::AILogic() {
  if (!SpawnController()) return;
  LevelHost* host = LevelHost::Current();
  if (!host || host->PlayerHealth() < 0.f) return;
  for (const auto& slot : spawnedEnemies) {
    if (EnemyObject* e = slot.Get(); e && e->alive) e->Shoot();
  }
}

bool AILevelController::SpawnController() {
  if (currentWaveIndex >= TotalWavesOnLevel()) return false;
  const auto& wave = GetWave().enemiesOnWave;
  const int length = static_cast<int>(wave.size());
  if (waveEnemyIndex >= length) {
    // A wave ends with the kill that frees its last road. One with nothing (more) to bring in and
    // nobody on the route would wait for a kill that never comes.
    if (!roads.empty() && AllRoadsFree()) EndWave();
    return true;
  }
  int freeRoad = -1;
  for (size_t i = 0; i < roads.size(); ++i) {
    if (roads[i].IsFree) {
      freeRoad = static_cast<int>(i);
      break;
    }
  }
  if (freeRoad < 0) return true;

  for (auto& slot : spawnedEnemies) {
    if (slot) continue;
    Node* object = nullptr;
    if (static_cast<size_t>(currentWaveIndex) < spawnedPlanes.size()) {
      const auto& planes = spawnedPlanes[static_cast<size_t>(currentWaveIndex)];
      if (static_cast<size_t>(waveEnemyIndex) < planes.size()) object = planes[static_cast<size_t>(waveEnemyIndex)].Get();
    }
    EnemyObject* enemy = object ? object->GetComponent<EnemyObject>() : nullptr;
    PlaneStartPositioner* positioner = object ? object->GetComponent<PlaneStartPositioner>() : nullptr;
    if (!enemy || !positioner) {
      // The entry cannot come in. While enemies are on the route the wave ends with their kills;
      // with the route empty nothing would ever end it, so the entry is given up.
      if (AllRoadsFree()) {
        Log::Warningf("wave director: enemy {} of wave {} is gone (or lacks an EnemyObject and a "
                      "PlaneStartPositioner); it is skipped",
                      waveEnemyIndex, currentWaveIndex);
        ++waveEnemyIndex;
      }
      return true;
    }
    int taken = positioner->TakesSlots;
    for (const auto& road : roads) {
      if (road.IsFree) continue;
      if (const PlaneStartPositioner* p = road.PlaneStartPositioner.Get()) taken += p->TakesSlots;
    }
    if (taken > PlaneStartPositioner::kRouteCapacity) return true;

    LevelHost* host = LevelHost::Current();
    if (Node* root = host ? host->WorldRoot() : nullptr) object->SetParent(root, false);
    positioner->SetPosition(freeRoad);
    enemy->myData = wave[static_cast<size_t>(waveEnemyIndex)].Get();
    enemy->target = playerTarget.Get();
    object->SetActive(true);
    slot = enemy;
    if (AnimationController* anim = enemy->Animator()) {
      anim->SetEnabled(true);
      if (!spawnAnimation.empty()) anim->Play(CollectionExtension::Random(spawnAnimation));
    }
    roads[static_cast<size_t>(freeRoad)].SetEnemy(enemy, positioner);
    ++waveEnemyIndex;
    return true;
  }
  return true;
}

void AILevelController::EnemyWasKilled(EnemyObject* enemy) {
  if (!enemy) return;
  for (const auto& slot : spawnedEnemies) {
    if (slot.Id() == enemy->Id()) {
      if (LevelHost* host = LevelHost::Current()) host->AddEnemyKilled();
      break;
    }
  }
  ClearRoad(enemy);
}

void AILevelController::ClearRoad(EnemyObject* enemy) {
  if (!enemy) return;
  bool freed = false;
  for (auto& road : roads) {
    if (!road.IsFree && road.ObjectOnMe.Id() == enemy->Id()) {
      road.FreeSpace();
      freed = true;
    }
  }
  for (auto& slot : spawnedEnemies) {
    if (slot.Id() == enemy->Id()) {
      slot.Reset();
      freed = true;
    }
  }
  // Only a kill that actually left the route can end a wave: a second report of the same death,
  // or one for a unit that never came in, must not skip the next wave.
  if (freed && AllRoadsFree() && currentWaveIndex < TotalWavesOnLevel()) EndWave();
}

void AILevelController::FullDelete() {
  for (const auto& slot : spawnedEnemies)
    if (EnemyObject* e = slot.Get()) GetRuntime().Destroy(&e->GetNode());
  spawnedEnemies.clear();
  _preloadedFor = nullptr;
  PreloadPlanes();
}

// ---- throwing parts off ----------------------------------------------------------------------------------

void AILevelController::BlowElement(EnemyObject::DestuctibleObject& obj, double startTime, bool autoDisable) {
  DetachObject2(obj, true, startTime);
  if (!autoDisable) return;
  Node* piece = obj.obj.Get();
  if (!piece) return;
  GetRuntime().Tweens().DelayedCall(
      kAutoDisableDelay,
      [piece = Handle<Node>(piece)] {
        if (Node* n = piece.Get()) n->SetActive(false);
      },
      false, Handle<Object>(piece));
}

void AILevelController::DetachObject2(EnemyObject::DestuctibleObject& obj, bool addToGarbage, double startTime) {
  Node* piece = obj.obj.Get();
  if (!piece || piece->IsDestroying()) return;
  for (const auto& mesh : obj.meshColliders)
    if (MeshCollider* m = mesh.Get()) m->SetEnabled(false);
  piece->SetParent(nullptr, true);
  LevelHost* host = LevelHost::Current();
  if (host) host->AddObjectToDestroy(piece);
  if (obj.IsHuman()) {
    // A gunner's ragdoll is pushed; a figure without one (a pilot) just drops off the unit.
    if (piece->GetComponentInChildren<RigidBody>()) StartRoutine(PushRagdoll(piece, obj.detachVector3));
  } else {
    ThrowRigidbody(obj.detachVector3, obj.minMaxTorque, piece, true, startTime);
  }
  if (addToGarbage && host) host->AddToGarbage(piece);
}

void AILevelController::DetachObject(const glm::vec3& detachVector, const glm::vec2& minMaxTorque, Node* object,
                                     bool /*smoke*/, bool addToGarbage) {
  if (!object || object->IsDestroying()) return;
  _meshes.clear();
  object->GetComponentsInChildren(_meshes, true);
  for (MeshCollider* m : _meshes)
    if (!m->IsConvex()) m->SetEnabled(false);
  object->SetParent(nullptr, true);
  LevelHost* host = LevelHost::Current();
  if (host) host->AddObjectToDestroy(object);
  ThrowRigidbody(detachVector, minMaxTorque, object, false, 0.0);
  if (addToGarbage && host) host->AddToGarbage(object);
}

void AILevelController::ThrowRigidbody(const glm::vec3& detachVector, const glm::vec2& minMaxTorque, Node* object,
                                       bool needMove, double startTime) {
  if (!object || object->IsDestroying()) return;
  RigidBody* body = object->GetComponent<RigidBody>();
  if (!body) {
    body = object->AddComponent<RigidBody>();
  } else if (!body->Enabled()) {
    body->SetEnabled(true);  // made switched off with its unit (PrepareThrownBodies)
  } else if (body->IsKinematic()) {
    // A unit rides the world root on a kinematic body; thrown, it falls like any new body.
    body->SetKinematic(false);
    body->SetUseGravity(true);
  }
  if (!needMove) {
    Throw(*body, detachVector, minMaxTorque);
    return;
  }
  body->SetDensity(kGlideDensity);
  body->SetDrag(0.f);
  body->SetAngularDrag(0.f);
  body->SetVelocity({LevelHost::WorldSpeed(), 0.f, 0.f});
  const float a = std::abs(startTime) < 1e-6
                      ? 1.f
                      : 1.f - static_cast<float>((GetTime().GameTime() - startTime) / kGlideDuration);
  if (a <= 0.f) {
    // Thrown late in a break-up: no glide is left, only the throw.
    Throw(*body, detachVector, minMaxTorque);
    return;
  }
  GetRuntime()
      .Tweens()
      .Move(object, {kGlideDistance * a, 0.f, 0.f}, kGlideDuration * a)
      .SetRelative()
      .SetEase(Ease::OutQuad)
      .OnComplete([piece = Handle<Node>(object), detachVector, minMaxTorque] {
        AILevelController* director = instance;
        Node* n = piece.Get();
        if (!director || !n) return;
        if (RigidBody* b = n->GetComponent<RigidBody>()) director->Throw(*b, detachVector, minMaxTorque);
      });
}

void AILevelController::Throw(RigidBody& body, const glm::vec3& detachVector, const glm::vec2& minMaxTorque) const {
  body.SetDrag(drag);
  body.SetAngularDrag(angularDrag * kAngularDragScale);
  body.AddForce(detachVector * force, forceMode);
  const float r = Random::Range(minMaxTorque.x, minMaxTorque.y);
  body.AddTorque(Random::OnUnitSphere() * (kTorqueScale * r), torqueForceMode);
}

Routine AILevelController::PushRagdoll(Handle<Node> figure, glm::vec3 detachVector) {
  co_await WaitRealSeconds(kRagdollDelay);
  Node* n = figure.Get();
  if (!n) co_return;
  _bodies.clear();
  n->GetComponentsInChildren(_bodies, false);
  const float speed = LevelHost::WorldSpeed();
  for (RigidBody* b : _bodies) {
    b->SetMass(kRagdollMass);
    b->SetDrag(0.f);
    b->SetAngularDrag(angularDrag * kAngularDragScale);
    b->SetVelocity({speed, 0.f, 0.f});
    b->AddForce(detachVector * force, forceMode);
  }
}

void AILevelController::Reflect(Reflector<AILevelController>& r) {
  r.Field("playerTarget", &AILevelController::playerTarget).Doc("what every spawned enemy aims at");
  r.Field("spawnAnimation", &AILevelController::spawnAnimation).Doc("arrival states of the enemies' controllers");
  r.Field("turrentExplosionParticles", &AILevelController::turrentExplosionParticles)
      .Doc("effects of torn-off enemy turrets");
  r.Field("colorPicker", &AILevelController::colorPicker).Doc("paints the preloaded enemies");
  r.Field("force", &AILevelController::force).Range(0, 1e9).Doc("force factor of thrown parts");
  r.Field("forceMode", &AILevelController::forceMode).Doc("how the throw's force is applied");
  r.Field("torqueForceMode", &AILevelController::torqueForceMode).Doc("how the throw's spin is applied");
  r.Field("drag", &AILevelController::drag).Range(0, 1e6).Doc("linear drag of thrown parts, per second");
  r.Field("angularDrag", &AILevelController::angularDrag).Range(0, 1e6).Doc("angular drag factor (used x 0.1)");
}

}  // namespace cg
