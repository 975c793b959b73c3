#include "platform/render/Geometry.h"

#include <cmath>

namespace cg {

Plane Plane::FromEquation(const glm::vec4& abcd) {
  const glm::vec3 n(abcd);
  const float len = glm::length(n);
  if (len < 1e-20f) return {};
  return {n / len, abcd.w / len};
}

void Bounds::Encapsulate(const glm::vec3& p) {
  if (IsEmpty()) {
    center = p;
    extents = glm::vec3(0.f);
    return;
  }
  *this = FromMinMax(glm::min(Min(), p), glm::max(Max(), p));
}

void Bounds::Encapsulate(const Bounds& b) {
  if (b.IsEmpty()) return;
  if (IsEmpty()) {
    *this = b;
    return;
  }
  *this = FromMinMax(glm::min(Min(), b.Min()), glm::max(Max(), b.Max()));
}

void Bounds::Expand(float amount) {
  if (!IsEmpty()) extents = glm::max(extents + glm::vec3(amount * 0.5f), glm::vec3(0.f));
}

bool Bounds::Contains(const glm::vec3& p) const {
  if (IsEmpty()) return false;
  const glm::vec3 d = glm::abs(p - center);
  return d.x <= extents.x && d.y <= extents.y && d.z <= extents.z;
}

Bounds Bounds::Transformed(const glm::mat4& m) const {
  if (IsEmpty()) return *this;
  const glm::vec3 c(m * glm::vec4(center, 1.f));
  // Each new half size is the sum of the absolute projections of the old axes.
  const glm::mat3 a(m);
  glm::vec3 e(0.f);
  for (int col = 0; col < 3; ++col) e += glm::abs(a[col]) * extents[col];
  return {c, e};
}

FrustumPlanes ExtractFrustumPlanes(const glm::mat4& vp) {
  // glm stores columns; row i of the matrix is (vp[0][i], vp[1][i], vp[2][i], vp[3][i]).
  auto row = [&](int i) { return glm::vec4(vp[0][i], vp[1][i], vp[2][i], vp[3][i]); };
  const glm::vec4 r0 = row(0), r1 = row(1), r2 = row(2), r3 = row(3);
  return {Plane::FromEquation(r3 + r0), Plane::FromEquation(r3 - r0), Plane::FromEquation(r3 + r1),
          Plane::FromEquation(r3 - r1), Plane::FromEquation(r3 + r2), Plane::FromEquation(r3 - r2)};
}

bool TestPlanesAabb(std::span<const Plane> planes, const Bounds& b) {
  if (b.IsEmpty()) return false;
  for (const Plane& p : planes) {
    // The corner of the box furthest along the normal decides.
    const float reach = glm::dot(glm::abs(p.normal), b.extents);
    if (p.GetDistanceToPoint(b.center) + reach < 0.f) return false;
  }
  return true;
}

}  // namespace cg
