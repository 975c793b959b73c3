#pragma once
// A world's scenery and motion settings (content/assets/worlds/<Name>.json): how fast the world
// scrolls past the plane and where and how often decorative clouds appear. Levels name the world
// they play in (LevelData::currentWorld). Read-only while the game runs, except the scroll speed,
// which the developer tools may change live.
#include "platform/content/Asset.h"
#include "platform/content/Reflect.h"

#include <glm/glm.hpp>

namespace cg {

class WorldInfo final : public Asset {
 public:
  float speed = 5.f;             // scroll speed, world units per second (movers, clouds, debris)
  glm::vec3 cloudMin{0.f};       // corners of the cloud box, relative to the player's start
  glm::vec3 cloudMax{0.f};
  glm::ivec2 cloudsMinMaxNumberOnChunk{1, 2};  // clouds per batch: x inclusive, y exclusive
  float maxCloudsTimer = 3.f;    // upper bound of the pause between cloud batches, seconds

  // The cloud counts are a range (x <= y).
  void OnLoaded(AssetLoadContext& ctx) override;

  static void Reflect(Reflector<WorldInfo>& r);
};

// A pair of integers, written [x, y].
template <>
struct Codec<glm::ivec2> {
  static constexpr FieldKind kKind = FieldKind::Vec2;
  static void Read(glm::ivec2& v, const Json& j, ReadContext& ctx);
  static Json Write(const glm::ivec2& v) { return Json::array({v.x, v.y}); }
  static bool HasRefs() { return false; }
  static void Remap(glm::ivec2&, const RefRemapper&) {}
};
template <>
struct RangeCheck<glm::ivec2> {
  static constexpr bool kSupported = true;
  static bool Within(const glm::ivec2& v, double lo, double hi) { return v.x >= lo && v.x <= hi && v.y >= lo && v.y <= hi; }
};

}  // namespace cg
