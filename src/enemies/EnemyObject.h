#pragma once
// An enemy unit (a plane or vehicle of a wave): one EnemyObject on the root of its template, built
// of destructible parts. The unit
//  - assembles itself when its object is created: gunners at their posts, armour groups (random
//    groups present together on about one unit in six, rings of connected plates), paired
//    objects, the optional turret module and loot box, and the map from hit colliders to parts;
//  - takes hits (GetDamage, GetDamageRocket) on its parts and on its whole health, resolves
//    destroyed parts and has the wave director throw them off, smokes from half health on;
//  - dies when its health runs out or its last pilot is killed: it sinks and tilts, is thrown,
//    breaks into all its parts (three per frame) and disappears;
//  - fires at the player from its fire positions in index order, one shot per interval, manned
//    guns only while their gunner lives (replacement gunners run in when the type says so).
//
// Part indices are positions in myDestruct: pickMeUp refers to them. Delayed work (replacement
// gunners, the blast, the death and break-up routines) belongs to the unit and does nothing once
// the unit is gone.
#include "platform/anim/AnimationClip.h"
#include "platform/content/Reflect.h"
#include "platform/content/Refs.h"
#include "platform/scene/Component.h"
#include "platform/scene/Object.h"

#include <glm/glm.hpp>

#include <memory>
#include <span>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace cg {

class AnimationController;
class Collider;
class EnemyData;
class Material;
class MeshCollider;
class ModelOutliner;
class Node;
class ParticleSwitcher;
class ParticleSystem;
class PlaneRotation;
class PartRotator;

class EnemyObject final : public Component, public AnimationEventReceiver {
 public:
  // One destructible part. Configured fields come from the template; the collider and node lists
  // and the health bookkeeping are filled while the unit lives.
  struct DestuctibleObject {
    Ref<Node> obj;      // the piece torn off when the part is destroyed
    Ref<Node> infoObj;  // supplies colliders and node list; obj when unset
    float currentHealth = 0.f;  // configured: fraction of the unit's health; absolute once spawned
    float stopHealth = 0.f;     // fraction of maxHealth below which the part reaches its stop state
    Ref<PartRotator> rotator; // a spinning piece stopped at stop health
    int pickMeUp = -1;          // index in myDestruct of the part destroyed together with this one
    float damageMultiplier = 1.f;
    bool canBeDisconnected = false;  // torn off when destroyed
    bool impactOnDestroy = true;     // the unit jolts when the part's health reaches 0
    glm::vec2 minMaxTorque{0.f};     // bounds of the random spin when thrown
    glm::vec3 detachVector3{0.f};    // direction times strength of the throw
    bool isPilot = false;            // the unit dies when no pilot is left
    bool isVulnerable = true;        // hits use the weapon's damage on vulnerable parts
    bool smokeParticleOnDeath = true;
    bool isTurrent = false;
    bool isDestroyExplosion = false;
    bool isLootBox = false;
    int gunnerIndex = -1;            // the gun this part mans; -1 for none

    // Run-time state, never read from content.
    std::vector<Handle<Collider>> myCols;            // hit colliders (convex, tagged, on "Default")
    std::vector<Handle<Node>> allTransforms;         // the info object and all its descendants
    std::vector<Handle<MeshCollider>> meshColliders; // non-convex mesh colliders under obj
    Handle<ParticleSwitcher> smoke;                  // first switcher of the info subtree
    Handle<ModelOutliner> modelOutliner;             // first outliner of the info subtree
    bool done = false;
    bool isHealthStop = false;
    float maxHealth = 0.f;

