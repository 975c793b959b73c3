#pragma once
// The motion of a vehicle's body on what it runs on: a boat heaves, pitches and rolls on the
// swell, a truck rocks on its springs; now and then a bump (a wave crest, a rut in the ice)
// throws the body up and tips its nose. Each motion is a sine of its own period with a phase
// drawn per unit, so vehicles of one wave never move in step.
//
// It writes its node's local pose around the pose the node had when it woke, so it must sit on
// a node that nothing else animates (between the model's fixed turn and the rolling node).
#include "platform/content/Reflect.h"
#include "platform/scene/Component.h"

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace cg {

class VehicleSway final : public Component {
 public:
  using Component::Component;

  float heave = 0.f;          // units up and down
  float heavePeriod = 2.f;    // seconds
  float pitch = 0.f;          // degrees nose up and down
  float pitchPeriod = 2.f;    // seconds
  float roll = 0.f;           // degrees side to side
  float rollPeriod = 3.f;     // seconds
  float bumpHeight = 0.f;     // units a bump lifts the body; 0: no bumps
  float bumpPitch = 0.f;      // degrees a bump tips the nose up
  float bumpDuration = 0.3f;  // seconds of one bump
  float bumpIntervalMin = 1.f;  // seconds between bumps, drawn uniformly
  float bumpIntervalMax = 3.f;

  // The offset from the rest pose at `seconds` of sway time: height and Euler angles.
  glm::vec3 OffsetAt(float seconds) const;
  glm::vec3 AnglesAt(float seconds) const;
  float SwayTime() const { return _time; }
  const glm::vec3& RestPosition() const { return _restPosition; }

  void Awake() override;
  void Update() override;

  static void Reflect(Reflector<VehicleSway>& r);

 private:
  // 0..1..0 over the bump that covers `seconds`, 0 between bumps.
  float BumpAt(float seconds) const;

  glm::vec3 _restPosition{0.f};
  glm::quat _restRotation{1.f, 0.f, 0.f, 0.f};
  glm::vec3 _phase{0.f};  // of heave, pitch and roll, radians
  float _time = 0.f;
  float _bumpStart = -1.f;  // sway time of the current or next bump
};

}  // namespace cg
