/*
 * Lays slow sine waves and an occasional half-sine bump over the pose the node had at Awake.
 * Update advances the sway clock, draws the next bump once one has ended and writes the pose.
 * OffsetAt and AnglesAt only read state, so a caller can ask for a time without moving the node.
 */
#include "enemies/VehicleSway.h"

#include "platform/core/MathUtil.h"
#include "platform/core/Random.h"
#include "platform/scene/Node.h"
#include "platform/scene/Time.h"

#include <algorithm>
#include <cmath>

namespace cg {
namespace {

constexpr float kTwoPi = 6.28318530718f;

// A zero amplitude or a period that is not positive gives no motion, which also keeps the division
// defined. With period 2 and phase 0, t = 0.5 gives sin(pi / 2), the full amplitude.
float Wave(float amplitude, float period, float phase, float t) {
  if (amplitude == 0.f || period <= 0.f) return 0.f;
  return amplitude * std::sin(kTwoPi * t / period + phase);
}

}  // namespace

void VehicleSway::Awake() {
  Node& node = GetNode();
  _restPosition = node.LocalPosition();
  _restRotation = node.LocalRotation();
  _phase = {Random::Range(0.f, kTwoPi), Random::Range(0.f, kTwoPi), Random::Range(0.f, kTwoPi)};
  // If the maximum lies below the minimum, both bounds become the minimum.
  _bumpStart = Random::Range(bumpIntervalMin, std::max(bumpIntervalMin, bumpIntervalMax));
}

float VehicleSway::BumpAt(float seconds) const {
  if (bumpHeight == 0.f && bumpPitch == 0.f) return 0.f;
  if (bumpDuration <= 0.f || seconds < _bumpStart || seconds > _bumpStart + bumpDuration) return 0.f;
  // Half a turn over the bump: with a duration of 0.3, 0.15 s after the start gives sin(pi / 2) =
  // 1.
  return std::sin(kTwoPi * 0.5f * (seconds - _bumpStart) / bumpDuration);
}

glm::vec3 VehicleSway::OffsetAt(float seconds) const {
  return {0.f, Wave(heave, heavePeriod, _phase.x, seconds) + bumpHeight * BumpAt(seconds), 0.f};
}

glm::vec3 VehicleSway::AnglesAt(float seconds) const {
  // Nose up is a negative turn about x (y up, z forward, left-handed).
  return {Wave(pitch, pitchPeriod, _phase.y, seconds) - bumpPitch * BumpAt(seconds), 0.f,
          Wave(roll, rollPeriod, _phase.z, seconds)};
}

void VehicleSway::Update() {
  const float dt = GetTime().DeltaTime();
  if (dt <= 0.f) return;
  _time += dt;
  // Redrawn only after the bump has run out, so the interval is the pause between bumps, not the
  // distance between their starts.
  if ((bumpHeight != 0.f || bumpPitch != 0.f) && _time > _bumpStart + bumpDuration)
    _bumpStart = _time + Random::Range(bumpIntervalMin, std::max(bumpIntervalMin, bumpIntervalMax));
  // Built from the rest pose each time, so the sway does not add up to a drift.
  GetNode().SetLocalPositionAndRotation(_restPosition + OffsetAt(_time), _restRotation * EulerToQuat(AnglesAt(_time)));
}

void VehicleSway::Reflect(Reflector<VehicleSway>& r) {
  r.Field("heave", &VehicleSway::heave).Range(0, 10).Doc("units up and down");
  r.Field("heavePeriod", &VehicleSway::heavePeriod).Range(0.05, 60).Doc("seconds");
  r.Field("pitch", &VehicleSway::pitch).Range(0, 45).Doc("degrees nose up and down");
  r.Field("pitchPeriod", &VehicleSway::pitchPeriod).Range(0.05, 60).Doc("seconds");
  r.Field("roll", &VehicleSway::roll).Range(0, 45).Doc("degrees side to side");
  r.Field("rollPeriod", &VehicleSway::rollPeriod).Range(0.05, 60).Doc("seconds");
  r.Field("bumpHeight", &VehicleSway::bumpHeight).Range(0, 10).Doc("units a bump lifts the body; 0: none");
  r.Field("bumpPitch", &VehicleSway::bumpPitch).Range(0, 45).Doc("degrees a bump tips the nose up");
  r.Field("bumpDuration", &VehicleSway::bumpDuration).Range(0.01, 10).Doc("seconds of one bump");
  r.Field("bumpIntervalMin", &VehicleSway::bumpIntervalMin).Range(0, 60).Doc("shortest pause between bumps, seconds");
  r.Field("bumpIntervalMax", &VehicleSway::bumpIntervalMax).Range(0, 60).Doc("longest pause between bumps, seconds");
}

}  // namespace cg