    // infoObj, or obj when infoObj is unset; null when both are gone.
    Node* GetInfoObject() const;
    // A pilot, or a gunner that is not part of the turret module.
    bool IsHuman() const { return isPilot || (gunnerIndex >= 0 && !isTurrent); }
    // The configured fraction becomes absolute health: currentHealth = maxHealth = fraction x health.
    void SetMaxHealth(float health);
    bool CheckCollider(const Collider* col) const;
    // Loses `damage` and flashes; nothing once the health is 0 or less. Jolts the unit when
    // impactOnDestroy and the health has just run out.
    void Damage(float damage);
    // True exactly once, when the part has just been destroyed and is to be thrown. Tears obj off
    // its parent; a part that cannot be disconnected is marked done and stays.
    bool ControlOfObject(EnemyObject& enemyObject);
    // The stop state, once: the smoke stays on the unit and plays, the rotator winds down.
    void OnStopHealth();
    // The part's smoke, in world mode.
    void PlayWorld();
    // currentHealth / maxHealth; 0 or 1 for a part without a maximum.
    float HealthFraction() const;

    static void Reflect(Reflector<DestuctibleObject>& r);
  };

  // The configured parts. Positions are part indices (pickMeUp refers to them); the reader checks
  // that every pickMeUp names one of them and that every part has an obj or an infoObj.
  struct DestructList : std::vector<DestuctibleObject> {
    using std::vector<DestuctibleObject>::vector;
  };

  // A group of armour objects that become parts when the unit is assembled. With connectEvery c
  // (1 or more) each run of c consecutive objects is a ring destroyed as one; the reader checks
  // that the object count is a multiple of c.
  struct DestuctibleObjectTemplate {
    std::vector<Ref<Node>> objects;
    float currentHealth = 0.f;  // health fraction of every object
    float damageMultiplier = 1.f;
    bool random = false;        // present only on about one unit in six
    int connectEvery = 0;       // ring length; 0 or less for none

    static void Reflect(Reflector<DestuctibleObjectTemplate>& r);
  };

  // Paired objects: the attach object detaches, the info object supplies the colliders.
  struct DestuctibleObjectPair {
    Ref<Node> attachObject;
    Ref<Node> infoObject;

    static void Reflect(Reflector<DestuctibleObjectPair>& r);
  };
  struct DestuctibleObjectTemplate2 {
    std::vector<DestuctibleObjectPair> objects;
    float currentHealth = 0.f;
    float damageMultiplier = 1.f;

    static void Reflect(Reflector<DestuctibleObjectTemplate2>& r);
  };

  // The optional turret module: two guns on one of several mounts, present on about one unit in
  // three.
  struct Turret {
    std::vector<Ref<Node>> SpawnPositions;  // candidate mounts
    Ref<Node> mainObject;                   // root of the module
    Ref<Node> turretPiece1;                 // colliders of the module's main part
    Ref<Node> turretPiece2;                 // the second gun's piece
    Ref<Node> turretArmorPiece;
    Ref<Node> firePosition1, firePosition2;
    Ref<ParticleSystem> fireParticleSystem1, fireParticleSystem2;

    static void Reflect(Reflector<Turret>& r);
  };

  // The optional loot box: coins when it is shot off, present on about one unit in three.
  struct LootBox {
    Ref<Node> mainObject;
    Ref<Node> mainMesh;
    Ref<Node> partObject1;
    Ref<Node> partObject2;

    static void Reflect(Reflector<LootBox>& r);
  };

  enum class ModuleType { Armor = 0, Turret = 1, LootBox = 2 };

  using Component::Component;

  // Fraction of the unit's health of every turret and loot box part, and their damage multiplier.
  static constexpr float kModulePartHealth = 0.005f;
  static constexpr float kModuleDamageMultiplier = 0.25f;
  // A random group is present when the unit's draw is below this (about one unit in six).
  static constexpr float kRandomGroupChance = 0.16666f;
  static constexpr float kTurretChance = 0.3333333f;
  static constexpr float kLootBoxChance = 0.333333f;

  // ---- set by the wave director at spawn ----------------------------------------------------------
  const EnemyData* myData = nullptr;  // the unit's type; owned by the content library
  Ref<Node> target;                   // what the guns aim at

