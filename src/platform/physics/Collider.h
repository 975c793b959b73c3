#pragma once
// Base of the collider components (BoxCollider, SphereCollider, CapsuleCollider, MeshCollider).
// A collider takes part in the physics world while it is enabled on an active node; it follows its
// node, scale included (box sizes per axis; sphere and capsule radii by the largest scale of
// their cross-section). The node's layer decides which queries and which other layers see it.
//
// A collider moves with the nearest enabled RigidBody on its node or an ancestor; without one it
// is static (moved only by its node). Trigger colliders never push anything: they report overlaps
// through Component::OnTriggerEnter after the physics step, and queries skip them unless asked.
//
// The settings are read when the collider enters the world; change them at run time through the
// setters (a raw write through reflection takes effect when the collider is next enabled).
#include "platform/physics/PhysicsTypes.h"
#include "platform/render/Geometry.h"
#include "platform/scene/Component.h"

#include <glm/glm.hpp>

namespace cg {

class PhysicsWorld;
template <class T>
class Reflector;
namespace physics_detail {
struct ColliderRecord;
struct Access;
}

enum class ColliderShape : uint8_t { Box, Sphere, Capsule, Mesh };

class Collider : public Component {
 public:
  ~Collider() override;

  ColliderShape Shape() const { return _shape; }
  bool IsTrigger() const { return _isTrigger; }
  void SetTrigger(bool trigger);
  // Local offset of the shape's centre from the node, before scale.
  const glm::vec3& Center() const { return _center; }
  void SetCenter(const glm::vec3& center);

  // The body this collider moves with (a trigger reports the body it follows); null when static.
  // Settled when the collider or the body enters the world, and at each sync.
  RigidBody* AttachedRigidBody() const;
  // True while the collider takes part in the world (enabled, active node, valid shape).
  bool IsInWorld() const;

  // World-space box around the collider, from its node's current transform; an empty Bounds
  // while the collider has no valid shape (a mesh collider without mesh).
  Bounds GetBounds() const;
  // The point of the collider closest to position; position itself when it lies inside (for a
  // non-convex mesh: the closest point of its surface). From the node's current transform.
  glm::vec3 ClosestPoint(const glm::vec3& position) const;
  // The point of GetBounds() closest to position; position itself when inside.
  glm::vec3 ClosestPointOnBounds(const glm::vec3& position) const;
  // A ray against this collider only, ignoring every other collider, its layer and its trigger
  // flag. False when the collider is disabled, on an inactive node, or not hit within maxDistance.
  // A ray that starts inside a convex collider does not hit it. direction need not be unit length.
  bool RayCast(const glm::vec3& origin, const glm::vec3& direction, float maxDistance, RaycastHit& hit) const;

  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

  // Settings that every collider shares, for the content reader and copies.
  template <class T>
  static void Reflect(Reflector<T>& r);

 protected:
  Collider(Node& node, ColliderShape shape);
  // Derived setters call this after changing the shape's settings.
  void ShapeChanged();

  // The world's view of the shape, in the node's local space before scale.
  struct ShapeSettings {
    ColliderShape shape = ColliderShape::Box;
    glm::vec3 center{0.f};
    glm::vec3 size{1.f};       // box: full size
    float radius = 0.5f;       // sphere, capsule
    float height = 2.f;        // capsule: end to end, the end caps included
    int direction = 1;         // capsule axis: 0 X, 1 Y, 2 Z
    const PhysicsMeshPtr* mesh = nullptr;  // mesh colliders
    bool convex = false;
  };
  virtual void GetShapeSettings(ShapeSettings& out) const = 0;

  glm::vec3 _center{0.f};
  bool _isTrigger = false;

 private:
  friend class PhysicsWorld;
  friend struct physics_detail::Access;
  PhysicsWorld& World() const;

  ColliderShape _shape;
  mutable PhysicsWorld* _world = nullptr;
  physics_detail::ColliderRecord* _record = nullptr;  // owned by the world
};

template <class T>
void Collider::Reflect(Reflector<T>& r) {
  r.Field("center", &Collider::_center).Doc("offset of the shape from the node, local units before scale");
  r.Field("isTrigger", &Collider::_isTrigger).Doc("reports overlaps instead of colliding; skipped by queries unless asked");
}

}  // namespace cg
