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

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <iterator>
#include <limits>
#include <string_view>
#include <utility>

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

// One edge (vi to vj) of a polygon seen from p: the nearest squared distance so far, and the
// crossing count's parity (inside or out), updated. The reference and the row rasteriser share it,
// so that both give the very same pixels.
inline void PolygonEdge(glm::vec2 p, glm::vec2 vi, glm::vec2 vj, float& d, bool& inside) {
  const glm::vec2 e = vj - vi;
  const glm::vec2 w = p - vi;
  const float len2 = glm::dot(e, e);
  const float t = len2 > 0.f ? std::clamp(glm::dot(w, e) / len2, 0.f, 1.f) : 0.f;
  const glm::vec2 b = w - e * t;
  d = std::min(d, glm::dot(b, b));
  const bool c1 = p.y >= vi.y, c2 = p.y < vj.y, c3 = e.x * w.y > e.y * w.x;
  if ((c1 && c2 && c3) || (!c1 && !c2 && !c3)) inside = !inside;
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
    PolygonEdge(p, vi, vj, d, inside);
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
  // Shapes are few and small; the content description itself is the cache key. Every image wakes
  // through here, so the numbers are written by fmt (shortest exact form) on the stack rather
  // than by std::to_string, which formats through printf.
  fmt::memory_buffer key;
  fmt::format_to(std::back_inserter(key), "shape:{}x{}:{}:", pixels.x, pixels.y, outline);
  for (const ShapePart& p : parts) {
    fmt::format_to(std::back_inserter(key), "{}{},{},{},{},{},{},{}", static_cast<int>(p.kind), static_cast<int>(p.op),
                   p.a.x, p.a.y, p.b.x, p.b.y, p.radius, p.width);
    for (glm::vec2 q : p.points) fmt::format_to(std::back_inserter(key), ";{},{}", q.x, q.y);
    key.push_back('|');
  }
  const std::string_view text(key.data(), key.size());
  return fmt::format("{}:{}", std::hash<std::string_view>{}(text), text.size());
}

namespace {

// A shape prepared for one picture size: parts in canvas units, with what every pixel would
// otherwise recompute, and rows worked as runs. Only the clamped distance matters to a pixel
// (0.5 - d / pixel is clamped to [0, 1], the outline band reaches `outline` deeper), so each part
// is evaluated only where it can come within `_limit` of its edge: out of that reach it leaves the
// row alone, deep inside it sets the clamped value to a whole run at once. Min, max and negation
// commute with a symmetric clamp, so this gives the very values of ShapeSprite::Coverage.
class ShapeRaster {
 public:
  ShapeRaster(const ShapeSprite& shape, glm::vec2 size, glm::ivec2 pixels)
      : _pixels(pixels), _step(size.x / static_cast<float>(pixels.x), size.y / static_cast<float>(pixels.y)) {
    const float unit = std::min(size.x, size.y);
    _pixel = std::max(std::max(_step.x, _step.y), 1e-4f);
    _outline = shape.outline > 0.f ? shape.outline * unit : 0.f;
    _limit = _outline + _pixel;
    // Spans keep a whole pixel more than the limit, for the rounding of the distances.
    _reach = _limit + _pixel;
    for (const ShapePart& part : shape.parts) {
      Part p;
      p.kind = part.kind;
      p.subtract = part.op == ShapePart::Op::Subtract;
      p.a = part.a * size;
      p.b = part.b * size;
      switch (part.kind) {
        case ShapePart::Kind::Box:
          p.centre = (p.a + p.b) * 0.5f;
          p.half = glm::abs(p.b - p.a) * 0.5f;
          p.radius = std::min(part.radius * unit, std::min(p.half.x, p.half.y));
          break;
        case ShapePart::Kind::Circle: p.radius = part.radius * unit; break;
        case ShapePart::Kind::Ring:
          p.radius = part.radius * unit;
          p.halfWidth = part.width * unit * 0.5f;
          break;
        case ShapePart::Kind::Segment:
          p.halfWidth = part.width * unit * 0.5f;
          p.edge = p.b - p.a;
          p.length2 = glm::dot(p.edge, p.edge);
          break;
        case ShapePart::Kind::Polygon:
          if (part.points.size() < 3) continue;  // no area: it changes no pixel
          for (glm::vec2 f : part.points) p.points.push_back(f * size);
          break;
      }
      _parts.push_back(std::move(p));
    }
  }