  // ---- configured -------------------------------------------------------------------------------------
  Ref<Node> myBody;  // root of the body meshes that take the paint
  DestructList myDestruct;
  std::vector<DestuctibleObjectTemplate> destructObjectsGrouped;
  std::vector<DestuctibleObjectTemplate2> destructObjectsGrouped2;
  Turret turret;
  LootBox lootBox;
  std::vector<Ref<Node>> otherDetachableObjects;  // extra pieces thrown off at death
  std::vector<Ref<Node>> bulletsStartPositions;   // fire positions; the turret module adds two
  std::vector<Ref<ParticleSwitcher>> damageSystem;  // smoke and fire of the whole unit
  std::vector<Ref<ParticleSystem>> shootSystem;     // muzzle flashes, by fire position
  float timerOfLive = 0.f;
  bool watchDeath = false;           // the camera watches this unit's death
  float damageBalanceFactor = 0.85f; // scales bullet damage
  bool onUse = false;
  TemplateRef gunnerPrefab;          // the gunner figure (a Gunner on its root)
  std::vector<Ref<Node>> gunRotationObject;     // gun mounts that turn to the target, by gun
  std::vector<Ref<Node>> gunnerPositions;       // where each gunner stands: one per manned gun
  std::vector<Ref<Node>> gunnerSpawnPositions;  // where a replacement gunner appears, by gun
  std::vector<Ref<Node>> Rockets;
  bool gunnerRessurection = false;   // dead gunners are replaced
  int rocketStrikeHealth = 1;        // divisor of rocket damage, at least 1
  bool destroyTorque = true;         // the dead unit spins when thrown

  // ---- state ------------------------------------------------------------------------------------------
  float hp = 0.f;     // current total health; myData's health once spawned
  bool alive = true;  // false from the moment of death

  // ---- damage intake (called by the player's projectiles) -------------------------------------------
  // A projectile hit worth `damage` hit points at `hitPosition` (world). `col` is the struck
  // collider when it is a part's hit volume (tag "Enemy_CriticalPoint"), null for a body hit; a
  // collider that belongs to no part counts as a body hit.
  void GetDamage(float damage, const glm::vec3& hitPosition, const Collider* col);
  // A rocket's blast at `hitPosition`: the first `size` entries of `cols` are the colliders found
  // in the blast, `mainCol` the struck one (may be null). The blast damage is the unit's own
  // (health / rocketStrikeHealth + 2), not the projectile's. size is clamped to cols.size(). `cols` is read during this call and
  // copied for the frames that follow, so the caller may reuse its buffer.
  void GetDamageRocket(const glm::vec3& hitPosition, int size, std::span<Collider* const> cols, const Collider* mainCol);

  // Whole-unit damage: hp falls (without a floor), the HUD shows the number, the unit dies when no
  // pilot is left or hp reaches 0.
  void DealDamage(float damage, const glm::vec3& hitPosition);
  // Smoke from half health on; death at 0. Nothing once dead.
  void HealthController();
  // After damage on part `index`: resolves it (fire positions, connected parts, throw, scrap or
  // coins) and bleeds for human parts. startTime: game time a break-up began, 0 for none.
  void CheckDamage(size_t index, float detachMultiplier, double startTime, bool autoDisable);
  void CheckConnectedObject(size_t index, bool autoDisable);

  // ---- weapons ----------------------------------------------------------------------------------------
  // One physics step of the shot timer; called by the wave director for living units.
  void Shoot();
  // The arrival animation has ended: from now on the unit may shoot. Called by the spawn clip's
  // "SpawnDone" event.
  void SpawnDone() { _activeHP = true; }
  bool HasArrived() const { return _activeHP; }
  void TryShoot();
  // A gunner at gunnerPositions[index]: at once (assembly) or running in from its spawn point.
  void SpawnGunner(int index, bool instant);
  void SetupTurret(bool isTurret);
  void SetupLootbox(bool isLootBox);
  // A part has just been destroyed: fixed guns on it go, a dead gunner is replaced if the type says so.
  void RemoveFirePosition(const DestuctibleObject& part);
  // Some part mans gun `gunnerIndex` and has health left.
  bool IsGunner(int gunnerIndex) const;
  bool CheckIfContains(const DestuctibleObject& part, const Node* bulletsStartPosition) const;
  float ShootingInterval() const { return _shootingSpeed; }
  float ShotTimer() const { return _tm; }
  int NextFirePosition() const { return _bulletHole; }
  int StartFirePositions() const { return _startFirePositions; }

