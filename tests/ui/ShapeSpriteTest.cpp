// The shape pictures' pixels: made by rows and spans, they must be what the per-point coverage
// says at every pixel centre, and they are made only when something reads them.
#include "app/GameTypes.h"
#include "platform/core/Log.h"
#include "platform/render/Texture.h"
#include "platform/scene/Node.h"
#include "platform/scene/Runtime.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasScaler.h"
#include "platform/ui/Image.h"
#include "platform/ui/UiAssets.h"
#include "platform/ui/UiRect.h"
#include "platform/ui/UiSystem.h"
#include "ui/ShapeSprite.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace cg {
namespace {

// Checks the pictures made from shape parts against the coverage function that defines them, and
// checks when and how often they are made. Small builders describe parts in fractions of the rect,
// a ShapeCase joins them with a size and settings, and Shapes::Make puts them on an inactive node.
// From there a test calls PicturePixels, Rasterise, Coverage or MakeSprite directly. MakeSprite
// takes a UiAssets, which is where equal shapes of equal size meet in one sprite. The last test
// wakes real images instead and lets the component do this itself.
ShapePart Box(glm::vec2 lo, glm::vec2 hi, float radius = 0.f, ShapePart::Op op = ShapePart::Op::Add) {
  ShapePart p;
  p.kind = ShapePart::Kind::Box;
  p.op = op;
  p.a = lo;
  p.b = hi;
  p.radius = radius;
  return p;
}
ShapePart Circle(glm::vec2 c, float radius, ShapePart::Op op = ShapePart::Op::Add) {
  ShapePart p;
  p.kind = ShapePart::Kind::Circle;
  p.op = op;
  p.a = c;
  p.radius = radius;
  return p;
}
// Starts from a Circle with the same centre and radius, then changes the kind and adds the width.
ShapePart Ring(glm::vec2 c, float radius, float width, ShapePart::Op op = ShapePart::Op::Add) {
  ShapePart p = Circle(c, radius, op);
  p.kind = ShapePart::Kind::Ring;
  p.width = width;
  return p;
}
ShapePart Segment(glm::vec2 a, glm::vec2 b, float width, ShapePart::Op op = ShapePart::Op::Add) {
  ShapePart p;
  p.kind = ShapePart::Kind::Segment;
  p.op = op;
  p.a = a;
  p.b = b;
  p.width = width;
  return p;
}
ShapePart Polygon(std::vector<glm::vec2> points, ShapePart::Op op = ShapePart::Op::Add) {
  ShapePart p;
  p.kind = ShapePart::Kind::Polygon;
  p.op = op;
  p.points = std::move(points);
  return p;
}

// A five-pointed star: concave, with edges at every slope.
std::vector<glm::vec2> Star() {
  // The ten corners start straight up at 90 degrees and advance by 36, with radius 0.48 at even
  // and 0.2 at odd indices. Corner 0 is (0.5, 0.98) and corner 5 is (0.5, 0.3), and the whole star
  // stays inside the unit square.
  std::vector<glm::vec2> points;
  for (int i = 0; i < 10; ++i) {
    const float angle = 1.5707963f + static_cast<float>(i) * 0.6283185f;
    const float r = i % 2 == 0 ? 0.48f : 0.2f;
    points.push_back({0.5f + r * std::cos(angle), 0.5f + r * std::sin(angle)});
  }
  return points;
}

// The settings that most cases leave alone come last and have defaults, so a row can end after its
// size. With a resolution of 0.5, a 100x100 rect becomes 50x50 pixels.
struct ShapeCase {
  std::string name;
  std::vector<ShapePart> parts;
  glm::vec2 size;
  float outline = 0.f;
  float resolution = 0.5f;
  int maxPixels = 1024;
};

struct Shapes : ::testing::Test {
  Shapes() {
    RegisterGameTypes(rt.Types());
    UiSystem::Of(rt).GetScreen().SetSize(1080, 2340);
    canvas = rt.CreateNode("Canvas");
    canvas->AddComponent<Canvas>();
    canvas->AddComponent<CanvasScaler>();
  }
  // Each call makes a new node and component, so two calls with one case give two separate askers
  // for the same picture.
  ShapeSprite* Make(const ShapeCase& c) {
    // Never woken: these tests call the picture functions themselves.
    Node* node = rt.CreateNode(c.name, canvas);
    node->SetActive(false);
    ShapeSprite* shape = node->AddComponent<ShapeSprite>();
    shape->parts = c.parts;
    shape->outline = c.outline;
    shape->resolution = c.resolution;
    shape->maxPixels = c.maxPixels;
    return shape;
  }
  Runtime rt;
  Node* canvas = nullptr;
};

TEST_F(Shapes, PicturePixelsAreTheCoverageAtEveryPixelCentre) {
  using Op = ShapePart::Op;
  // Rows read name, parts, size, outline, resolution, maxPixels. They mix plain shapes with
  // degenerate ones, such as a segment of no length or a polygon of two points, and with sizes
  // that do not divide evenly into pixels.
  const std::vector<ShapeCase> cases = {
      {"pill", {Box({0, 0}, {1, 1}, 0.5f)}, {640, 190}},
      {"panel with round corners", {Box({0, 0}, {1, 1}, 0.08f)}, {860, 860}},
      {"square box, sharp", {Box({0.1f, 0.2f}, {0.9f, 0.7f})}, {100, 100}},
      {"box given upper corner first", {Box({0.9f, 0.8f}, {0.1f, 0.1f}, 0.2f)}, {120, 90}},
      {"thin box", {Box({0.5f, 0.f}, {0.52f, 1.f})}, {80, 80}},
      {"outlined panel", {Box({0, 0}, {1, 1}, 0.12f)}, {1000, 250}, 0.04f},
      {"disc", {Circle({0.5f, 0.5f}, 0.5f)}, {240, 240}},
      {"disc beyond the rect", {Circle({0.2f, 0.9f}, 0.6f)}, {150, 90}},
      {"dot", {Circle({0.5f, 0.5f}, 0.02f)}, {41, 41}},
      {"ring", {Ring({0.5f, 0.5f}, 0.4f, 0.12f)}, {150, 150}},
      {"ring wider than its radius", {Ring({0.5f, 0.5f}, 0.1f, 0.5f)}, {96, 96}},
      {"disc with a hole", {Circle({0.5f, 0.5f}, 0.45f), Circle({0.5f, 0.5f}, 0.2f, Op::Subtract)}, {88, 88}},
      {"diagonal segment", {Segment({0.1f, 0.1f}, {0.9f, 0.8f}, 0.1f)}, {200, 120}},
      {"segment of no length", {Segment({0.5f, 0.5f}, {0.5f, 0.5f}, 0.3f)}, {60, 60}},
      {"star", {Polygon(Star())}, {150, 150}},
      {"triangle, clockwise", {Polygon({{0.1f, 0.1f}, {0.5f, 0.9f}, {0.9f, 0.1f}})}, {98.8f, 98.8f}},
      {"polygon of two points", {Polygon({{0.1f, 0.1f}, {0.9f, 0.9f}}), Circle({0.5f, 0.5f}, 0.2f)}, {50, 50}},
      {"outlined star", {Polygon(Star())}, {210, 210}, 0.05f},
      {"box cut by a star", {Box({0, 0}, {1, 1}, 0.2f), Polygon(Star(), Op::Subtract)}, {130, 120}},
      {"cut first, then added",
       {Circle({0.5f, 0.5f}, 0.3f, Op::Subtract), Box({0.3f, 0.1f}, {0.7f, 0.9f}, 0.1f), Ring({0.5f, 0.5f}, 0.3f, 0.1f)},
       {114.92f, 88.4f}},
      {"icon of many parts",
       {Circle({0.5f, 0.58f}, 0.36f), Box({0.3f, 0.1f}, {0.7f, 0.5f}, 0.08f),
        Circle({0.5f, 0.58f}, 0.2f, Op::Subtract), Segment({0.2f, 0.2f}, {0.8f, 0.2f}, 0.06f, Op::Subtract),
        Polygon({{0.4f, 0.9f}, {0.6f, 0.9f}, {0.5f, 1.f}})},
       {96, 96}},
      {"capped by maxPixels", {Box({0, 0}, {1, 1}, 0.3f), Ring({0.5f, 0.5f}, 0.3f, 0.05f)}, {2000, 600}, 0.f, 1.f, 64},
      {"one pixel", {Circle({0.5f, 0.5f}, 0.5f)}, {2, 2}},
      {"fine resolution, outlined ring", {Ring({0.5f, 0.5f}, 0.35f, 0.2f)}, {40, 40}, 0.03f, 4.f},
  };
  for (const ShapeCase& c : cases) {
    SCOPED_TRACE(c.name);
    ShapeSprite* shape = Make(c);
    const glm::ivec2 pixels = shape->PicturePixels(c.size);
    const std::vector<uint8_t> rgba = shape->Rasterise(c.size, pixels);
    // The loops below index the buffer by width and height with four bytes per pixel, so a wrong
    // size has to end the test before they run.
    ASSERT_EQ(rgba.size(), static_cast<size_t>(pixels.x) * static_cast<size_t>(pixels.y) * 4);
    // Rounding to whole pixels can make the two steps differ: 2000x600 drawn as 64x19 gives 31.25
    // across and about 31.58 down. Coverage gets the larger one as its pixel size.
    const glm::vec2 step(c.size.x / static_cast<float>(pixels.x), c.size.y / static_cast<float>(pixels.y));
    const float pixel = std::max(step.x, step.y);
    int wrong = 0, covered = 0;
    for (int y = 0; y < pixels.y; ++y) {
      for (int x = 0; x < pixels.x; ++x) {
        // The half moves the sample from the pixel's corner to its centre. With a step of 2, pixel
        // 0 is sampled at 1 and pixel 1 at 3.
        const glm::vec2 centre((static_cast<float>(x) + 0.5f) * step.x, (static_cast<float>(y) + 0.5f) * step.y);
        // Rounds to the nearest byte, with halves going up: a coverage of 0.5 is 127.5 and becomes
        // 128.
        const auto want = static_cast<uint8_t>(std::lround(shape->Coverage(centre, c.size, pixel) * 255.f));
        const uint8_t* px = &rgba[(static_cast<size_t>(y) * static_cast<size_t>(pixels.x) + static_cast<size_t>(x)) * 4];
        // The AND is 255 only if red, green and blue are all 255. The picture is white even where
        // it is transparent, and the shape lives in alpha alone.
        EXPECT_EQ(px[0] & px[1] & px[2], 255);
        // The counter moves only on a mismatch. The first three are printed in detail, while the
        // rest still count towards the total checked after the loops.
        if (px[3] != want && ++wrong <= 3)
          ADD_FAILURE() << "pixel " << x << "," << y << ": alpha " << int(px[3]) << ", coverage gives " << int(want);
        covered += want > 0;
      }
    }
    EXPECT_EQ(wrong, 0);
    // A case that covers nothing would prove little.
    EXPECT_GT(covered, 0);
  }
}

TEST_F(Shapes, MaxPixelsCapsTheLongerSideAndKeepsTheAspect) {
  ShapeSprite* shape = Make({"wide", {Box({0, 0}, {1, 1})}, {2000, 600}, 0.f, 1.f, 64});
  // The longer side becomes 64 and the other follows: 600 * 64 / 2000 = 19.2, rounded to 19.
  EXPECT_EQ(shape->PicturePixels({2000, 600}), glm::ivec2(64, 19));
  EXPECT_EQ(shape->PicturePixels({0.4f, 0.4f}), glm::ivec2(1, 1));  // never below one pixel
  EXPECT_TRUE(shape->Rasterise({0, 50}, {1, 1}).empty());
  // A rect laid out badly gets no picture rather than a size made of a rounded NaN.
  UiAssets assets;
  // NaN and infinity are listed beside zero and a negative size because a plain "not above zero"
  // comparison lets both through.
  for (glm::vec2 bad : {glm::vec2(0, 50), glm::vec2(-3, 50), glm::vec2(std::nanf(""), 50),
                        glm::vec2(50, std::numeric_limits<float>::infinity())}) {
    EXPECT_EQ(shape->MakeSprite(assets, bad), nullptr) << bad.x << "x" << bad.y;
    // The pixel count passed here is valid, so the empty result can only come from the rect's
    // size.
    EXPECT_TRUE(shape->Rasterise(bad, {4, 4}).empty());
  }
}

TEST_F(Shapes, PixelsAreMadeWhenFirstReadAndNotBefore) {
  ShapeSprite* shape = Make({"disc", {Circle({0.5f, 0.5f}, 0.5f)}, {100, 100}});
  UiAssets assets;
  Sprite* sprite = shape->MakeSprite(assets, {100, 100});
  ASSERT_TRUE(sprite);
  auto* texture = static_cast<Texture2D*>(sprite->GetTexture().get());
  ASSERT_TRUE(texture);
  EXPECT_EQ(texture->Width(), 50);
  EXPECT_TRUE(texture->PixelsWaiting());
  // Taken before the first read, so that the comparison below can tell whether making the pixels
  // counts as a change.
  const uint64_t version = texture->Version();
  // The picture lives on its own: changing or removing the component afterwards changes nothing.
  const std::vector<uint8_t> want = shape->Rasterise({100, 100}, {50, 50});
  shape->parts.clear();
  // Asking whether there are pixels is already a read that makes them, which is why
  // PixelsWaiting() is false on the next line.
  EXPECT_TRUE(texture->HasPixels());
  EXPECT_FALSE(texture->PixelsWaiting());
  EXPECT_EQ(texture->Pixels(), want);
  EXPECT_EQ(texture->Version(), version);  // made, not changed: a back end need not upload twice
  // At two units per pixel, pixel (25, 25) is sampled at (51, 51), close to the disc's centre.
  // Pixel (0, 0) is sampled at (1, 1), about 69 units from the centre of a disc with radius 50.
  EXPECT_FLOAT_EQ(texture->GetPixel(25, 25).a, 1.f);
  EXPECT_FLOAT_EQ(texture->GetPixel(0, 0).a, 0.f);
}

TEST_F(Shapes, OnePicturePerShapeAndSize) {
  UiAssets assets;
  const ShapeCase pill{"pill", {Box({0, 0}, {1, 1}, 0.5f)}, {200, 60}};
  Sprite* first = Make(pill)->MakeSprite(assets, pill.size);
  EXPECT_EQ(Make(pill)->MakeSprite(assets, pill.size), first);
  struct Row {
    const char* change;
    ShapeCase shape;
  };
  // Each row differs from the pill in one respect. The radius 0.5000005 is a different float from
  // 0.5, but both print as 0.500000 with six decimals, so a lookup key built from such text would
  // wrongly merge the two.
  const Row others[] = {
      {"another size", {"pill", pill.parts, {200, 64}}},
      {"an outline", {"pill", pill.parts, pill.size, 0.1f}},
      {"cut instead of added", {"pill", {Box({0, 0}, {1, 1}, 0.5f, ShapePart::Op::Subtract)}, pill.size}},
      {"a corner radius a millionth apart", {"pill", {Box({0, 0}, {1, 1}, 0.5000005f)}, pill.size}},
      {"another kind", {"pill", {Circle({0, 0}, 0.5f)}, pill.size}},
  };
  for (const Row& row : others) {
    SCOPED_TRACE(row.change);
    Sprite* other = Make(row.shape)->MakeSprite(assets, row.shape.size);
    // Even the row that only cuts, and so has nothing to show, must get a sprite.
    ASSERT_TRUE(other);
    EXPECT_NE(other, first);
  }
}

TEST_F(Shapes, WindowsOpenedHeadlessMakeNoPixels) {
  // Two images of one shape, woken in a canvas: one picture, registered, its pixels still waiting.
  auto make = [&](const char* name) {
    Node* n = rt.CreateNode(name, canvas);
    // Size and parts are set while the node is inactive, because the picture depends on both when
    // the component wakes.
    n->SetActive(false);
    n->AddComponent<UiRect>()->SetSize({300.f, 90.f});
    Image* image = n->AddComponent<Image>();
    n->AddComponent<ShapeSprite>()->parts = {Box({0, 0}, {1, 1}, 0.5f)};
    n->SetActive(true);
    return image;
  };
  Image* a = make("A");
  Image* b = make("B");
  for (int i = 0; i < 3; ++i) rt.Frame(1.0 / 30);
  ASSERT_TRUE(a->sprite);
  EXPECT_EQ(a->sprite.Get(), b->sprite.Get());
  const auto* texture = static_cast<const Texture2D*>(a->sprite->GetTexture().get());
  EXPECT_TRUE(texture->PixelsWaiting());
  // Half resolution turns 300x90 into 150x45 pixels of four bytes. This call is also the first
  // read, so the waiting check has to stand before it.
  EXPECT_EQ(texture->Pixels().size(), 150u * 45u * 4u);
  // Row 22 of 45 and column 75 of 150, plus 3 for the alpha byte, is index 13503. That row is
  // sampled at 22.5 * 2 = 45, the exact middle of the height.
  EXPECT_EQ(texture->Pixels()[(22 * 150 + 75) * 4 + 3], 255);  // the middle of the pill is solid
}

}  // namespace
}  // namespace cg
