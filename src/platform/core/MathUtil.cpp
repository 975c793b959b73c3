/*
 * Converts between Euler angles, quaternions and matrices, with small helpers for angles and
 * interpolation. QuatToEuler picks its matrix elements to suit the Y, X, Z product in EulerToQuat,
 * so the two must change together.
 */
#include "platform/core/MathUtil.h"

#include <algorithm>
#include <cmath>

namespace cg {

namespace {
float Wrap360(float d) {
  d = std::fmod(d, 360.f);
  if (d < 0.f) d += 360.f;
  // A tiny negative such as -1e-6 plus 360 rounds to exactly 360 in float; this brings it back to
  // 0.
  if (d >= 360.f) d -= 360.f;
  return d;
}
}  // namespace

glm::quat EulerToQuat(const glm::vec3& deg) {
  const glm::vec3 r = glm::radians(deg);
  const glm::quat qx = glm::angleAxis(r.x, kRight);
  const glm::quat qy = glm::angleAxis(r.y, kUp);
  const glm::quat qz = glm::angleAxis(r.z, kForward);
  return qy * qx * qz;
}

glm::vec3 QuatToEuler(const glm::quat& q) {
  const glm::mat3 m = glm::mat3_cast(glm::normalize(q));
  // glm is column-major: m[col][row]. For R = Ry Rx Rz, R(1,2) = -sin x.
  const float r12 = m[2][1];
  float x, y, z;
  // Below this limit cos x is large enough for both atan2 calls; at 90 degrees of X their
  // arguments all vanish.
  if (std::abs(r12) < 0.9999f) {
    x = std::asin(std::clamp(-r12, -1.f, 1.f));
    y = std::atan2(m[2][0], m[2][2]);
    z = std::atan2(m[0][1], m[1][1]);
  } else {  // gimbal lock: fold Z into Y
    x = r12 < 0.f ? glm::half_pi<float>() : -glm::half_pi<float>();
    y = std::atan2(-m[0][2], m[0][0]);
    z = 0.f;
  }
  return {Wrap360(glm::degrees(x)), Wrap360(glm::degrees(y)), Wrap360(glm::degrees(z))};
}

glm::quat LookRotation(const glm::vec3& forward, const glm::vec3& up) {
  const float len = glm::length(forward);
  if (len < 1e-6f) return glm::quat(1.f, 0.f, 0.f, 0.f);
  const glm::vec3 f = forward / len;
  glm::vec3 r = glm::cross(up, f);
  if (glm::dot(r, r) < 1e-10f) {
    // forward parallel to up: any right vector perpendicular to forward will do
    r = glm::cross(std::abs(f.x) < 0.9f ? kRight : kUp, f);
  }
  r = glm::normalize(r);
  const glm::vec3 u = glm::cross(f, r);
  glm::mat3 m;
  m[0] = r;
  m[1] = u;
  m[2] = f;
  return glm::normalize(glm::quat_cast(m));
}

float AngleBetween(const glm::quat& a, const glm::quat& b) {
  // q and -q are the same rotation, hence abs; min stops a dot product rounded above 1 from making
  // acos return NaN.
  const float d = std::min(std::abs(glm::dot(glm::normalize(a), glm::normalize(b))), 1.f);
  return glm::degrees(2.f * std::acos(d));
}

float DeltaAngle(float a, float b) {
  // From 350 to 10, fmod gives -340 and adding 360 yields 20. Both 180 and -180 come out as 180.
  float d = std::fmod(b - a, 360.f);
  if (d > 180.f) d -= 360.f;
  if (d <= -180.f) d += 360.f;
  return d;
}

float InverseLerp(float a, float b, float v) {
  if (a == b) return 0.f;
  return std::clamp((v - a) / (b - a), 0.f, 1.f);
}

float Clamp01(float v) { return std::clamp(v, 0.f, 1.f); }

glm::mat4 TRS(const glm::vec3& t, const glm::quat& r, const glm::vec3& s) {
  glm::mat4 m = glm::mat4_cast(r);
  // Scaling the rotation's columns multiplies by the scale on the right, so scale acts first, then
  // rotation, then translation.
  m[0] *= s.x;
  m[1] *= s.y;
  m[2] *= s.z;
  m[3] = glm::vec4(t, 1.f);
  return m;
}

}  // namespace cg
