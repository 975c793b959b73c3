#pragma once
// A rigid body: the node and every collider on it or below it (down to the next body) move as one
// simulated object. Adding a body to a node that has colliders makes them dynamic; removing it
// (Runtime::Destroy takes effect at the end of the frame) or disabling it makes them static again.
// While the body is in the world, the node and the body stay in sync both ways: the step writes
// the body's pose into the node (position and rotation, world space), and moving the node moves
// the body (a teleport for a dynamic body, a motion with velocity for a kinematic one).
//
// Integration, per step of length dt, for a dynamic awake body:
//   v <- (v + (F / m + a + g) * dt + J / m + dv) / (1 + drag * dt)
//   w <- (w + I^-1 (T * dt + L) + alpha * dt + dw) / (1 + angularDrag * dt)
// with the forces, accelerations, impulses and velocity changes added since the last step; then
// contacts are solved and the pose advances by the new velocities (semi-implicit Euler).
// A body that stays nearly still for a while falls asleep; adding a force or setting a velocity,
// or a static collider moving under it, wakes it.
//
// Settings survive leaving the world; the velocities do not (a body that is enabled again, or
// taken again from a pool, starts at rest).
#include "platform/physics/PhysicsTypes.h"
#include "platform/scene/Component.h"

#include <glm/glm.hpp>

namespace cg {

class PhysicsWorld;
template <class T>
class Reflector;
namespace physics_detail {
struct BodyRecord;
struct Access;
}

class RigidBody final : public Component {
 public:
  explicit RigidBody(Node& node);
  ~RigidBody() override;

  // Kilograms. Setting a mass turns density mode off. Values <= 0 are refused (logged).
  float Mass() const;
  void SetMass(float kilograms);
  // Mass from the volume of the body's colliders (kg per cubic unit), recomputed when they
  // change. Values <= 0 are refused (logged). A body whose colliders have no volume gets 1 kg.
  void SetDensity(float kilogramsPerCubicUnit);
  float Density() const { return _density; }  // 0 when the mass is set directly

  float Drag() const { return _drag; }
  void SetDrag(float drag);                  // per second, >= 0 (negative taken as 0)
  float AngularDrag() const { return _angularDrag; }
  void SetAngularDrag(float angularDrag);    // per second, >= 0
  bool UseGravity() const { return _useGravity; }
  void SetUseGravity(bool useGravity);
  // A kinematic body is moved only by its node; it pushes dynamic bodies and ignores forces.
  bool IsKinematic() const { return _isKinematic; }
  void SetKinematic(bool kinematic);

  // Velocity of the centre of mass, units/s, world space; zero while not in the world. Setting it
  // takes effect at once and wakes the body; it is ignored for a kinematic body or one that is not
  // in the world (use AddForce with VelocityChange to push a body that is about to enter).
  glm::vec3 Velocity() const;
  void SetVelocity(const glm::vec3& velocity);
  // Radians per second about world axes; the same rules as the velocity.
  glm::vec3 AngularVelocity() const;
  void SetAngularVelocity(const glm::vec3& angularVelocity);

  void AddForce(const glm::vec3& force, ForceMode mode = ForceMode::Force);
  void AddTorque(const glm::vec3& torque, ForceMode mode = ForceMode::Force);
  // A force at a world point: the force through the centre of mass plus its torque about it.
  void AddForceAtPosition(const glm::vec3& force, const glm::vec3& worldPoint, ForceMode mode = ForceMode::Force);

  // Where the centre of mass is, world space (the node's position while the body is not in the world).
  glm::vec3 WorldCenterOfMass() const;
  // Principal moments of inertia, kg·units² (zero while the body is not in the world).
  glm::vec3 InertiaTensor() const;

  bool IsSleeping() const;
  void Sleep();
  void WakeUp();
  bool IsInWorld() const { return _record != nullptr; }

  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

  static void Reflect(Reflector<RigidBody>& r);

 private:
  friend class PhysicsWorld;
  friend struct physics_detail::Access;
  PhysicsWorld& World() const;
  void SettingsChanged();
  bool HasPendingMotion() const;

  float _mass = 1.f;
  float _density = 0.f;
  float _drag = 0.f;
  float _angularDrag = 0.05f;
  bool _useGravity = true;
  bool _isKinematic = false;

  // Added since the last step; consumed by the world's next step.
  glm::vec3 _force{0.f}, _acceleration{0.f}, _impulse{0.f}, _velocityChange{0.f};
  glm::vec3 _torque{0.f}, _angularAcceleration{0.f}, _angularImpulse{0.f}, _angularVelocityChange{0.f};

  mutable PhysicsWorld* _world = nullptr;
  physics_detail::BodyRecord* _record = nullptr;  // owned by the world
};

}  // namespace cg
