/*
 * Answers sphere sweeps, closest points, bounds, volume and inertia for boxes, spheres and
 * capsules in closed form, without shared state. A sweep becomes a ray against the shape grown by
 * the moving sphere's radius: spheres and capsules take a larger radius, while a box is solved in
 * its own frame with its rounded edges treated as capsules. Overlap at the start is rejected
 * before the ray tests, which expect an origin outside. Mesh kinds fall through to the default
 * branches, which report no hit, the input point or zero sizes.
 */
#include "platform/physics/ColliderGeometry.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace cg::physics_detail {

namespace {

constexpr float kPi = 3.14159265358979323846f;
constexpr float kInf = std::numeric_limits<float>::infinity();

glm::vec3 Axis(int axis) {
  glm::vec3 a(0.f);
  a[axis] = 1.f;
  return a;
}

// World-space centres of the two end spheres. With a halfSegment of 0 they coincide, and the
// segment and ray helpers then treat the capsule as a sphere.
void CapsuleEnds(const Geometry& g, const Pose& pose, glm::vec3& a, glm::vec3& b) {
  const glm::vec3 off = pose.rotation * (Axis(g.axis) * g.halfSegment);
  a = pose.position - off;
  b = pose.position + off;
}

// A ray counts as starting inside when its origin is on or in the shape; a sphere only when it
// truly overlaps, so that a sphere resting against a wall can still be cast away from it.
bool StartsOverlapping(float distanceSquared, float shapeRadius, float castRadius) {
  const float reach = shapeRadius + castRadius;
  return castRadius > 0.f ? distanceSquared < reach * reach : distanceSquared <= reach * reach;
}

// Sweep against an axis-aligned box centred at the origin: the sphere's centre against the box
// grown by r, whose edges and corners are rounded (capsules along the edges).
bool SweepBoxLocal(const glm::vec3& o, const glm::vec3& d, float maxT, float r, const glm::vec3& h, CastResult& out) {
  // The nearest point of the box, equal to o when o is inside. The distance is measured from the
  // box itself, hence the shape radius of 0 in the overlap test.
  const glm::vec3 q = glm::clamp(o, -h, h);
  const glm::vec3 oq = o - q;
  if (StartsOverlapping(glm::dot(oq, oq), 0.f, r)) return false;

  const glm::vec3 e = h + glm::vec3(r);
  float tmin = 0.f, tmax = maxT;
  int entryAxis = -1;
  for (int i = 0; i < 3; ++i) {
    // Parallel to this pair of faces, the ray can never enter between them, so it must already be
    // there; this also avoids dividing by almost zero.
    if (std::abs(d[i]) < 1e-12f) {
      if (o[i] < -e[i] || o[i] > e[i]) return false;
      continue;
    }
    const float inv = 1.f / d[i];
    float t1 = (-e[i] - o[i]) * inv;
    float t2 = (e[i] - o[i]) * inv;
    if (t1 > t2) std::swap(t1, t2);
    // tmin is the latest entry and tmax the earliest exit over the axes. With e.x = 1, o.x = -5
    // and d.x = 1 the ray is between the x faces from 4 to 6. As tmin starts at 0, a box behind
    // the origin has its exit below tmin and is dropped.
    if (t1 > tmin) {
      tmin = t1;
      entryAxis = i;
    }
    tmax = std::min(tmax, t2);
    if (tmin > tmax) return false;
  }

  if (r <= 0.f) {
    // Without an entry axis there is no face to take the normal from.
    if (entryAxis < 0) return false;
    out.distance = tmin;
    out.point = o + d * tmin;
    out.normal = glm::vec3(0.f);
    out.normal[entryAxis] = d[entryAxis] > 0.f ? -1.f : 1.f;
    return true;
  }

  // Where the centre enters the grown box decides which part of the rounded box it meets: a face
  // (at most one coordinate beyond the original box), an edge (two) or a corner (three).
  const glm::vec3 p = o + d * tmin;
  int outsideCount = 0, insideAxis = 0;
  glm::vec3 sign(1.f);
  for (int i = 0; i < 3; ++i) {
    sign[i] = p[i] < 0.f ? -1.f : 1.f;
    // For h = (1,1,1), r = 0.5 and p = (1.5, 1.2, 0), x and y lie beyond the box and z does not,
    // so the edge along z is tested: the capsule from (1,1,-1) to (1,1,1).
    if (p[i] < -h[i] || p[i] > h[i]) {
      ++outsideCount;
    } else {
      insideAxis = i;
    }
  }
  float t = tmin;
  if (outsideCount >= 2) {
    const glm::vec3 corner = sign * h;
    float best = kInf;
    if (outsideCount == 2) {
      glm::vec3 a = corner, b = corner;
      a[insideAxis] = -h[insideAxis];
      b[insideAxis] = h[insideAxis];
      float tt;
      if (RayCapsule(o, d, a, b, r, tt)) best = tt;
    } else {
      // Three edges meet at the corner. Flipping one coordinate of the corner at a time gives the
      // far end of each, and the nearest hit wins.
      for (int k = 0; k < 3; ++k) {
        glm::vec3 b = corner;
        b[k] = -corner[k];
        float tt;
        if (RayCapsule(o, d, corner, b, r, tt) && tt < best) best = tt;
      }
    }
    // If every capsule is missed, best is still infinite and fails against a finite maxT, as does
    // a hit that lies too far.
    if (!(best <= maxT)) return false;
    t = best;
  }
  const glm::vec3 centre = o + d * t;
  // The distance is the travel of the sphere's centre, but the contact point lies on the original
  // box, not on the grown one. The normal points from the contact to the centre.
  const glm::vec3 contact = glm::clamp(centre, -h, h);
  glm::vec3 n = centre - contact;
  const float len = glm::length(n);
  out.distance = t;
  out.point = contact;
  out.normal = len > 1e-12f ? n / len : -d;
  return true;
}

}  // namespace

