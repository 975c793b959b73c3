#pragma once
// The wave director. Before a level is played it creates every enemy of every wave in advance,
// inactive; during play, one fixed step at a time, it brings the next enemy of the current wave
// onto a free road, lets the enemies on the route shoot, frees roads when enemies die, counts the
// waves off and reports the win. It also throws parts of destroyed enemies (and of the player's
// plane) off into the world.
//
// Spawning is paced only by free roads, free slots of the table of enemies on the route and the
// route's capacity (PlaneStartPositioner::kRouteCapacity): at most one enemy per step, on the
// first step at which all three allow it.
//
// The director reaches the game through LevelHost (level, world root, health, kill count, win,
// clean-up registers, wave markers). Published in `instance` when it wakes up.
#include "enemies/EnemyObject.h"
#include "level/RoadwayElement.h"
#include "level/WaveData.h"
#include "platform/content/Reflect.h"
#include "platform/content/Refs.h"
#include "platform/physics/PhysicsTypes.h"
#include "platform/scene/Component.h"
#include "platform/scene/Routine.h"

#include <glm/glm.hpp>

#include <string>
#include <vector>

namespace cg {

class ColorPicker;
class LevelData;
class Node;
class Collider;
class MeshCollider;
class RigidBody;

class AILevelController final : public Component {
 public:
  using Component::Component;
  ~AILevelController() override;

  // The director of the running scene; null when there is none.
  static AILevelController* instance;

  // ---- scene settings -----------------------------------------------------------------------------
  Ref<Node> playerTarget;                            // what every spawned enemy aims at
  std::vector<std::string> spawnAnimation;           // states of the enemies' controllers, one drawn per spawn
  std::vector<TemplateRef> turrentExplosionParticles;  // effects of torn-off enemy turrets
  Ref<ColorPicker> colorPicker;                      // paints the preloaded enemies
  float force = 100.f;                               // force factor of thrown parts
  ForceMode forceMode = ForceMode::Force;            // how that force is applied
  ForceMode torqueForceMode = ForceMode::Force;      // how the spin of thrown parts is applied
  float drag = 5.f;                                  // linear drag of thrown parts, per second
  float angularDrag = 5.f;                           // angular drag factor of thrown parts (used x 0.1)

  // ---- state of the level -------------------------------------------------------------------------
  std::vector<RoadwayElement> roads;                 // one per road of the level
  std::vector<Handle<EnemyObject>> spawnedEnemies;   // the table of enemies on the route; empty handle = free slot
  int roadsCount = 0;
  std::vector<WaveData*> wavesOnLevel;               // the level's concrete waves (owned by the level or the library)
  int currentWaveIndex = 0;                          // the wave being fought
  int waveEnemyIndex = 0;                            // the next entry of the reduced wave to bring in
  std::vector<std::vector<Handle<Node>>> spawnedPlanes;  // preloaded enemies: per wave, per entry of the full list

  // The wave being fought, reduced: its entries in order, except that each entry whose asset name
  // contains "heavy" (any case) first drops the entries before it. Empty once every wave is done.
  // Owned by the director; valid until the wave or the level changes.
  const WaveData& GetWave();
  int TotalWavesOnLevel() const { return static_cast<int>(wavesOnLevel.size()); }

  // Level start: one free road per road of the level, an empty table of the level's size, the
  // level's waves from the first. Preloads first when the level's enemies are not preloaded yet.
  void StartAILogic();
  // One fixed step of play: the spawn step, then (unless every wave is done, or the player is
  // dead) every living enemy on the route shoots.
  void AILogic();
  // Brings in at most one enemy. False once every wave is done.
  bool SpawnController();
  // An enemy whose health reached 0: counts the kill when it was on the route and frees its road.
  void EnemyWasKilled(EnemyObject* enemy);
  // Frees the enemy's road and slot; when that leaves every road free the wave is done (and after
  // the last wave the level is won).
  void ClearRoad(EnemyObject* enemy);
  // Reset between levels: destroys the enemies on the route, empties the table and preloads the
  // host's current level.
  void FullDelete();
  // Sum of the types' health over the reduced wave; 1000000 once every wave is done.
  float GetWaveMaxHealth();
  // Creates every enemy of the current level inactive, painted, registered for the reset.
  void PreloadPlanes();

  // ---- throwing parts off ---------------------------------------------------------------------------
  // startTime: the game-clock time (seconds) at which the unit's break-up began; 0 for none.
  // Throws a destroyed part; with autoDisable its object is deactivated 4 s (game time) later.
  void BlowElement(EnemyObject::DestuctibleObject& obj, double startTime, bool autoDisable);
  // Detaches and throws a part (a human part's ragdoll is pushed instead).
  void DetachObject2(EnemyObject::DestuctibleObject& obj, bool addToGarbage, double startTime);
  // Detaches and throws any object (`smoke` has no effect).
  void DetachObject(const glm::vec3& detachVector, const glm::vec2& minMaxTorque, Node* object, bool smoke,
                    bool addToGarbage);
  // Gives the object a rigid body (or uses its own, made dynamic and falling if it was kinematic)
  // and throws it: at once, or with needMove after a short glide along +x that is the shorter the
  // later it starts after startTime (none at all from 0.7 s on).
  void ThrowRigidbody(const glm::vec3& detachVector, const glm::vec2& minMaxTorque, Node* object, bool needMove,
                      double startTime);

  void Awake() override;
  void Start() override;

  static void Reflect(Reflector<AILevelController>& r);

 private:
  void Throw(RigidBody& body, const glm::vec3& detachVector, const glm::vec2& minMaxTorque) const;
  Routine PushRagdoll(Handle<Node> figure, glm::vec3 detachVector);
  void EndWave();
  bool AllRoadsFree() const;
  void RefreshReducedWave();

  WaveData _reducedWave;
  int _reducedFor = -1;                  // wave index _reducedWave was made for
  const WaveData* _reducedFrom = nullptr;
  const LevelData* _preloadedFor = nullptr;
  std::vector<RigidBody*> _bodies;       // scratch of the ragdoll push
  std::vector<MeshCollider*> _meshes;    // scratch of a part being thrown off
  // Gives each piece of a preloaded unit that can be thrown off its rigid body now, switched off, so
  // that a break-up in the fight only switches bodies on.
  void PrepareThrownBodies(Node& enemy);
  std::vector<Collider*> _colliders;     // scratch of the preload's count
};

template <>
struct EnumNames<ForceMode> {
  static constexpr EnumEntry<ForceMode> entries[] = {{ForceMode::Force, "Force"},
                                                     {ForceMode::Acceleration, "Acceleration"},
                                                     {ForceMode::Impulse, "Impulse"},
                                                     {ForceMode::VelocityChange, "VelocityChange"}};
};

}  // namespace cg
