/*
 * Builds wire shapes out of straight segments that all end in Line, which hands them to the
 * current runtime's render world. The round shapes go through CircleIn and CirclePoints, which
 * expect two perpendicular unit axes; PlaneVectors derives such a pair from a normal. The Arrow
 * overloads taking an angle or a 2D direction turn it into a 3D one, and ArrowOutline supplies the
 * points to join. No state is kept here between calls.
 */
#include "devtools/DebugDraw.h"

#include "platform/render/DebugLines.h"
#include "platform/render/RenderWorld.h"
#include "platform/scene/Runtime.h"
#include "platform/scene/Time.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace cg {

namespace {

constexpr glm::vec3 kWorldUp{0.f, 1.f, 0.f};
constexpr glm::vec3 kWorldLeft{-1.f, 0.f, 0.f};
constexpr glm::vec3 kWorldRight{1.f, 0.f, 0.f};
constexpr glm::vec3 kWorldForward{0.f, 0.f, 1.f};

glm::vec3 Normalised(const glm::vec3& v, const glm::vec3& fallback) {
  const float len = glm::length(v);
  // A vector of almost no length has no direction, and dividing by it would give infinities or
  // NaN, so the caller's fallback is used.
  return len > 1e-12f ? v / len : fallback;
}

}  // namespace

void DebugDraw::Line(const glm::vec3& from, const glm::vec3& to, const Color& color, float duration) {
  Runtime* rt = Runtime::Current();
  if (!rt) return;
  RenderWorld* world = RenderWorld::Find(*rt);
  if (!world) return;
  world->Debug().Add(from, to, color, duration, rt->GetTime().RealTime());
}

std::pair<glm::vec3, glm::vec3> DebugDraw::PlaneVectors(const glm::vec3& normal) {
  const glm::vec3 n = Normalised(normal, kWorldUp);
  // A base nearly parallel to n would make the cross product vanish, so left replaces up near the
  // vertical. For n = (0, 1, 0) this gives p = (0, 0, -1) and q = (-1, 0, 0).
  const glm::vec3 base = std::abs(glm::dot(n, kWorldUp)) >= 0.99f ? kWorldLeft : kWorldUp;
  const glm::vec3 p = glm::normalize(glm::cross(base, n));
  return {p, glm::cross(n, p)};
}

std::array<glm::vec3, DebugDraw::kCircleSegments + 1> DebugDraw::CirclePoints(const glm::vec3& c, const glm::vec3& p,
                                                                           const glm::vec3& q, float r) {
  std::array<glm::vec3, kCircleSegments + 1> points;
  points[0] = c + p * r;
  for (int k = 1; k <= kCircleSegments; ++k) {
    // Steps of 18 degrees from p towards q: k = 5 lands on c + q r, k = 10 on c - p r, and k = 20
    // closes the circle.
    const float a = static_cast<float>(k) * std::numbers::pi_v<float> / 10.f;
    points[static_cast<size_t>(k)] = c + (p * std::cos(a) + q * std::sin(a)) * r;
  }
  return points;
}

void DebugDraw::CircleIn(const glm::vec3& c, const glm::vec3& p, const glm::vec3& q, float r, const Color& color,
                         float duration) {
  const auto points = CirclePoints(c, p, q, r);
  for (size_t i = 0; i + 1 < points.size(); ++i) Line(points[i], points[i + 1], color, duration);
}

void DebugDraw::Circle(const glm::vec3& center, const glm::vec3& normal, float radius, const Color& color) {
  const auto [p, q] = PlaneVectors(normal);
  CircleIn(center, p, q, radius, color, 0.f);
}

void DebugDraw::Sphere(const glm::vec3& center, float radius) { Sphere(center, radius, Color::White(), 0.f); }

void DebugDraw::Sphere(const glm::vec3& center, float radius, const Color& color, float duration) {
  // Three great circles, one in each plane of the world axes, 60 segments in total.
  CircleIn(center, kWorldRight, kWorldUp, radius, color, duration);
  CircleIn(center, kWorldForward, kWorldUp, radius, color, duration);
  CircleIn(center, kWorldRight, kWorldForward, radius, color, duration);
}