  std::vector<uint8_t> Pixels() const {
    const int w = _pixels.x, h = _pixels.y;
    std::vector<uint8_t> rgba(static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
    Row row;
    row.values.resize(static_cast<size_t>(w));
    for (int y = 0; y < h; ++y) {
      const float py = (static_cast<float>(y) + 0.5f) * _step.y;
      row.runs.assign(1, Run{0, w - 1, false, _limit});
      for (const Part& part : _parts) AddPart(part, py, row);
      uint8_t* line = &rgba[static_cast<size_t>(y) * static_cast<size_t>(w) * 4];
      for (const Run& run : row.runs) {
        if (run.buffered) {
          for (int x = run.x0; x <= run.x1; ++x) Put(line, x, Alpha(row.values[static_cast<size_t>(x)]));
        } else {
          const uint8_t alpha = Alpha(run.value);
          for (int x = run.x0; x <= run.x1; ++x) Put(line, x, alpha);
        }
      }
    }
    return rgba;
  }

 private:
  struct Part {
    ShapePart::Kind kind = ShapePart::Kind::Box;
    bool subtract = false;
    glm::vec2 a{0.f}, b{0.f};          // canvas units
    glm::vec2 centre{0.f}, half{0.f};  // Box
    float radius = 0.f;                // Box: corner radius (already limited); Circle, Ring
    float halfWidth = 0.f;             // Ring, Segment
    glm::vec2 edge{0.f};               // Segment: b - a
    float length2 = 0.f;               // Segment: its squared length
    std::vector<glm::vec2> points;     // Polygon, canvas units
  };

  // Pixels x0..x1 of a row: one distance for all of them, or each its own in Row::values.
  struct Run {
    int x0, x1;
    bool buffered;
    float value;
  };
  struct Row {
    std::vector<Run> runs;  // in order, covering the row
    std::vector<Run> split;
    std::vector<float> values;
    std::vector<uint32_t> edges;                // Polygon: edges within reach of the row
    std::vector<std::pair<int, int>> spans;     // Polygon: columns near those edges
    std::vector<float> crossings;               // Polygon: where edges cross the row
  };

  static void Put(uint8_t* line, int x, uint8_t alpha) {
    uint8_t* px = line + static_cast<size_t>(x) * 4;
    px[0] = px[1] = px[2] = 255;
    px[3] = alpha;
  }

  uint8_t Alpha(float d) const {
    d = std::clamp(d, -_limit, _limit);
    if (_outline > 0.f) d = std::max(d, -(d + _outline));
    // Away from every edge a pixel is plainly solid or empty; the division and the rounding are
    // kept for the edge band, where they give the very bytes of Coverage.
    if (d >= _pixel) return 0;
    if (d <= -_pixel) return 255;
    return static_cast<uint8_t>(std::lround(std::clamp(0.5f - d / _pixel, 0.f, 1.f) * 255.f));
  }

  static float Combine(bool subtract, float d, float pd) { return subtract ? std::max(d, -pd) : std::min(d, pd); }

  // Calls f on the runs that cover columns [a, b], split at a and b first.
  template <class F>
  static void ForRuns(Row& row, int a, int b, F&& f) {
    if (a > b) return;
    row.split.clear();
    for (const Run& run : row.runs) {
      if (run.x1 < a || run.x0 > b) {
        row.split.push_back(run);
        continue;
      }
      if (run.x0 < a) row.split.push_back({run.x0, a - 1, run.buffered, run.value});
      Run inside{std::max(run.x0, a), std::min(run.x1, b), run.buffered, run.value};
      f(inside);
      row.split.push_back(inside);
      if (run.x1 > b) row.split.push_back({b + 1, run.x1, run.buffered, run.value});
    }
    row.runs.swap(row.split);
  }

  // The part's distances at columns [a, b].
  void Evaluate(const Part& part, Row& row, int a, int b, float py) const {
    ForRuns(row, a, b, [&](Run& run) {
      float* values = row.values.data();
      for (int x = run.x0; x <= run.x1; ++x) {
        const glm::vec2 p((static_cast<float>(x) + 0.5f) * _step.x, py);
        values[x] = Combine(part.subtract, run.buffered ? values[x] : run.value, PartDistance(part, p, row.edges));
      }
      run.buffered = true;
    });
  }

  // Columns [a, b] lie deep inside the part, where its clamped distance is -limit.
  void Deep(const Part& part, Row& row, int a, int b) const {
    ForRuns(row, a, b, [&](Run& run) {
      if (!run.buffered) {
        run.value = Combine(part.subtract, run.value, -_limit);
        return;
      }
      for (int x = run.x0; x <= run.x1; ++x)
        row.values[static_cast<size_t>(x)] = Combine(part.subtract, row.values[static_cast<size_t>(x)], -_limit);
    });
  }

  // Where the row at height y crosses a box of that half size with round corners of radius r
  // around `centre`; false when it misses it.
  static bool RoundBoxRow(glm::vec2 centre, glm::vec2 half, float r, float y, float& x0, float& x1) {
    if (half.x < 0.f || half.y < 0.f) return false;
    r = std::clamp(r, 0.f, std::min(half.x, half.y));
    const float dy = std::abs(y - centre.y);
    if (dy > half.y) return false;
    float across = half.x;
    const float straight = half.y - r;
    if (dy > straight) {
      const float into = dy - straight;
      across = half.x - r + std::sqrt(std::max(r * r - into * into, 0.f));
    }
    x0 = centre.x - across;
    x1 = centre.x + across;
    return true;
  }

  // Where the row at height y comes within r of the segment from p to q (a little more: the
  // piece of the segment inside the band, widened by r); false when it does not.
  static bool SegmentRow(glm::vec2 p, glm::vec2 q, float r, float y, float& x0, float& x1) {
    if (std::min(p.y, q.y) > y + r || std::max(p.y, q.y) < y - r) return false;
    float t0 = 0.f, t1 = 1.f;
    const float dy = q.y - p.y;
    if (dy != 0.f) {
      const float ta = (y - r - p.y) / dy, tb = (y + r - p.y) / dy;
      t0 = std::max(std::min(ta, tb), 0.f);
      t1 = std::min(std::max(ta, tb), 1.f);
      if (t0 > t1) return false;
    }
    const float xa = p.x + (q.x - p.x) * t0, xb = p.x + (q.x - p.x) * t1;
    x0 = std::min(xa, xb) - r;
    x1 = std::max(xa, xb) + r;
    return true;
  }

  // The pixels whose centres lie in [x0, x1], clamped to the row; false when there are none.
  bool Columns(float x0, float x1, int& i0, int& i1) const {
    const float last = static_cast<float>(_pixels.x - 1);
    const float f0 = std::max(std::ceil(x0 / _step.x - 0.5f), 0.f);
    const float f1 = std::min(std::floor(x1 / _step.x - 0.5f), last);
    if (!(f0 <= f1)) return false;
    i0 = static_cast<int>(f0);
    i1 = static_cast<int>(f1);
    return true;
  }

  void AddPart(const Part& part, float py, Row& row) const {
    float x0 = 0.f, x1 = 0.f;
    int e0 = 0, e1 = -1, i0 = 0, i1 = -1;
    switch (part.kind) {
      case ShapePart::Kind::Box:
      case ShapePart::Kind::Circle: {
        // A circle is a box with corners as round as it is wide.
        const bool box = part.kind == ShapePart::Kind::Box;
        const glm::vec2 centre = box ? part.centre : part.a;
        const glm::vec2 half = box ? part.half : glm::vec2(part.radius);
        if (!RoundBoxRow(centre, half + _reach, part.radius + _reach, py, x0, x1) || !Columns(x0, x1, e0, e1)) return;
        if (!RoundBoxRow(centre, half - _reach, part.radius - _reach, py, x0, x1) || !Columns(x0, x1, i0, i1))
          return Evaluate(part, row, e0, e1, py);
        Evaluate(part, row, e0, i0 - 1, py);
        Deep(part, row, i0, i1);
        return Evaluate(part, row, i1 + 1, e1, py);
      }
      case ShapePart::Kind::Ring: {
        const float outer = part.radius + part.halfWidth + _reach;
        if (!RoundBoxRow(part.a, glm::vec2(outer), outer, py, x0, x1) || !Columns(x0, x1, e0, e1)) return;
        // The hole, out of reach, is left alone.
        const float hole = part.radius - part.halfWidth - _reach;
        if (hole <= 0.f || !RoundBoxRow(part.a, glm::vec2(hole), hole, py, x0, x1) || !Columns(x0, x1, i0, i1))
          return Evaluate(part, row, e0, e1, py);
        Evaluate(part, row, e0, i0 - 1, py);
        return Evaluate(part, row, i1 + 1, e1, py);
      }
      case ShapePart::Kind::Segment:
        if (SegmentRow(part.a, part.b, part.halfWidth + _reach, py, x0, x1) && Columns(x0, x1, e0, e1))
          Evaluate(part, row, e0, e1, py);
        return;
      case ShapePart::Kind::Polygon: return AddPolygon(part, py, row);
    }
  }

  // Only edges within reach of the row can be nearest to a pixel of it, and only near them is
  // there anything to evaluate; between them a pixel is out of reach of every edge, so plainly
  // inside (deep) or outside (left alone), as the crossings of the row to its right say.
  void AddPolygon(const Part& part, float py, Row& row) const {
    const std::vector<glm::vec2>& v = part.points;
    const size_t n = v.size();
    row.edges.clear();
    row.spans.clear();
    row.crossings.clear();
    for (size_t i = 0, j = n - 1; i < n; j = i++) {
      float x0 = 0.f, x1 = 0.f;
      if (!SegmentRow(v[i], v[j], _reach, py, x0, x1)) continue;
      row.edges.push_back(static_cast<uint32_t>(i));
      int c0 = 0, c1 = -1;
      if (Columns(x0, x1, c0, c1)) row.spans.emplace_back(c0, c1);
      // The same crossing rule as the distance's inside test.
      if ((py >= v[i].y) != (py >= v[j].y))
        row.crossings.push_back(v[i].x + (py - v[i].y) * (v[j].x - v[i].x) / (v[j].y - v[i].y));
    }
    if (row.edges.empty()) return;
    std::sort(row.spans.begin(), row.spans.end());
    int next = 0;  // the first column not yet handled
    auto gap = [&](int a, int b) {
      if (a > b) return;
      const float centre = (static_cast<float>(a) + 0.5f) * _step.x;
      size_t right = 0;
      for (float c : row.crossings) right += c > centre;
      if (right % 2 == 1) Deep(part, row, a, b);
    };
    for (size_t k = 0; k < row.spans.size();) {
      int a = row.spans[k].first, b = row.spans[k].second;
      for (++k; k < row.spans.size() && row.spans[k].first <= b + 1; ++k) b = std::max(b, row.spans[k].second);
      a = std::max(a, next);
      if (a > b) continue;
      gap(next, a - 1);
      Evaluate(part, row, a, b, py);
      next = b + 1;
    }
    gap(next, _pixels.x - 1);
  }

  float PartDistance(const Part& part, glm::vec2 p, const std::vector<uint32_t>& edges) const {
    switch (part.kind) {
      case ShapePart::Kind::Box: {
        const glm::vec2 q = glm::abs(p - part.centre) - part.half + glm::vec2(part.radius);
        return glm::length(glm::max(q, glm::vec2(0.f))) + std::min(std::max(q.x, q.y), 0.f) - part.radius;
      }
      case ShapePart::Kind::Circle: return glm::length(p - part.a) - part.radius;
      case ShapePart::Kind::Ring: return std::abs(glm::length(p - part.a) - part.radius) - part.halfWidth;
      case ShapePart::Kind::Segment: {
        const float t = part.length2 > 0.f ? std::clamp(glm::dot(p - part.a, part.edge) / part.length2, 0.f, 1.f) : 0.f;
        return glm::length(p - (part.a + part.edge * t)) - part.halfWidth;
      }
      case ShapePart::Kind::Polygon: return PolygonDistance(part, p, edges);
    }
    return 1e9f;
  }

  // As the whole-polygon distance, over the edges near the row; the first corner counts only when
  // one of its edges is near (otherwise it is out of reach and cannot be nearest).
  static float PolygonDistance(const Part& part, glm::vec2 p, const std::vector<uint32_t>& edges) {
    const std::vector<glm::vec2>& v = part.points;
    const size_t n = v.size();
    float d = std::numeric_limits<float>::max();
    if (edges.front() <= 1) d = glm::dot(p - v[0], p - v[0]);
    bool inside = false;
    for (const uint32_t ei : edges) {
      const size_t i = ei, j = i == 0 ? n - 1 : i - 1;
      const glm::vec2 vi = v[i], vj = v[j];
      PolygonEdge(p, vi, vj, d, inside);
    }
    return (inside ? -1.f : 1.f) * std::sqrt(d);
  }

  glm::ivec2 _pixels;
  glm::vec2 _step;
  float _pixel = 1.f;
  float _outline = 0.f;
  float _limit = 1.f;
  float _reach = 2.f;
  std::vector<Part> _parts;
};

}  // namespace

glm::ivec2 ShapeSprite::PicturePixels(glm::vec2 size) const {
  float scale = resolution;
  const float longest = std::max(size.x, size.y) * scale;
  if (longest > static_cast<float>(maxPixels)) scale *= static_cast<float>(maxPixels) / longest;
  return {std::max(1, static_cast<int>(std::lround(size.x * scale))),
          std::max(1, static_cast<int>(std::lround(size.y * scale)))};
}

namespace {
// A rect that has not been laid out sanely (zero, negative, not a number, endless) has no picture.
bool DrawableSize(glm::vec2 size) {
  return size.x > 0.f && size.y > 0.f && std::isfinite(size.x) && std::isfinite(size.y);
}
}  // namespace

std::vector<uint8_t> ShapeSprite::Rasterise(glm::vec2 size, glm::ivec2 pixels) const {
  if (!DrawableSize(size) || pixels.x < 1 || pixels.y < 1) return {};
  return ShapeRaster(*this, size, pixels).Pixels();
}

Sprite* ShapeSprite::MakeSprite(UiAssets& assets, glm::vec2 size) const {
  if (!DrawableSize(size) || parts.empty()) return nullptr;
  const glm::ivec2 pixels = PicturePixels(size);
  const std::string name = Key(pixels);
  // Registered sprites are found before content and back-end pictures, without a report.
  if (Sprite* existing = assets.FindRegisteredSprite(name)) return existing;
  auto texture = std::make_shared<Texture2D>(pixels.x, pixels.y, name);
  // The pixels are made when a back end (or a test) first reads them: headless, never. The
  // prepared shape is a copy, so the picture does not depend on this component living on.
  texture->SetPixelSource([raster = ShapeRaster(*this, size, pixels)] { return raster.Pixels(); });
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
