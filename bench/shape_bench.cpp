// Shape pictures of the interface: what making one costs.
//   BM_ShapeRows/N       the rasteriser the game uses (rows and spans, prepared parts)
//   BM_ShapePerPixel/N   the same picture from the per-point coverage at every pixel (what every
//                        picture cost before the rasteriser; also the tests' reference)
//   BM_ShapeRegister     a window's shape image waking headless: key and registration, no pixels
// N picks the shape: 0 a rounded panel 860x860, 1 a pill button 640x190, 2 a star icon 150x150,
// 3 an outlined panel 1000x250, 4 an icon of five parts 96x96 (canvas units, half resolution).
#include "platform/scene/Node.h"
#include "platform/scene/Runtime.h"
#include "platform/ui/UiAssets.h"
#include "ui/ShapeSprite.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace cg {
namespace {

ShapePart Part(ShapePart::Kind kind, glm::vec2 a, glm::vec2 b, float radius, float width = 0.f,
               ShapePart::Op op = ShapePart::Op::Add) {
  ShapePart p;
  p.kind = kind;
  p.op = op;
  p.a = a;
  p.b = b;
  p.radius = radius;
  p.width = width;
  return p;
}

struct Case {
  std::vector<ShapePart> parts;
  glm::vec2 size;
  float outline = 0.f;
};

Case Make(int which) {
  using K = ShapePart::Kind;
  switch (which) {
    case 0: return {{Part(K::Box, {0, 0}, {1, 1}, 0.08f)}, {860, 860}};
    case 1: return {{Part(K::Box, {0, 0}, {1, 1}, 0.5f)}, {640, 190}};
    case 2: {
      ShapePart star;
      star.kind = K::Polygon;
      for (int i = 0; i < 10; ++i) {
        const float angle = 1.5707963f + static_cast<float>(i) * 0.6283185f;
        const float r = i % 2 == 0 ? 0.48f : 0.2f;
        star.points.push_back({0.5f + r * std::cos(angle), 0.5f + r * std::sin(angle)});
      }
      return {{star}, {150, 150}};
    }
    case 3: return {{Part(K::Box, {0, 0}, {1, 1}, 0.12f)}, {1000, 250}, 0.04f};
    default:
      return {{Part(K::Circle, {0.5f, 0.58f}, {}, 0.36f), Part(K::Box, {0.3f, 0.1f}, {0.7f, 0.5f}, 0.08f),
               Part(K::Circle, {0.5f, 0.58f}, {}, 0.2f, 0.f, ShapePart::Op::Subtract),
               Part(K::Segment, {0.2f, 0.2f}, {0.8f, 0.2f}, 0.f, 0.06f, ShapePart::Op::Subtract),
               Part(K::Ring, {0.5f, 0.58f}, {}, 0.42f, 0.04f)},
              {96, 96}};
  }
}

struct Fixture {
  explicit Fixture(int which) : c(Make(which)) {
    Node* n = rt.CreateNode("Shape");
    n->SetActive(false);
    shape = n->AddComponent<ShapeSprite>();
    shape->parts = c.parts;
    shape->outline = c.outline;
  }
  Runtime rt;
  Case c;
  ShapeSprite* shape = nullptr;
};

void BM_ShapeRows(benchmark::State& state) {
  Fixture f(static_cast<int>(state.range(0)));
  const glm::ivec2 pixels = f.shape->PicturePixels(f.c.size);
  for (auto _ : state) benchmark::DoNotOptimize(f.shape->Rasterise(f.c.size, pixels));
  state.counters["pixels"] = static_cast<double>(pixels.x) * pixels.y;
}
BENCHMARK(BM_ShapeRows)->DenseRange(0, 4)->Unit(benchmark::kMicrosecond);

void BM_ShapePerPixel(benchmark::State& state) {
  Fixture f(static_cast<int>(state.range(0)));
  const glm::ivec2 pixels = f.shape->PicturePixels(f.c.size);
  const glm::vec2 step(f.c.size.x / static_cast<float>(pixels.x), f.c.size.y / static_cast<float>(pixels.y));
  const float pixel = std::max(step.x, step.y);
  std::vector<uint8_t> rgba(static_cast<size_t>(pixels.x) * static_cast<size_t>(pixels.y) * 4);
  for (auto _ : state) {
    for (int y = 0; y < pixels.y; ++y)
      for (int x = 0; x < pixels.x; ++x) {
        const glm::vec2 p((static_cast<float>(x) + 0.5f) * step.x, (static_cast<float>(y) + 0.5f) * step.y);
        uint8_t* px = &rgba[(static_cast<size_t>(y) * static_cast<size_t>(pixels.x) + static_cast<size_t>(x)) * 4];
        px[0] = px[1] = px[2] = 255;
        px[3] = static_cast<uint8_t>(std::lround(f.shape->Coverage(p, f.c.size, pixel) * 255.f));
      }
    benchmark::DoNotOptimize(rgba.data());
  }
  state.counters["pixels"] = static_cast<double>(pixels.x) * pixels.y;
}
BENCHMARK(BM_ShapePerPixel)->DenseRange(0, 4)->Unit(benchmark::kMicrosecond);

void BM_ShapeRegister(benchmark::State& state) {
  Fixture f(4);
  for (auto _ : state) {
    UiAssets assets;
    benchmark::DoNotOptimize(f.shape->MakeSprite(assets, f.c.size));
  }
}
BENCHMARK(BM_ShapeRegister)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace cg

BENCHMARK_MAIN();