void DebugDraw::Cylinder(const glm::vec3& center, const glm::vec3& normal, float radius, float halfHeight,
                         const Color& color, float duration) {
  const glm::vec3 n = Normalised(normal, kWorldUp);
  const auto [p, q] = PlaneVectors(n);
  const glm::vec3 bottom = center - n * halfHeight, top = center + n * halfHeight;
  CircleIn(bottom, p, q, radius, color, duration);
  CircleIn(top, p, q, radius, color, duration);
  // The uprights use the same angles as CirclePoints, so they meet the corners of both circles. k
  // stops at 19 because 20 would draw the first upright again.
  for (int k = 0; k < kCircleSegments; ++k) {
    const float a = static_cast<float>(k) * std::numbers::pi_v<float> / 10.f;
    const glm::vec3 side = (p * std::cos(a) + q * std::sin(a)) * radius;
    Line(bottom + side, top + side, color, duration);
  }
}

void DebugDraw::Capsule(const glm::vec3& center, const glm::vec3& direction, float radius, float height,
                        const Color& color, float duration) {
  const glm::vec3 d = Normalised(direction, kWorldUp);
  // The height includes both round ends: height 2 with radius 0.5 leaves h = 1, so the end circles
  // are centred 0.5 either side of the middle and reach 1 along d.
  const float h = height - 2.f * radius;
  // Within 0.001 degrees of up the cross product with up has no direction left.
  const bool alongUp = glm::degrees(std::acos(std::clamp(glm::dot(d, kWorldUp), -1.f, 1.f))) < 0.001f;
  // Straight down also gives a zero cross product with up, and there the fallback to the right
  // axis supplies the side.
  const glm::vec3 side = Normalised(glm::cross(d, alongUp ? kWorldLeft : kWorldUp), kWorldRight);
  // These circles contain the axis, so their outer halves outline the rounded ends; the cylinder
  // adds the rings and the uprights between them.
  CircleIn(center + d * (h * 0.5f), d, side, radius, color, duration);
  CircleIn(center - d * (h * 0.5f), d, side, radius, color, duration);
  Cylinder(center, d, radius, h * 0.5f, color, duration);
}

std::array<glm::vec3, 8> DebugDraw::ArrowOutline(const glm::vec3& position, const glm::vec3& direction, float length,
                                                 float tipSize, float width) {
  const glm::vec3 d = Normalised(direction, kWorldForward);
  const glm::vec3 base = std::abs(glm::dot(d, kWorldUp)) >= 0.99f ? kWorldLeft : kWorldUp;
  const glm::vec3 s = glm::normalize(glm::cross(base, d));
  // tipSize is the fraction of the length taken by the head: length 2, tipSize 0.25 and width 1
  // put the neck at 1.5, with the shaft 0.3 and the head 0.5 to each side.
  const float shaft = length * (1.f - tipSize);
  const float half = 0.3f * width;
  const float head = 0.5f * width;
  const glm::vec3 neck = position + d * shaft;
  return {position + s * half, neck + s * half, neck + s * head, position + d * length,
          neck - s * head,     neck - s * half, position - s * half, position + s * half};
}

void DebugDraw::Arrow(const glm::vec3& position, const glm::vec3& direction, const Color& color, float length,
                      float tipSize, float width, float time) {
  const auto points = ArrowOutline(position, direction, length, tipSize, width);
  for (size_t i = 0; i + 1 < points.size(); ++i) Line(points[i], points[i + 1], color, time);
}

void DebugDraw::Arrow(const glm::vec3& position, float angle, const Color& color, float length, float tipSize,
                      float width, float time) {
  // An angle of 0 points along +Z and 90 along +X.
  const float a = glm::radians(angle);
  // Turning forward (+Z) about up by the angle, clockwise seen from above as Euler angles are.
  Arrow(position, glm::vec3(std::sin(a), 0.f, std::cos(a)), color, length, tipSize, width, time);
}

void DebugDraw::Arrow(const glm::vec3& position, const glm::vec2& direction, const Color& color, float length,
                      float tipSize, float width, float time) {
  Arrow(position, glm::vec3(direction.x, 0.f, direction.y), color, length, tipSize, width, time);
}

}  // namespace cg
