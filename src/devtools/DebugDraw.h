#pragma once
// Wire shapes for inspection, drawn with the render world's development lines (shown while the
// developer panel is open; see platform/render/DebugLines.h). Each call adds its segments to the
// current runtime's world; durations are seconds of real time (0: one frame). Nothing in the game
// calls these: they are for a developer's temporary instrumentation.
#include "platform/core/Color.h"

#include <glm/glm.hpp>

#include <array>
#include <utility>

namespace cg {

class DebugLines;

class DebugDraw {
 public:
  static constexpr int kCircleSegments = 20;

  // The two axes of the plane across the normal n: p = normalise(base x n), q = n x p, where
  // base is the world's up, or its left when n is within a hair of up or down.
  static std::pair<glm::vec3, glm::vec3> PlaneVectors(const glm::vec3& n);
  // The 21 points the circle's 20 segments join: c + p r, then c + (p cos(k pi/10) + q sin(k pi/10)) r
  // for k = 1..20 (the last is the first again).
  static std::array<glm::vec3, kCircleSegments + 1> CirclePoints(const glm::vec3& center, const glm::vec3& p,
                                                               const glm::vec3& q, float radius);
  // The arrow's outline: seven segments joining these eight points (the last is the first).
  static std::array<glm::vec3, 8> ArrowOutline(const glm::vec3& position, const glm::vec3& direction, float length,
                                               float tipSize, float width);

  static void Circle(const glm::vec3& center, const glm::vec3& normal, float radius, const Color& color);
  static void Sphere(const glm::vec3& center, float radius);
  static void Sphere(const glm::vec3& center, float radius, const Color& color, float duration);
  static void Capsule(const glm::vec3& center, const glm::vec3& direction, float radius, float height, const Color& color,
                      float duration);
  static void Cylinder(const glm::vec3& center, const glm::vec3& normal, float radius, float halfHeight,
                       const Color& color, float duration);
  // Along the forward axis turned by `angle` degrees about up.
  static void Arrow(const glm::vec3& position, float angle, const Color& color, float length, float tipSize, float width,
                    float time);
  // Along (x, 0, y).
  static void Arrow(const glm::vec3& position, const glm::vec2& direction, const Color& color, float length,
                    float tipSize, float width, float time);
  static void Arrow(const glm::vec3& position, const glm::vec3& direction, const Color& color, float length,
                    float tipSize, float width, float time);

  // One segment into the current runtime's world; nothing without one.
  static void Line(const glm::vec3& from, const glm::vec3& to, const Color& color, float duration);

 private:
  static void CircleIn(const glm::vec3& center, const glm::vec3& p, const glm::vec3& q, float radius, const Color& color,
                       float duration);
};

}  // namespace cg