glm::vec3 ClosestPointOnSegment(const glm::vec3& p, const glm::vec3& a, const glm::vec3& b) {
  const glm::vec3 ab = b - a;
  const float len2 = glm::dot(ab, ab);
  if (len2 <= 0.f) return a;
  const float t = std::clamp(glm::dot(p - a, ab) / len2, 0.f, 1.f);
  return a + ab * t;
}

glm::vec3 ClosestPointOnTriangle(const glm::vec3& p, const glm::vec3& a, const glm::vec3& b, const glm::vec3& c) {
  // Voronoi regions of the vertices, then the edges, then the face.
  const glm::vec3 ab = b - a, ac = c - a, ap = p - a;
  // d1 to d6 are the dot products of the edges ab and ac with the vectors from a, b and c to p.
  // Their signs tell which region p projects into, and they are reused for the weights below.
  const float d1 = glm::dot(ab, ap), d2 = glm::dot(ac, ap);
  if (d1 <= 0.f && d2 <= 0.f) return a;
  const glm::vec3 bp = p - b;
  const float d3 = glm::dot(ab, bp), d4 = glm::dot(ac, bp);
  if (d3 >= 0.f && d4 <= d3) return b;
  const float vc = d1 * d4 - d3 * d2;
  // The quotient is the fraction along ab. With ab of length 4 and p projecting 1 from a, d1 = 4
  // and d3 = -12, which gives 0.25.
  if (vc <= 0.f && d1 >= 0.f && d3 <= 0.f) return a + ab * (d1 / (d1 - d3));
  const glm::vec3 cp = p - c;
  const float d5 = glm::dot(ab, cp), d6 = glm::dot(ac, cp);
  if (d6 >= 0.f && d5 <= d6) return c;
  const float vb = d5 * d2 - d1 * d6;
  if (vb <= 0.f && d2 >= 0.f && d6 <= 0.f) return a + ac * (d2 / (d2 - d6));
  const float va = d3 * d6 - d5 * d4;
  if (va <= 0.f && (d4 - d3) >= 0.f && (d5 - d6) >= 0.f) return b + (c - b) * ((d4 - d3) / ((d4 - d3) + (d5 - d6)));
  const float sum = va + vb + vc;
  if (sum == 0.f) return a;  // degenerate triangle
  const float v = vb / sum, w = vc / sum;
  return a + ab * v + ac * w;
}

