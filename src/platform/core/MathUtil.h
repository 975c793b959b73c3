#pragma once
// One coordinate convention everywhere: Y up, +Z forward, X right (left-handed, as seen on
// screen); Euler angles are in degrees and apply Z, then X, then Y. The OpenGL back end converts.
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace cg {

inline constexpr glm::vec3 kForward{0.f, 0.f, 1.f};
inline constexpr glm::vec3 kUp{0.f, 1.f, 0.f};
inline constexpr glm::vec3 kRight{1.f, 0.f, 0.f};

// Rotation from Euler angles in degrees (Z first, then X, then Y).
glm::quat EulerToQuat(const glm::vec3& degrees);
// Euler angles in degrees, each in [0, 360), that EulerToQuat turns back into q.
glm::vec3 QuatToEuler(const glm::quat& q);
// The rotation whose forward is `forward` and whose up is as close to `up` as possible.
// A zero forward gives the identity.
glm::quat LookRotation(const glm::vec3& forward, const glm::vec3& up = kUp);
// Angle in degrees between two rotations.
float AngleBetween(const glm::quat& a, const glm::quat& b);
// Shortest signed difference b - a in degrees, in (-180, 180].
float DeltaAngle(float a, float b);
float InverseLerp(float a, float b, float v);  // 0 when a == b
float Clamp01(float v);
glm::mat4 TRS(const glm::vec3& t, const glm::quat& r, const glm::vec3& s);

}  // namespace cg
