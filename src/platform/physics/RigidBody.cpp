// The settings and the force accumulators of a rigid body; the world consumes them each step.
#include "platform/physics/RigidBody.h"

#include "platform/content/Reflect.h"
#include "platform/core/Log.h"
#include "platform/scene/Node.h"

#include <cmath>

namespace cg {

namespace {

bool Finite(const glm::vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// NaN fails the comparison and infinity fails the second test, so both become 0, just as a
// negative drag such as -2 does.
float NonNegative(float v) { return v > 0.f && std::isfinite(v) ? v : 0.f; }

}  // namespace

void RigidBody::SetMass(float kilograms) {
  // Written as a negated comparison so that NaN, for which every ordering test is false, is
  // refused together with zero and negative values.
  if (!(kilograms > 0.f) || !std::isfinite(kilograms)) {
    Log::Error(fmt::format("RigidBody::SetMass on '{}': the mass must be a positive number of kilograms, got {}; unchanged",
                           GetNode().Path(), kilograms));
    return;
  }
  _mass = kilograms;
  // A density of 0 is what says the mass was set directly, so an old density left here would keep
  // density mode on.
  _density = 0.f;
  SettingsChanged();
}

void RigidBody::SetDensity(float density) {
  if (!(density > 0.f) || !std::isfinite(density)) {
    Log::Error(fmt::format("RigidBody::SetDensity on '{}': the density must be positive (kg per cubic unit), got {}; unchanged",
                           GetNode().Path(), density));
    return;
  }
  _density = density;
  SettingsChanged();
}

void RigidBody::SetDrag(float drag) { _drag = NonNegative(drag); }
void RigidBody::SetAngularDrag(float angularDrag) { _angularDrag = NonNegative(angularDrag); }
void RigidBody::SetUseGravity(bool useGravity) { _useGravity = useGravity; }

void RigidBody::SetKinematic(bool kinematic) {
  // Setting the value it already has returns here, so SettingsChanged runs only on a real switch.
  if (_isKinematic == kinematic) return;
  _isKinematic = kinematic;
  SettingsChanged();
}

// Adds to the sums that wait for the world's next step. A non-finite input has to be stopped here:
// once NaN is in a sum, every later addition leaves it NaN.
void RigidBody::AddForce(const glm::vec3& force, ForceMode mode) {
  if (!Finite(force)) {
    Log::Error("RigidBody::AddForce on '" + GetNode().Path() + "': the force must be finite; ignored");
    return;
  }
  // Each mode has its own sum because mass and step length enter differently. With mass 2 and a
  // step of 0.02, an input of 10 changes the velocity, before drag, by 0.1 as Force, 0.2 as
  // Acceleration, 5 as Impulse and 10 as VelocityChange.
  switch (mode) {
    case ForceMode::Force: _force += force; break;
    case ForceMode::Acceleration: _acceleration += force; break;
    case ForceMode::Impulse: _impulse += force; break;
    case ForceMode::VelocityChange: _velocityChange += force; break;
  }
}

void RigidBody::AddTorque(const glm::vec3& torque, ForceMode mode) {
  if (!Finite(torque)) {
    Log::Error("RigidBody::AddTorque on '" + GetNode().Path() + "': the torque must be finite; ignored");
    return;
  }
  switch (mode) {
    case ForceMode::Force: _torque += torque; break;
    case ForceMode::Acceleration: _angularAcceleration += torque; break;
    case ForceMode::Impulse: _angularImpulse += torque; break;
    case ForceMode::VelocityChange: _angularVelocityChange += torque; break;
  }
}

void RigidBody::AddForceAtPosition(const glm::vec3& force, const glm::vec3& worldPoint, ForceMode mode) {
  // Both inputs are checked before either call, so a bad point cannot leave the linear half
  // applied without its torque.
  if (!Finite(force) || !Finite(worldPoint)) {
    Log::Error("RigidBody::AddForceAtPosition on '" + GetNode().Path() + "': the force and the point must be finite; ignored");
    return;
  }
  AddForce(force, mode);
  // The lever arm runs from the centre of mass, as it is now, to the point. A force (0, 3, 0)
  // applied 2 units along +x from the centre gives the torque (0, 0, 6).
  AddTorque(glm::cross(worldPoint - WorldCenterOfMass(), force), mode);
}

// Tests the sums and not whether something was added: forces of +5 and -5 on one axis cancel
// exactly and count as no pending motion.
bool RigidBody::HasPendingMotion() const {
  const glm::vec3 z(0.f);
  return _force != z || _acceleration != z || _impulse != z || _velocityChange != z || _torque != z ||
         _angularAcceleration != z || _angularImpulse != z || _angularVelocityChange != z;
}

void RigidBody::Reflect(Reflector<RigidBody>& r) {
  r.Field("mass", &RigidBody::_mass).Range(1e-6, 1e9).Doc("kilograms (unless density is set)");
  // The range includes 0, which SetDensity refuses, because here 0 is the way to choose the mass
  // field.
  r.Field("density", &RigidBody::_density).Range(0.0, 1e9).Doc("kg per cubic unit of the colliders' volume; 0: use mass");
  r.Field("drag", &RigidBody::_drag).Range(0.0, 1e6).Doc("linear drag per second: v /= 1 + drag * dt each step");
  r.Field("angularDrag", &RigidBody::_angularDrag).Range(0.0, 1e6).Doc("angular drag per second");
  r.Field("useGravity", &RigidBody::_useGravity);
  r.Field("isKinematic", &RigidBody::_isKinematic).Doc("moved only by its node; pushes dynamic bodies");
}

}  // namespace cg