// Solves the quadratic for a unit d, which makes its leading coefficient 1. From (-5,0,0) along +x
// to a unit sphere at the origin, b = -5 and c = 24, so disc = 1 and t = 4. On a miss t is left
// untouched.
bool RaySphere(const glm::vec3& o, const glm::vec3& d, const glm::vec3& center, float radius, float& t) {
  const glm::vec3 m = o - center;
  const float b = glm::dot(m, d);
  const float c = glm::dot(m, m) - radius * radius;
  if (c > 0.f && b > 0.f) return false;
  const float disc = b * b - c;
  if (disc < 0.f) return false;
  t = std::max(0.f, -b - std::sqrt(disc));
  return true;
}

// The capsule is the union of a cylinder and two spheres, so the smallest entry distance of the
// three is the answer. The flat ends of the cylinder lie inside the spheres and need no test.
bool RayCapsule(const glm::vec3& o, const glm::vec3& d, const glm::vec3& a, const glm::vec3& b, float radius, float& t) {
  float best = kInf;
  const glm::vec3 ab = b - a;
  const float len = glm::length(ab);
  if (len > 1e-9f) {
    // The side: the infinite cylinder, in the plane across the axis, limited to the segment.
    const glm::vec3 u = ab / len;
    const glm::vec3 oa = o - a;
    const float oaU = glm::dot(oa, u), dU = glm::dot(d, u);
    const glm::vec3 w = oa - u * oaU, e = d - u * dU;
    const float A = glm::dot(e, e);
    // A ray parallel to the axis cannot enter through the side; only the end spheres are left to
    // test.
    if (A > 1e-12f) {
      const float B = glm::dot(w, e);
      const float C = glm::dot(w, w) - radius * radius;
      const float disc = B * B - A * C;
      if (disc >= 0.f) {
        const float tt = (-B - std::sqrt(disc)) / A;
        const float y = oaU + tt * dU;
        if (tt >= 0.f && y >= 0.f && y <= len) best = tt;
      }
    }
  }
  float ts;
  if (RaySphere(o, d, a, radius, ts) && ts < best) best = ts;
  if (len > 1e-9f && RaySphere(o, d, b, radius, ts) && ts < best) best = ts;
  if (best == kInf) return false;
  t = best;
  return true;
}

bool SweepSpherePrimitive(const Geometry& g, const Pose& pose, const glm::vec3& origin, const glm::vec3& dir,
                          float maxDistance, float r, CastResult& out) {
  switch (g.kind) {
    case ShapeKind::Box: {
      // The conjugate is the inverse only for a unit quaternion. Rotation keeps lengths, so the
      // local distance is valid in the world as it is.
      const glm::quat inv = glm::conjugate(pose.rotation);
      const glm::vec3 lo = inv * (origin - pose.position);
      const glm::vec3 ld = inv * dir;
      CastResult local;
      if (!SweepBoxLocal(lo, ld, maxDistance, r, g.halfExtents, local)) return false;
      out.distance = local.distance;
      out.point = pose.position + pose.rotation * local.point;
      out.normal = pose.rotation * local.normal;
      return true;
    }
    case ShapeKind::Sphere: {
      const glm::vec3 m = origin - pose.position;
      if (StartsOverlapping(glm::dot(m, m), g.radius, r)) return false;
      float t;
      if (!RaySphere(origin, dir, pose.position, g.radius + r, t) || t > maxDistance) return false;
      const glm::vec3 centre = origin + dir * t;
      glm::vec3 n = centre - pose.position;
      const float len = glm::length(n);
      n = len > 1e-12f ? n / len : -dir;
      // The point is on the original surface. For a shape of radius 1, r = 0.5 and a head-on start
      // 5 from its centre, t is 3.5 and the contact lies 1 from the centre.
      out = {t, pose.position + n * g.radius, n};
      return true;
    }
    case ShapeKind::Capsule: {
      glm::vec3 a, b;
      CapsuleEnds(g, pose, a, b);
      const glm::vec3 m = origin - ClosestPointOnSegment(origin, a, b);
      if (StartsOverlapping(glm::dot(m, m), g.radius, r)) return false;
      float t;
      if (!RayCapsule(origin, dir, a, b, g.radius + r, t) || t > maxDistance) return false;
      const glm::vec3 centre = origin + dir * t;
      const glm::vec3 s = ClosestPointOnSegment(centre, a, b);
      glm::vec3 n = centre - s;
      const float len = glm::length(n);
      n = len > 1e-12f ? n / len : -dir;
      out = {t, s + n * g.radius, n};
      return true;
    }
    default:
      return false;
  }
}

