#include "ui/ShapeSprite.h"

#include "platform/core/Log.h"
#include "platform/render/Texture.h"
#include "platform/scene/Node.h"
#include "platform/scene/Runtime.h"
#include "platform/ui/Image.h"
#include "platform/ui/Sprite.h"
#include "platform/ui/UiAssets.h"
#include "platform/ui/UiContent.h"
#include "platform/ui/UiRect.h"
#include "platform/ui/UiSystem.h"

#include <algorithm>
#include <cmath>
#include <functional>

namespace cg {

template <>
struct EnumNames<ShapePart::Kind> {
  static constexpr EnumEntry<ShapePart::Kind> entries[] = {{ShapePart::Kind::Box, "Box"},
                                                           {ShapePart::Kind::Circle, "Circle"},
                                                           {ShapePart::Kind::Ring, "Ring"},
                                                           {ShapePart::Kind::Segment, "Segment"},
                                                           {ShapePart::Kind::Polygon, "Polygon"}};
};
template <>
struct EnumNames<ShapePart::Op> {
  static constexpr EnumEntry<ShapePart::Op> entries[] = {{ShapePart::Op::Add, "Add"},
                                                         {ShapePart::Op::Subtract, "Subtract"}};
};

void ShapePart::Reflect(Reflector<ShapePart>& r) {
  r.Field("kind", &ShapePart::kind);
  r.Field("op", &ShapePart::op);
  r.Field("a", &ShapePart::a).Doc("fractions of the rect");
  r.Field("b", &ShapePart::b).Doc("fractions of the rect");
  r.Field("radius", &ShapePart::radius).Range(0.f, 10.f).Doc("fraction of the shorter side");
  r.Field("width", &ShapePart::width).Range(0.f, 10.f).Doc("fraction of the shorter side");
  r.Field("points", &ShapePart::points).Doc("polygon corners, fractions of the rect");
}

void ShapeSprite::Reflect(Reflector<ShapeSprite>& r) {
  r.Field("parts", &ShapeSprite::parts).Doc("shapes, added or cut out in order");
  r.Field("outline", &ShapeSprite::outline).Range(0.f, 1.f).Doc("band width inside the edge; 0 fills");
  r.Field("resolution", &ShapeSprite::resolution).Range(0.05f, 4.f).Doc("picture pixels per canvas unit");
  r.Field("maxPixels", &ShapeSprite::maxPixels).Range(8, 4096).Doc("longest side of the picture");
}

namespace {

float BoxDistance(glm::vec2 p, glm::vec2 lo, glm::vec2 hi, float radius) {
  const glm::vec2 c = (lo + hi) * 0.5f;
  const glm::vec2 half = glm::abs(hi - lo) * 0.5f;
  const float r = std::min(radius, std::min(half.x, half.y));
  const glm::vec2 q = glm::abs(p - c) - half + glm::vec2(r);
  return glm::length(glm::max(q, glm::vec2(0.f))) + std::min(std::max(q.x, q.y), 0.f) - r;
}

float SegmentDistance(glm::vec2 p, glm::vec2 a, glm::vec2 b) {
  const glm::vec2 ab = b - a;
  const float len2 = glm::dot(ab, ab);
  const float t = len2 > 0.f ? std::clamp(glm::dot(p - a, ab) / len2, 0.f, 1.f) : 0.f;
  return glm::length(p - (a + ab * t));
}

// The corners are fractions of the sprite's size, scaled here: this runs once per pixel, so it
// builds no list of its own.
float PolygonDistance(glm::vec2 p, const std::vector<glm::vec2>& fractions, glm::vec2 size) {
  const size_t n = fractions.size();
  if (n < 3) return 1e9f;
  auto v = [&](size_t i) { return fractions[i] * size; };
  float d = glm::dot(p - v(0), p - v(0));
  bool inside = false;
  for (size_t i = 0, j = n - 1; i < n; j = i++) {
    const glm::vec2 vi = v(i), vj = v(j);
    const glm::vec2 e = vj - vi;
    const glm::vec2 w = p - vi;
    const float len2 = glm::dot(e, e);
    const float t = len2 > 0.f ? std::clamp(glm::dot(w, e) / len2, 0.f, 1.f) : 0.f;
    const glm::vec2 b = w - e * t;
    d = std::min(d, glm::dot(b, b));
    const bool c1 = p.y >= vi.y, c2 = p.y < vj.y, c3 = e.x * w.y > e.y * w.x;
    if ((c1 && c2 && c3) || (!c1 && !c2 && !c3)) inside = !inside;
  }
  return (inside ? -1.f : 1.f) * std::sqrt(d);
}

}  // namespace

float ShapeSprite::Distance(glm::vec2 point, glm::vec2 size) const {
  const float unit = std::min(size.x, size.y);
  auto at = [&](glm::vec2 f) { return f * size; };
  float d = 1e9f;
  for (const ShapePart& part : parts) {
    float pd = 1e9f;
    switch (part.kind) {
      case ShapePart::Kind::Box: pd = BoxDistance(point, at(part.a), at(part.b), part.radius * unit); break;
      case ShapePart::Kind::Circle: pd = glm::length(point - at(part.a)) - part.radius * unit; break;
      case ShapePart::Kind::Ring:
        pd = std::abs(glm::length(point - at(part.a)) - part.radius * unit) - part.width * unit * 0.5f;
        break;
      case ShapePart::Kind::Segment: pd = SegmentDistance(point, at(part.a), at(part.b)) - part.width * unit * 0.5f; break;
      case ShapePart::Kind::Polygon: pd = PolygonDistance(point, part.points, size); break;
    }
    d = part.op == ShapePart::Op::Add ? std::min(d, pd) : std::max(d, -pd);
  }
  if (outline > 0.f) d = std::max(d, -(d + outline * unit));
  return d;
}

float ShapeSprite::Coverage(glm::vec2 point, glm::vec2 size, float pixel) const {
  const float d = Distance(point, size);
  return std::clamp(0.5f - d / std::max(pixel, 1e-4f), 0.f, 1.f);
}

std::string ShapeSprite::Key(glm::ivec2 pixels) const {
  // Shapes are few and small; the content description itself is the cache key.
  std::string key = "shape:" + std::to_string(pixels.x) + "x" + std::to_string(pixels.y) + ":" +
                    std::to_string(outline) + ":";
  for (const ShapePart& p : parts) {
    key += std::to_string(static_cast<int>(p.kind)) + std::to_string(static_cast<int>(p.op)) + "," +
           std::to_string(p.a.x) + "," + std::to_string(p.a.y) + "," + std::to_string(p.b.x) + "," +
           std::to_string(p.b.y) + "," + std::to_string(p.radius) + "," + std::to_string(p.width);
    for (glm::vec2 q : p.points) key += ";" + std::to_string(q.x) + "," + std::to_string(q.y);
    key += "|";
  }
  return std::to_string(std::hash<std::string>{}(key)) + ":" + std::to_string(key.size());
}

Sprite* ShapeSprite::MakeSprite(UiAssets& assets, glm::vec2 size) const {
  if (size.x <= 0.f || size.y <= 0.f || parts.empty()) return nullptr;
  float scale = resolution;
  const float longest = std::max(size.x, size.y) * scale;
  if (longest > static_cast<float>(maxPixels)) scale *= static_cast<float>(maxPixels) / longest;
  const glm::ivec2 pixels(std::max(1, static_cast<int>(std::lround(size.x * scale))),
                          std::max(1, static_cast<int>(std::lround(size.y * scale))));
  const std::string name = Key(pixels);
  // Registered sprites are found before content and back-end pictures, without a report.
  if (Sprite* existing = assets.FindRegisteredSprite(name)) return existing;
  auto texture = std::make_shared<Texture2D>(pixels.x, pixels.y, name);
  std::vector<uint8_t> rgba(static_cast<size_t>(pixels.x) * static_cast<size_t>(pixels.y) * 4);
  const glm::vec2 step(size.x / static_cast<float>(pixels.x), size.y / static_cast<float>(pixels.y));
  const float pixel = std::max(step.x, step.y);
  for (int y = 0; y < pixels.y; ++y) {
    for (int x = 0; x < pixels.x; ++x) {
      const glm::vec2 p((static_cast<float>(x) + 0.5f) * step.x, (static_cast<float>(y) + 0.5f) * step.y);
      const float c = Coverage(p, size, pixel);
      uint8_t* px = &rgba[(static_cast<size_t>(y) * static_cast<size_t>(pixels.x) + static_cast<size_t>(x)) * 4];
      px[0] = px[1] = px[2] = 255;
      px[3] = static_cast<uint8_t>(std::lround(c * 255.f));
    }
  }
  texture->SetPixels(std::move(rgba));
  return assets.AddSprite(std::make_unique<Sprite>(name, std::move(texture)));
}

void ShapeSprite::Awake() {
  Image* image = GetNode().GetComponent<Image>();
  UiRect* rect = GetNode().GetComponent<UiRect>();
  if (!image || !rect) {
    Log::Warning("ShapeSprite on '" + GetNode().Path() + "' needs an Image and a UiRect on its node");
    return;
  }
  if (Sprite* sprite = MakeSprite(UiSystem::Of(GetRuntime()).Assets(), rect->Size())) image->sprite = sprite;
}

}  // namespace cg
