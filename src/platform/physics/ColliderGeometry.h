#pragma once
// Private to the physics module: exact queries on the primitive shapes (box, sphere, capsule) in
// world units, with the shape placed by a pose (position and rotation, no scale: the dimensions
// are already scaled). Bullet answers for meshes; these answer for primitives, which is both
// exact (Bullet's iterative casts stop within about 1e-3 units) and several times faster.
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include <cstdint>

namespace cg::physics_detail {

enum class ShapeKind : uint8_t { Box, Sphere, Capsule, ConvexMesh, TriangleMesh };

struct Geometry {
  ShapeKind kind = ShapeKind::Box;
  glm::vec3 halfExtents{0.5f};  // box
  float radius = 0.5f;          // sphere, capsule
  float halfSegment = 0.f;      // capsule: half the distance between its two sphere centres
  int axis = 1;                 // capsule: local axis of the segment
};

struct Pose {
  glm::vec3 position{0.f};
  glm::quat rotation{1.f, 0.f, 0.f, 0.f};
};

struct CastResult {
  float distance = 0.f;
  glm::vec3 point{0.f};
  glm::vec3 normal{0.f};
};

inline bool IsPrimitive(ShapeKind k) { return k == ShapeKind::Box || k == ShapeKind::Sphere || k == ShapeKind::Capsule; }

// Sweeps a sphere of radius r (0: a ray) from origin along the unit direction dir over at most
// maxDistance. A shape that the sphere (or ray origin) overlaps at the start is not hit.
bool SweepSpherePrimitive(const Geometry& g, const Pose& pose, const glm::vec3& origin, const glm::vec3& dir,
                          float maxDistance, float r, CastResult& out);
// Closest point of the solid shape; p itself when inside.
glm::vec3 ClosestPointPrimitive(const Geometry& g, const Pose& pose, const glm::vec3& p);
void PrimitiveAabb(const Geometry& g, const Pose& pose, glm::vec3& min, glm::vec3& max);
float PrimitiveVolume(const Geometry& g);
// Principal moments about the centre in the shape's own frame, for a uniform density.
glm::vec3 PrimitiveInertia(const Geometry& g, float mass);

glm::vec3 ClosestPointOnSegment(const glm::vec3& p, const glm::vec3& a, const glm::vec3& b);
glm::vec3 ClosestPointOnTriangle(const glm::vec3& p, const glm::vec3& a, const glm::vec3& b, const glm::vec3& c);
// Entry distance of a ray (unit dir) into a sphere, origin outside; false when it misses.
bool RaySphere(const glm::vec3& o, const glm::vec3& d, const glm::vec3& center, float radius, float& t);
// Entry distance into the capsule around segment a-b; origin outside.
bool RayCapsule(const glm::vec3& o, const glm::vec3& d, const glm::vec3& a, const glm::vec3& b, float radius, float& t);

}  // namespace cg::physics_detail
