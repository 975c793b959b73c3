#pragma once
// Draws the picture of an image from shapes described in content: boxes with round corners,
// circles, rings, thick segments and polygons, added or cut out, rasterised with smooth edges into
// a white mask that the image tints with its colour. Multi-coloured icons are layers of images.
//
// The picture is registered for the rect's size when the component wakes (so round corners stay
// round at any aspect) and shared by every image with the same shape and size. Its pixels are
// made the first time something reads them (the back end, to draw), so headless runs never pay.
//
// Coordinates are fractions of the rect (x of its width, y of its height, origin bottom-left);
// radius and width are fractions of the rect's shorter side.
#include "platform/content/Reflect.h"
#include "platform/content/Refs.h"
#include "platform/core/Json.h"
#include "platform/scene/Component.h"

#include <glm/vec2.hpp>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace cg {

class Sprite;
class Texture2D;
class UiAssets;

struct ShapePart {
  enum class Kind : uint8_t { Box, Circle, Ring, Segment, Polygon };
  enum class Op : uint8_t { Add, Subtract };

  Kind kind = Kind::Box;
  Op op = Op::Add;
  glm::vec2 a{0.f};   // Box: lower-left corner; Circle, Ring: centre; Segment: start
  glm::vec2 b{1.f};   // Box: upper-right corner; Segment: end
  float radius = 0.f; // Box: corner radius; Circle, Ring: radius
  float width = 0.f;  // Ring, Segment: thickness
  std::vector<glm::vec2> points;  // Polygon, in order (either winding)

  static void Reflect(Reflector<ShapePart>& r);
};

class ShapeSprite final : public Component {
 public:
  using Component::Component;

  std::vector<ShapePart> parts;
  float outline = 0.f;        // > 0: only a band of this width (fraction of the shorter side) inside the shape's edge
  float resolution = 0.5f;    // picture pixels per canvas unit
  int maxPixels = 1024;       // longest side of the picture

  // The coverage (0..1) of the shape at a point of a w x h rect (canvas units, origin bottom-left),
  // with edges smoothed over `pixel` units. Exposed for tests.
  float Coverage(glm::vec2 point, glm::vec2 size, float pixel) const;
  // Builds (or finds) the picture for a rect of that size; its pixels wait until first read.
  Sprite* MakeSprite(UiAssets& assets, glm::vec2 size) const;
  // The picture's size in pixels for a rect of that size (resolution, capped by maxPixels).
  glm::ivec2 PicturePixels(glm::vec2 size) const;
  // The picture's RGBA pixels (white, alpha = Coverage at each pixel centre), rows bottom up;
  // empty for an empty size.
  std::vector<uint8_t> Rasterise(glm::vec2 size, glm::ivec2 pixels) const;
  // Signed distance (canvas units) from the edge of the combined shape; negative inside.
  float Distance(glm::vec2 point, glm::vec2 size) const;

  void Awake() override;

  static void Reflect(Reflector<ShapeSprite>& r);

 private:
  std::string Key(glm::ivec2 pixels) const;
};

}  // namespace cg
