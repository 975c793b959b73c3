#pragma once
// The physics world of one runtime: colliders, triggers and rigid bodies on Bullet (dynamic AABB
// tree broadphase), and the scene queries. One per runtime, owned by it as a RuntimeSystem: add
// it at start-up to choose its settings (runtime.AddSystem(std::make_unique<PhysicsWorld>(rt, s))),
// or let PhysicsWorld::Of create it with the defaults when the first collider or body needs it.
//
// Each fixed step (Runtime frame order, step 3):
//   OnPhysicsStep:      node transforms that changed are pushed into the world (SyncTransforms),
//                       the bodies integrate and collide, dynamic bodies write their poses back
//                       into their nodes, and the trigger overlaps are collected;
//   OnAfterPhysicsStep: OnTriggerEnter goes to the components of both nodes of every overlap
//                       that began in the step, once per entry, never during the simulation.
//
// Queries see the nodes where they are now: before each query the world pushes in whatever moved
// since the last sync (autoSyncTransforms, on by default). When none of the world's nodes moved
// since then (Node::CountedChanges unchanged) the check is one comparison; otherwise it costs one
// flag read per collider. A program that moves many of them between many queries may turn it off
// and call SyncTransforms itself. Queries never allocate and never call back into components.
//
// No body uses continuous collision: a box is sized again whenever the world moves its object,
// and the step does not size them all once more before it collides them.
//
// Degenerate queries (a zero-length segment, a negative radius, a non-finite input) hit nothing.
// Main thread only; not copyable.
#include "platform/physics/PhysicsTypes.h"
#include "platform/scene/Runtime.h"

#include <glm/glm.hpp>

#include <memory>
#include <span>

namespace cg {

class Collider;
class RigidBody;
class TypeRegistry;
namespace physics_detail {
struct Access;
}

struct PhysicsSettings {
  glm::vec3 gravity{0.f, -9.81f, 0.f};  // units/s²
  bool autoSyncTransforms = true;
};

class PhysicsWorld final : public RuntimeSystem {
 public:
  explicit PhysicsWorld(Runtime& runtime, PhysicsSettings settings = {});
  ~PhysicsWorld() override;
  PhysicsWorld(const PhysicsWorld&) = delete;
  PhysicsWorld& operator=(const PhysicsWorld&) = delete;

  // The runtime's world, created (and added to the runtime) with the default settings on first
  // use. Not allowed from inside another system's hook on a runtime that has no world yet.
  static PhysicsWorld& Of(Runtime& runtime);

  Runtime& GetRuntime() const { return _runtime; }
  const glm::vec3& Gravity() const;
  void SetGravity(const glm::vec3& gravity);
  bool AutoSyncTransforms() const;
  void SetAutoSyncTransforms(bool on);

  // Which layers' colliders push each other (0..31; all pairs by default). Queries use their own
  // masks and ignore this table. Changes apply to pairs that start touching afterwards.
  void SetLayerCollision(int layerA, int layerB, bool collide);
  bool LayersCollide(int layerA, int layerB) const;

  // Pushes every node transform, collider and body change into the world now.
  void SyncTransforms();

  // Makes room in advance for this many more colliders and rigid bodies alive at once (say, at a
  // level's start, for every unit it will bring), so that their coming and going later allocates
  // nothing: the world's lists, its records and Bullet's own blocks are made now.
  void Reserve(size_t colliders, size_t bodies);

  // ---- queries --------------------------------------------------------------------------------
  // Casts from the start outwards: a collider that contains the start (a ray) or overlaps the
  // sphere at the start is not hit. hit is written only when the call returns true.
  // The first collider on the segment from `from` to `to`.
  bool LineCast(const glm::vec3& from, const glm::vec3& to, RaycastHit& hit, uint32_t layerMask = kAllLayers,
                QueryTriggers triggers = QueryTriggers::Ignore);
  // The first collider along direction (any length but zero) within maxDistance.
  bool RayCast(const glm::vec3& origin, const glm::vec3& direction, float maxDistance, RaycastHit& hit,
               uint32_t layerMask = kAllLayers, QueryTriggers triggers = QueryTriggers::Ignore);
  // The first collider touched by a sphere of the radius swept over exactly the segment from
  // `from` to `to` (so a collider thinner than the segment between its ends is found).
  bool SphereCast(const glm::vec3& from, const glm::vec3& to, float radius, RaycastHit& hit,
                  uint32_t layerMask = kAllLayers, QueryTriggers triggers = QueryTriggers::Ignore);
  // The colliders that touch or lie inside the sphere, written into results in the broadphase's
  // order; returns how many were written (at most results.size(); further colliders are not seen).
  int OverlapSphere(const glm::vec3& center, float radius, std::span<Collider*> results,
                    uint32_t layerMask = kAllLayers, QueryTriggers triggers = QueryTriggers::Ignore);

  // ---- diagnostics ----------------------------------------------------------------------------
  size_t ColliderCount() const;  // colliders in the world (static, triggers and body parts)
  size_t BodyCount() const;      // rigid bodies in the world

  // ---- the frame (called by the runtime; call them yourself only to drive a world by hand) --------
  void OnPhysicsStep(Runtime& runtime, float dt) override;
  void OnAfterPhysicsStep(Runtime& runtime) override;

  struct Impl;

 private:
  friend class Collider;
  friend class RigidBody;
  friend struct physics_detail::Access;

  Runtime& _runtime;
  std::unique_ptr<Impl> _impl;
};

// Registers Box/Sphere/Capsule/MeshCollider and RigidBody with the runtime's type registry.
void RegisterPhysicsTypes(TypeRegistry& registry);

}  // namespace cg
