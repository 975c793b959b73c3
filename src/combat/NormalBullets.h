#pragma once
// A projectile taken from the object pool: it flies straight along its forward direction in its
// own physics steps and sweeps a small sphere over exactly the segment it covered since the last
// step, so a fast projectile cannot pass through a thin hit volume between two steps. What a hit
// does is up to the derived kinds (the player's bullets, the launcher shell, the enemies' bullets);
// this base only flies, ages and reports.
//
// Pool contract: every per-use field is reset in OnEnable (a spawn), so a projectile given back
// and taken again starts clean. The shooter sets `damage` after the spawn.
#include "platform/content/Reflect.h"
#include "platform/content/Refs.h"
#include "platform/physics/PhysicsTypes.h"
#include "platform/scene/Component.h"

#include <glm/glm.hpp>

#include <cstdint>

namespace cg {

class NormalBullets : public Component {
 public:
  using Component::Component;

  // Life of one use, seconds; a projectile that has not struck by then goes back to the pool.
  static constexpr float kLifeSeconds = 2.f;
  // Radius of the swept sphere, world units.
  static constexpr float kSweepRadius = 0.1f;

  // Settings.
  TemplateRef impactPrefab;  // effect placed where the projectile strikes (optional)
  float speed = 2.f;         // units per second along the node's forward direction

  // Per use.
  float lifeTime = kLifeSeconds;  // seconds left
  float damage = 0.f;             // set by the shooter for every shot
  glm::vec3 lastPosition{0.f};    // world position at the end of the previous step
  uint32_t layerMask = 1u;        // the layer "Default", set in Awake
  bool gotLastPosition = false;
  bool fakeHit = false;  // the hit was applied when the shot was fired; this one only shows
  bool active = true;    // moves and ages

  // Hands the projectile back to the object pool (destroyed at the end of the frame when it came
  // from none).
  void ReturnToPool();

  void Awake() override;
  void OnEnable() override;
  void FixedUpdate() override;

  template <class T>
  static void ReflectBase(Reflector<T>& r) {
    r.Field("impactPrefab", &NormalBullets::impactPrefab).Doc("impact effect template (optional)");
    r.Field("speed", &NormalBullets::speed).Range(0, 1e6).Doc("flight speed, units per second");
  }
  static void Reflect(Reflector<NormalBullets>& r) { ReflectBase(r); }

 protected:
  // The sweep of this step struck a collider (never a trigger). The base does nothing.
  virtual void OnHit(const RaycastHit& hit) { (void)hit; }
};

}  // namespace cg
