#pragma once
// Small geometric records shared by cameras, culling and renderers: rays, planes and axis-aligned
// boxes, all in world units unless a call says otherwise.
#include <glm/glm.hpp>

#include <array>
#include <span>

namespace cg {

struct Ray {
  glm::vec3 origin{0.f};
  glm::vec3 direction{0.f, 0.f, 1.f};  // unit length when made by a camera
  glm::vec3 GetPoint(float distance) const { return origin + direction * distance; }
};

// The points p with dot(normal, p) + distance == 0. Signed distances are positive on the side the
// normal points to; for frustum planes that side is the inside.
struct Plane {
  glm::vec3 normal{0.f, 1.f, 0.f};  // unit length
  float distance = 0.f;
  float GetDistanceToPoint(const glm::vec3& p) const { return glm::dot(normal, p) + distance; }
  // From a plane equation (a, b, c, d) that need not be normalised; a zero normal gives the
  // default plane.
  static Plane FromEquation(const glm::vec4& abcd);
};

// An axis-aligned box. A default box is empty: it holds no point until Encapsulate is called.
struct Bounds {
  glm::vec3 center{0.f};
  glm::vec3 extents{-1.f};  // half sizes; negative means empty

  static Bounds FromMinMax(const glm::vec3& min, const glm::vec3& max) {
    return {(min + max) * 0.5f, (max - min) * 0.5f};
  }
  bool IsEmpty() const { return extents.x < 0.f || extents.y < 0.f || extents.z < 0.f; }
  glm::vec3 Min() const { return center - extents; }
  glm::vec3 Max() const { return center + extents; }
  glm::vec3 Size() const { return extents * 2.f; }
  void Encapsulate(const glm::vec3& p);
  void Encapsulate(const Bounds& b);
  void Expand(float amount);  // grows every side by amount / 2
  bool Contains(const glm::vec3& p) const;
  // The box around this box after the affine transform m (an empty box stays empty).
  Bounds Transformed(const glm::mat4& m) const;
};

// Frustum planes in the order left, right, bottom, top, near, far.
using FrustumPlanes = std::array<Plane, 6>;

// The six planes of the frustum of a view-projection matrix whose clip depth runs from -w to w,
// normals pointing inwards.
FrustumPlanes ExtractFrustumPlanes(const glm::mat4& viewProjection);
// False only when the whole box lies behind one of the planes (conservative: a box near a corner
// of the frustum may pass without being visible). An empty box never passes.
bool TestPlanesAabb(std::span<const Plane> planes, const Bounds& bounds);

}  // namespace cg