  // ---- movement ---------------------------------------------------------------------------------------
  // One frame of a glide to newPos (a cross-fade to `animation` on the first frame); true when the
  // unit is within 1 unit (or dead).
  bool ChangePositionMovement(std::string_view animation, Node* newPos, float speed);
  PlaneRotation* GetPlaneRotation() const;

  // ---- queries and tools ------------------------------------------------------------------------------
  bool CheckCollider(const DestuctibleObject& part, int size, std::span<Collider* const> cols) const;
  bool IsAnyAlive() const;
  void ResetPickMeUp();
  void FixDestroy();
  // Gives every active mesh renderer under myBody the material as its shared material. A null
  // material changes nothing.
  void SetColorMaterial(const std::shared_ptr<Material>& colorMaterial);
  // The part a hit collider belongs to; null for a collider of no part.
  DestuctibleObject* PartOf(const Collider* col);
  // The unit's own animation controller (on its root), or null.
  AnimationController* Animator() const;

  void Awake() override;
  void Start() override;
  void Update() override;
  bool OnAnimationEvent(const AnimationEvent& event) override;

  static void Reflect(Reflector<EnemyObject>& r);

 private:
  DestuctibleObject& AppendPart();
  void LoadAllColliders();
  void LoadPartColliders(DestuctibleObject& part);
  bool CheckPilot(const glm::vec3& hitPosition, const Collider* mainCol, const DestuctibleObject& part) const;
  void SetDetachVector3(DestuctibleObject& part, float detachMultiplier) const;
  void Blow(size_t index, double startTime, bool autoDisable);
  void Bleed(const DestuctibleObject& part);
  void Die();
  void FireFrom(int index);
  void ShufflePartsKeepingMap();
  Routine DestroyInCoroutine(std::vector<Handle<Collider>> cols, float damage);
  Routine WaitTillAllDisconnected();
  Routine DestroyAll();

  float _tm = 0.f;
  int _bulletHole = 0;
  Handle<AnimationController> _anim;
  Handle<PlaneRotation> _planeRotation;
  bool _an = false;
  bool _activeHP = false;
  std::unordered_map<const Collider*, size_t> _destuctibleObjects;  // collider -> index in myDestruct
  double _bloodSpawnTime = -1e9;
  float _shootingSpeed = 0.f;
  int _startFirePositions = 0;
};

// The reader's checks of the configured parts and groups (see the records above).
template <>
struct Codec<EnemyObject::DestructList> {
  using Base = std::vector<EnemyObject::DestuctibleObject>;
  static constexpr FieldKind kKind = FieldKind::List;
  static void Read(EnemyObject::DestructList& v, const Json& j, ReadContext& ctx);
  static Json Write(const EnemyObject::DestructList& v) { return Codec<Base>::Write(v); }
  static bool HasRefs() { return true; }
  static void Remap(EnemyObject::DestructList& v, const RefRemapper& r) { Codec<Base>::Remap(v, r); }
};

template <>
struct Codec<EnemyObject::DestuctibleObjectTemplate> {
  static constexpr FieldKind kKind = FieldKind::Struct;
  static void Read(EnemyObject::DestuctibleObjectTemplate& v, const Json& j, ReadContext& ctx);
  static Json Write(const EnemyObject::DestuctibleObjectTemplate& v) {
    return TypeInfoOf<EnemyObject::DestuctibleObjectTemplate>().WriteObject(&v);
  }
  static bool HasRefs() { return true; }
  static void Remap(EnemyObject::DestuctibleObjectTemplate& v, const RefRemapper& r) {
    TypeInfoOf<EnemyObject::DestuctibleObjectTemplate>().RemapRefs(&v, r);
  }
};

}  // namespace cg
