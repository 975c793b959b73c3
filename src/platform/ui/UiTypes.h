#pragma once
// Small value types of the interface canvas.
//
// Coordinates: the screen is measured in pixels with the origin at its bottom-left corner and y
// pointing up; pointer input and the render model use the same convention. A canvas scales its
// tree so that the world positions of interface nodes are screen pixels, while sizes and anchored
// positions inside the tree are canvas units (reference pixels of the canvas scaler).
#include <glm/glm.hpp>

#include <cstdint>

namespace cg {

// An axis-aligned rectangle given by its corners.
struct UiBox {
  glm::vec2 min{0.f};
  glm::vec2 max{0.f};

  static UiBox FromXYWH(float x, float y, float w, float h) { return {{x, y}, {x + w, y + h}}; }
  float X() const { return min.x; }
  float Y() const { return min.y; }
  float Width() const { return max.x - min.x; }
  float Height() const { return max.y - min.y; }
  glm::vec2 Size() const { return max - min; }
  glm::vec2 Center() const { return (min + max) * 0.5f; }
  // Inclusive on every edge, so that adjacent boxes share their border.
  bool Contains(glm::vec2 p) const { return p.x >= min.x && p.x <= max.x && p.y >= min.y && p.y <= max.y; }
  bool operator==(const UiBox&) const = default;
};

// Where content sits in a box: used by text labels and by layout groups for their children.
enum class UiAlign : uint8_t {
  UpperLeft, UpperCenter, UpperRight,
  MiddleLeft, MiddleCenter, MiddleRight,
  LowerLeft, LowerCenter, LowerRight,
};

// 0 left, 0.5 centre, 1 right.
inline float AlignFractionX(UiAlign a) { return static_cast<float>(static_cast<int>(a) % 3) * 0.5f; }
// 0 upper, 0.5 middle, 1 lower: measured downwards from the top, as layouts place children.
inline float AlignFractionDown(UiAlign a) { return static_cast<float>(static_cast<int>(a) / 3) * 0.5f; }

}  // namespace cg
