/*
 * Reads a world's scroll and cloud settings from content and rejects an inverted cloud count. The
 * field table checks single values, the codec handles the integer pair, and OnLoaded tests what
 * needs both numbers at once.
 */
#include "level/WorldInfo.h"

#include <climits>

namespace cg {

void Codec<glm::ivec2>::Read(glm::ivec2& v, const Json& j, ReadContext& ctx) {
  if (!j.is_array() || j.size() != 2) return ctx.Error("expected two whole numbers [x, y], got " + detail::Describe(j));
  int64_t x = 0, y = 0;
  {
    // The scope makes an error point at this element instead of the whole pair.
    auto scope = ctx.Index(0);
    if (!detail::ReadInteger(j[0], INT_MIN, INT_MAX, x, ctx)) return;
  }
  {
    auto scope = ctx.Index(1);
    if (!detail::ReadInteger(j[1], INT_MIN, INT_MAX, y, ctx)) return;
  }
  // Written only after both numbers were read, so a failed read leaves the old pair whole. The int
  // bounds above make the casts lossless.
  v = {static_cast<int>(x), static_cast<int>(y)};
}

void WorldInfo::OnLoaded(AssetLoadContext& ctx) {
  // The field's range looks at each number alone: [3, 1] lies within 0 to 1000 and is caught only
  // here.
  if (cloudsMinMaxNumberOnChunk.x > cloudsMinMaxNumberOnChunk.y)
    ctx.Fail("/cloudsMinMaxNumberOnChunk",
             "x (the least clouds per batch) is above y (the bound it stays below); give x <= y");
}

void WorldInfo::Reflect(Reflector<WorldInfo>& r) {
  r.Field("speed", &WorldInfo::speed).Required().Range(0, 1e4).Doc("scroll speed, units/s");
  r.Field("cloudMin", &WorldInfo::cloudMin).Doc("cloud box corner, relative to the player's start");
  r.Field("cloudMax", &WorldInfo::cloudMax).Doc("cloud box corner, relative to the player's start");
  r.Field("cloudsMinMaxNumberOnChunk", &WorldInfo::cloudsMinMaxNumberOnChunk)
      .Range(0, 1000)
      .Doc("clouds per batch: x inclusive, y exclusive");
  r.Field("maxCloudsTimer", &WorldInfo::maxCloudsTimer).Range(0, 1e4).Doc("longest pause between cloud batches, s");
}

}  // namespace cg