glm::vec3 ClosestPointPrimitive(const Geometry& g, const Pose& pose, const glm::vec3& p) {
  switch (g.kind) {
    case ShapeKind::Box: {
      const glm::vec3 local = glm::conjugate(pose.rotation) * (p - pose.position);
      const glm::vec3 q = glm::clamp(local, -g.halfExtents, g.halfExtents);
      // Returning p itself keeps an inside point exact, without the rounding of a trip through
      // local space.
      if (q == local) return p;
      return pose.position + pose.rotation * q;
    }
    case ShapeKind::Sphere:
    case ShapeKind::Capsule: {
      glm::vec3 s = pose.position;
      if (g.kind == ShapeKind::Capsule) {
        glm::vec3 a, b;
        CapsuleEnds(g, pose, a, b);
        s = ClosestPointOnSegment(p, a, b);
      }
      const glm::vec3 m = p - s;
      const float len2 = glm::dot(m, m);
      if (len2 <= g.radius * g.radius) return p;
      return s + m * (g.radius / std::sqrt(len2));
    }
    default:
      return p;
  }
}

void PrimitiveAabb(const Geometry& g, const Pose& pose, glm::vec3& min, glm::vec3& max) {
  switch (g.kind) {
    case ShapeKind::Box: {
      const glm::mat3 r = glm::mat3_cast(pose.rotation);
      glm::vec3 ext(0.f);
      for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) ext[i] += std::abs(r[j][i]) * g.halfExtents[j];
      min = pose.position - ext;
      max = pose.position + ext;
      return;
    }
    case ShapeKind::Sphere:
      min = pose.position - glm::vec3(g.radius);
      max = pose.position + glm::vec3(g.radius);
      return;
    case ShapeKind::Capsule: {
      glm::vec3 a, b;
      CapsuleEnds(g, pose, a, b);
      min = glm::min(a, b) - glm::vec3(g.radius);
      max = glm::max(a, b) + glm::vec3(g.radius);
      return;
    }
    default:
      min = max = pose.position;
  }
}

float PrimitiveVolume(const Geometry& g) {
  switch (g.kind) {
    case ShapeKind::Box:
      return 8.f * g.halfExtents.x * g.halfExtents.y * g.halfExtents.z;
    case ShapeKind::Sphere:
      return 4.f / 3.f * kPi * g.radius * g.radius * g.radius;
    case ShapeKind::Capsule:
      return kPi * g.radius * g.radius * (2.f * g.halfSegment) + 4.f / 3.f * kPi * g.radius * g.radius * g.radius;
    default:
      return 0.f;
  }
}

glm::vec3 PrimitiveInertia(const Geometry& g, float mass) {
  switch (g.kind) {
    case ShapeKind::Box: {
      const glm::vec3 h2 = g.halfExtents * g.halfExtents;
      // With half extents the usual 1/12 becomes 1/3: mass 3 and half extents of 1 give a moment
      // of 2 about each axis.
      return mass / 3.f * glm::vec3(h2.y + h2.z, h2.x + h2.z, h2.x + h2.y);
    }
    case ShapeKind::Sphere:
      return glm::vec3(0.4f * mass * g.radius * g.radius);
    case ShapeKind::Capsule: {
      // A cylinder of height H plus two half spheres whose centres of mass sit 3r/8 beyond its ends.
      const float r = g.radius, r2 = r * r, H = 2.f * g.halfSegment;
      const float vCyl = kPi * r2 * H, vSph = 4.f / 3.f * kPi * r2 * r;
      const float total = vCyl + vSph;
      if (total <= 0.f) return glm::vec3(0.f);
      // The density is uniform, so the mass is split in proportion to volume; mSph belongs to both
      // caps together.
      const float mCyl = mass * vCyl / total, mSph = mass * vSph / total;
      const float along = mCyl * r2 * 0.5f + mSph * 0.4f * r2;
      // The last two terms come from moving the caps out to the cylinder's ends. With H = 0 they
      // vanish and both moments equal the sphere's 0.4 * mass * r2.
      const float across = mCyl * (H * H / 12.f + r2 / 4.f) + mSph * (0.4f * r2 + H * H / 4.f + 3.f * H * r / 8.f);
      glm::vec3 out(across);
      out[g.axis] = along;
      return out;
    }
    default:
      return glm::vec3(0.f);
  }
}

}  // namespace cg::physics_detail
