#pragma once
// An enemy unit (a plane or vehicle of a wave): one EnemyObject on the root of its template, built
// of destructible parts. This first cut carries the unit's data (the configured parts and part
// groups, with their limits checked when the template is read) and what the wave director needs
// from a unit: its type and target, the living flag, its paint, the spawn-done signal of its
// arrival animation, the human test of a part and the collider lists thrown parts disable.
//
// Still to come with the enemy issue: the assembly of grouped parts, gunners, turret and loot box;
// damage intake (GetDamage, GetDamageRocket), part destruction, connected rings and the death and
// break-up sequences; firing (Shoot fires nothing yet, so a unit on the route holds its fire).
#include "platform/anim/AnimationClip.h"
#include "platform/content/Reflect.h"
#include "platform/content/Refs.h"
#include "platform/scene/Component.h"
#include "platform/scene/Object.h"

#include <glm/glm.hpp>

#include <memory>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace cg {

class AnimationController;
class Collider;
class EnemyData;
class Material;
class MeshCollider;
class Node;

class EnemyObject final : public Component, public AnimationEventReceiver {
 public:
  // One destructible part. Configured fields come from the template; the collider and node lists
  // and the health bookkeeping are filled while the unit lives.
  struct DestuctibleObject {
    Ref<Node> obj;      // the piece torn off when the part is destroyed
    Ref<Node> infoObj;  // supplies colliders and node list; obj when unset
    float currentHealth = 0.f;  // configured: fraction of the unit's health; absolute once spawned
    float stopHealth = 0.f;     // fraction of maxHealth below which the part reaches its stop state
    int pickMeUp = -1;          // index in myDestruct of the part destroyed together with this one
    float damageMultiplier = 1.f;
    bool canBeDisconnected = false;  // torn off when destroyed
    bool impactOnDestroy = true;
    glm::vec2 minMaxTorque{0.f};     // bounds of the random spin when thrown
    glm::vec3 detachVector3{0.f};    // direction times strength of the throw
    bool isPilot = false;            // the unit dies when no pilot is left
    bool isVulnerable = true;
    bool smokeParticleOnDeath = true;
    bool isTurrent = false;
    bool isDestroyExplosion = false;
    bool isLootBox = false;
    int gunnerIndex = -1;            // the gun this part mans; -1 for none

    // Run-time state, never read from content.
    std::vector<Handle<Collider>> myCols;            // hit colliders (convex, tagged, on "Default")
    std::vector<Handle<Node>> allTransforms;         // the info object and all its descendants
    std::vector<Handle<MeshCollider>> meshColliders; // non-convex mesh colliders under obj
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

  using Component::Component;

  // ---- set by the wave director at spawn ----------------------------------------------------------
  const EnemyData* myData = nullptr;  // the unit's type; owned by the content library
  Ref<Node> target;                   // what the guns aim at

  // ---- configured -------------------------------------------------------------------------------------
  Ref<Node> myBody;  // root of the body meshes that take the paint
  DestructList myDestruct;
  std::vector<DestuctibleObjectTemplate> destructObjectsGrouped;
  std::vector<DestuctibleObjectTemplate2> destructObjectsGrouped2;
  std::vector<Ref<Node>> otherDetachableObjects;  // extra pieces thrown off at death
  bool watchDeath = false;           // the camera watches this unit's death
  float damageBalanceFactor = 0.85f; // scales bullet damage
  int rocketStrikeHealth = 1;        // divisor of rocket damage, at least 1
  bool destroyTorque = true;         // the dead unit spins when thrown

  // ---- state ------------------------------------------------------------------------------------------
  float hp = 0.f;     // current total health; myData's health once spawned
  bool alive = true;  // false from the moment of death

  // Gives every active mesh renderer under myBody the material as its shared material. A null
  // material changes nothing.
  void SetColorMaterial(const std::shared_ptr<Material>& colorMaterial);
  // Fires when the unit may (enemy weapons are a later issue: nothing is fired yet).
  void Shoot();
  // The arrival animation has ended: from now on the unit may shoot. Called by the spawn clip's
  // "SpawnDone" event.
  void SpawnDone() { _activeHP = true; }
  bool HasArrived() const { return _activeHP; }
  // The part a hit collider belongs to; null for a collider of no part.
  DestuctibleObject* PartOf(const Collider* col);
  // The unit's own animation controller (on its root), or null.
  AnimationController* Animator() const;

  void Awake() override;
  void Start() override;
  bool OnAnimationEvent(const AnimationEvent& event) override;

  static void Reflect(Reflector<EnemyObject>& r);

 private:
  void LoadAllColliders();

  bool _activeHP = false;
  std::unordered_map<const Collider*, size_t> _destuctibleObjects;  // collider -> index in myDestruct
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
