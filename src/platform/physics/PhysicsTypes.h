#pragma once
// Records shared by the physics world, colliders and rigid bodies. World units, seconds,
// kilograms, radians for angular quantities; world space unless a declaration says otherwise.
#include <glm/glm.hpp>

#include <cstdint>
#include <memory>
#include <vector>

namespace cg {

class Collider;
class Node;
class RigidBody;

// Layer masks are 32-bit sets of the runtime's named layers (Runtime::Layers()).
inline constexpr uint32_t kAllLayers = 0xFFFFFFFFu;

// Whether a query reports trigger colliders. Queries never report disabled colliders or colliders
// of inactive nodes.
enum class QueryTriggers : uint8_t { Ignore, Collide };

// How RigidBody::AddForce and AddTorque change the motion. Every mode takes effect at the next
// physics step (reading the velocity right after the call still gives the old one).
enum class ForceMode : uint8_t {
  Force,           // continuous, scaled by 1/mass: dv = F / m * dt (newtons; torques in N·m)
  Acceleration,    // continuous, mass ignored: dv = a * dt (units/s²)
  Impulse,         // instant, scaled by 1/mass: dv = J / m (N·s)
  VelocityChange,  // instant, mass ignored: dv = v (units/s)
};

// One hit of a cast. The pointers are valid for the duration of the call that produced them;
// keep a Handle<Collider> to hold on to the collider across frames.
struct RaycastHit {
  glm::vec3 point{0.f};   // on the collider's surface; for a sphere cast, where the sphere touches it
  glm::vec3 normal{0.f};  // unit surface normal at point, facing the cast
  float distance = 0.f;   // how far the ray (or the sphere's centre) travelled from the start
  Collider* collider = nullptr;
  Node* node = nullptr;   // the collider's node
  RigidBody* body = nullptr;  // the rigid body the collider moves with, if any
};

// Triangle geometry for mesh colliders: positions in the node's local space and three indices
// per triangle. Shared by std::shared_ptr<const PhysicsMeshData>; change one only before handing
// it to a collider (the collider reads it when it enters the world and keeps what it built).
struct PhysicsMeshData {
  std::vector<glm::vec3> positions;
  std::vector<uint32_t> indices;

  // Indices a multiple of 3, every index below positions.size(), at least one triangle.
  bool IsValid() const;
};

using PhysicsMeshPtr = std::shared_ptr<const PhysicsMeshData>;

}  // namespace cg
