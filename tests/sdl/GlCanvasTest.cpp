#include "platform/sdl/TrueTypeFont.h"
#include "sdl/DesktopFixture.h"

#include <stb_image.h>

#include <cstdio>
#include <filesystem>

namespace cg::test {
namespace {

using GlCanvas = DesktopTest;

// Pixels of a rectangle (origin bottom-left) that are not black.
int CountLit(const std::vector<uint8_t>& rgba) {
  int n = 0;
  for (size_t i = 0; i < rgba.size(); i += 4) n += (rgba[i] | rgba[i + 1] | rgba[i + 2]) > 8;
  return n;
}

// A studio camera draws a red box on green into a texture; a raw image shows that texture on
// the screen, where nothing else is drawn.
TEST_F(GlCanvas, CameraPictureReachesTheScreenThroughARawImage) {
  auto picture = std::make_shared<RenderTexture>(64, 64, 16, RenderTextureFormat::ARGB32, "Studio");
  Camera* studio = AddCamera({0.f, 0.f, -4.f}, {0.f, 0.f, 0.f}, CameraClear::SolidColor, {0.f, 1.f, 0.f, 1.f});
  studio->targetTexture = picture;
  AddShape(PrimitiveShape::Box, {0.f, 0.f, 0.f}, glm::vec3(1.f), MakeMaterial({1.f, 0.f, 0.f, 1.f}));
  Node* canvas = AddCanvas();
  auto* raw = AddUiBox(canvas, 100, 200, 128, 128)->AddComponent<RawImage>();
  raw->texture = picture;
  Frame();

  EXPECT_EQ(picture->RenderCount(), 1u);
  EXPECT_TRUE(Near(Pixel(164, 264), {255, 0, 0, 255})) << ToString(Pixel(164, 264));  // the box in the middle
  EXPECT_TRUE(Near(Pixel(102, 202), {0, 255, 0, 255})) << ToString(Pixel(102, 202));  // the studio's background
  EXPECT_TRUE(Near(Pixel(225, 325), {0, 255, 0, 255})) << ToString(Pixel(225, 325));
  EXPECT_TRUE(Near(Pixel(98, 264), {0, 0, 0, 255}));  // just outside the raw image
  EXPECT_TRUE(Near(Pixel(229, 264), {0, 0, 0, 255}));
}

// The reduced-resolution scene buffer: an 8x8 picture, left half red, shown over the whole
// screen. With point filtering every screen pixel is one of the picture's, the left half exactly
// red; with bilinear filtering the edge between them blends.
TEST_F(GlCanvas, RenderTexturesScaleUpWithTheirFilter) {
  auto buffer = std::make_shared<RenderTexture>(8, 8, 24, RenderTextureFormat::Default, "SceneBuffer");
  Camera* cam = AddCamera({0.f, 0.f, -5.f}, {0.f, 0.f, 0.f}, CameraClear::SolidColor, {0.f, 0.f, 1.f, 1.f});
  cam->orthographic = true;
  cam->orthographicSize = 1.f;
  cam->targetTexture = buffer;
  AddShape(PrimitiveShape::Quad, {-0.5f, 0.f, 0.f}, {1.f, 2.f, 1.f}, MakeMaterial({1.f, 0.f, 0.f, 1.f}));
  Node* canvas = AddCanvas();
  auto* raw = AddUiBox(canvas, 0, 0, kWidth, kHeight)->AddComponent<RawImage>();
  raw->texture = buffer;

  for (FilterMode filter : {FilterMode::Point, FilterMode::Bilinear}) {
    buffer->SetFilter(filter);
    Frame();
    const auto row = desktop->Renderer().ReadPixels(0, kHeight / 2, kWidth, 1);
    int red = 0, blue = 0, mixed = 0;
    for (int x = 0; x < kWidth; ++x) {
      const Rgba8 c{row[x * 4], row[x * 4 + 1], row[x * 4 + 2], 255};
      if (Near(c, {255, 0, 0, 255}, 0)) ++red;
      else if (Near(c, {0, 0, 255, 255}, 0)) ++blue;
      else ++mixed;
    }
    if (filter == FilterMode::Point) {
      EXPECT_EQ(red, kWidth / 2);
      EXPECT_EQ(blue, kWidth / 2);
      EXPECT_EQ(mixed, 0);
    } else {
      EXPECT_GT(mixed, 20);
    }
  }
}

// A picture over the whole screen hides what is below only when it is opaque: once the studio's
// background turns transparent the screen below is black again, not the frame before.
TEST_F(GlCanvas, FullScreenPictureWithTransparencyShowsTheClearedScreen) {
  auto buffer = std::make_shared<RenderTexture>(90, 160, 24, RenderTextureFormat::Default, "SceneBuffer");
  Camera* cam = AddCamera({0.f, 0.f, -5.f}, {0.f, 0.f, 0.f}, CameraClear::SolidColor, {1.f, 0.f, 0.f, 1.f});
  cam->targetTexture = buffer;
  Node* canvas = AddCanvas();
  AddUiBox(canvas, 0, 0, kWidth, kHeight)->AddComponent<RawImage>()->texture = buffer;
  Frame();
  EXPECT_TRUE(Near(Pixel(kWidth / 2, kHeight / 2), {255, 0, 0, 255}));
  cam->backgroundColor = {0.f, 0.f, 1.f, 0.f};
  Frame();
  // The raw image blends its texture's straight alpha: fully transparent blue leaves black.
  EXPECT_TRUE(Near(Pixel(kWidth / 2, kHeight / 2), {0, 0, 0, 255})) << ToString(Pixel(kWidth / 2, kHeight / 2));
}

// Text draws glyph pixels inside its label's rectangle and nothing outside it.
TEST_F(GlCanvas, TextDrawsGlyphsOnlyWhereTheLabelIs) {
  Node* canvas = AddCanvas();
  Node* box = AddUiBox(canvas, 40, 300, 280, 60);
  auto* label = box->AddComponent<Text>();
  label->text = "Hello, gunner!";
  label->fontSize = 32.f;
  label->alignment = UiAlign::MiddleCenter;
  Frame();
  ASSERT_GT(desktop->Renderer().Stats().glyphs, 10);
  const auto inside = desktop->Renderer().ReadPixels(40, 300, 280, 60);
  const auto all = desktop->Renderer().ReadPixels(0, 0, kWidth, kHeight);
  const int lit = CountLit(inside);
  EXPECT_GT(lit, 400);
  EXPECT_EQ(CountLit(all), lit) << "glyph pixels outside the label";
  // Centred text leaves margins on both sides of the box.
  int minX = 280, maxX = -1;
  for (int y = 0; y < 60; ++y)
    for (int x = 0; x < 280; ++x)
      if (inside[(y * 280 + x) * 4] > 8) minX = std::min(minX, x), maxX = std::max(maxX, x);
  EXPECT_GT(minX, 5);
  EXPECT_LT(maxX, 275);
  EXPECT_NEAR((minX + maxX) / 2.f, 140.f, 4.f);
}

// Layout measures the real font: narrow letters make a narrower label than wide ones, which the
// fixed-metrics stand-in could not tell apart.
TEST_F(GlCanvas, LabelsMeasureWithTheFontFile) {
  ASSERT_NE(desktop->DefaultFont(), nullptr);
  Node* canvas = AddCanvas();
  auto* narrow = AddUiBox(canvas, 0, 0, 10, 10)->AddComponent<Text>();
  auto* wide = AddUiBox(canvas, 0, 0, 10, 10)->AddComponent<Text>();
  narrow->text = "iiii";
  wide->text = "WWWW";
  narrow->fontSize = wide->fontSize = 2048.f;  // one canvas unit per font unit
  // DejaVu Sans advances 'i' by 569 units and 'W' by 2025.
  EXPECT_NEAR(narrow->PreferredWidth(), 4 * 569.f, 0.5f);
  EXPECT_NEAR(wide->PreferredWidth(), 4 * 2025.f, 0.5f);
}

struct FillCase {
  const char* name;
  Image::FillMethod method;
  int origin;
  int tolerance;  // pixels: 0 for straight cuts; a radial cut crosses pixels diagonally
};

// Half the fill amount covers half the rectangle, pixel for pixel, at any window size; nothing
// spills out of the rectangle.
TEST_F(GlCanvas, FilledImageAtHalfCoversHalfItsRectangle) {
  const FillCase cases[] = {
      {"horizontal from the left", Image::FillMethod::Horizontal, 0, 0},
      {"horizontal from the right", Image::FillMethod::Horizontal, 1, 0},
      {"vertical from the top", Image::FillMethod::Vertical, 1, 0},
      {"radial, full turn", Image::FillMethod::Radial360, 0, 0},
      {"radial, half turn", Image::FillMethod::Radial180, 0, 160},
  };
  for (const glm::ivec2 window : {glm::ivec2(360, 640), glm::ivec2(333, 517)}) {
    Open(window.x, window.y);
    Node* canvas = AddCanvas();
    auto* image = AddUiBox(canvas, 50, 100, 160, 80)->AddComponent<Image>();
    image->imageType = Image::Type::Filled;
    image->fillAmount = 0.5f;
    for (const FillCase& c : cases) {
      image->fillMethod = c.method;
      image->fillOrigin = c.origin;
      Frame();
      const auto all = desktop->Renderer().ReadPixels(0, 0, window.x, window.y);
      const auto box = desktop->Renderer().ReadPixels(50, 100, 160, 80);
      const int lit = CountLit(box);
      EXPECT_NEAR(lit, 160 * 80 / 2, c.tolerance) << c.name << " at " << window.x << "x" << window.y;
      EXPECT_EQ(CountLit(all), lit) << c.name << ": drawn outside the rectangle";
      if (c.method == Image::FillMethod::Horizontal) {
        const int litColumn = c.origin == 0 ? 50 : 209, darkColumn = c.origin == 0 ? 209 : 50;
        EXPECT_TRUE(Near(Pixel(litColumn, 140), {255, 255, 255, 255})) << c.name;
        EXPECT_TRUE(Near(Pixel(darkColumn, 140), {0, 0, 0, 255})) << c.name;
        EXPECT_TRUE(Near(Pixel(129, 140), c.origin == 0 ? Rgba8{255, 255, 255, 255} : Rgba8{0, 0, 0, 255})) << c.name;
        EXPECT_TRUE(Near(Pixel(130, 140), c.origin == 0 ? Rgba8{0, 0, 0, 255} : Rgba8{255, 255, 255, 255})) << c.name;
      }
    }
  }
}

// Canvas groups multiply their alpha into everything below them.
TEST_F(GlCanvas, CanvasGroupAlphaFadesWhatIsBelowIt) {
  Node* canvas = AddCanvas();
  Node* outer = AddUiBox(canvas, 0, 0, kWidth, kHeight, "Outer");
  outer->AddComponent<CanvasGroup>()->alpha = 0.5f;
  AddUiBox(outer, 10, 10, 50, 50)->AddComponent<Image>();
  Node* inner = AddUiBox(outer, 100, 10, 50, 50, "Inner");
  inner->AddComponent<CanvasGroup>()->alpha = 0.5f;
  inner->AddComponent<Image>();
  Frame();
  EXPECT_TRUE(Near(Pixel(30, 30), {128, 128, 128, 255}, 1)) << ToString(Pixel(30, 30));
  EXPECT_TRUE(Near(Pixel(120, 30), {64, 64, 64, 255}, 1)) << ToString(Pixel(120, 30));
}

// The canvas is drawn over the 3D picture, canvases in sort order whatever their creation order.
TEST_F(GlCanvas, CanvasesCoverTheSceneInSortOrder) {
  AddCamera({0.f, 0.f, 0.f}, {0.f, 0.f, 0.f}, CameraClear::SolidColor, {0.f, 1.f, 0.f, 1.f});
  Node* top = AddCanvas(2);
  AddUiBox(top, 100, 100, 100, 100)->AddComponent<Image>()->color = {1.f, 0.f, 0.f, 1.f};
  Node* below = AddCanvas(1);
  AddUiBox(below, 150, 100, 100, 100)->AddComponent<Image>()->color = {0.f, 0.f, 1.f, 1.f};
  Frame();
  EXPECT_TRUE(Near(Pixel(170, 150), {255, 0, 0, 255}));  // both: the higher sort order
  EXPECT_TRUE(Near(Pixel(230, 150), {0, 0, 255, 255}));
  EXPECT_TRUE(Near(Pixel(50, 150), {0, 255, 0, 255}));   // the scene
}

// A sprite's picture keeps its orientation: rows from the bottom up, as the model stores them.
TEST_F(GlCanvas, SpritesShowTheirPictureUpright) {
  auto texture = std::make_shared<Texture2D>(2, 2, "Quadrants");
  texture->SetFilter(FilterMode::Point);
  texture->SetPixel(0, 0, {1.f, 0.f, 0.f, 1.f});  // bottom left
  texture->SetPixel(1, 0, {0.f, 1.f, 0.f, 1.f});
  texture->SetPixel(0, 1, {0.f, 0.f, 1.f, 1.f});  // top left
  texture->SetPixel(1, 1, {1.f, 1.f, 1.f, 1.f});
  Sprite* sprite = UiSystem::Of(*rt).Assets().AddSprite(std::make_unique<Sprite>("Quadrants", texture));
  Node* canvas = AddCanvas();
  auto* image = AddUiBox(canvas, 100, 100, 100, 100)->AddComponent<Image>();
  image->sprite = sprite;
  Frame();
  EXPECT_TRUE(Near(Pixel(110, 110), {255, 0, 0, 255}));
  EXPECT_TRUE(Near(Pixel(190, 110), {0, 255, 0, 255}));
  EXPECT_TRUE(Near(Pixel(110, 190), {0, 0, 255, 255}));
  EXPECT_TRUE(Near(Pixel(190, 190), {255, 255, 255, 255}));
}

// The screenshot is a PNG of the window's size with the top of the screen in its first row.
TEST_F(GlCanvas, ScreenshotIsAPngOfTheWindow) {
  Node* canvas = AddCanvas();
  AddUiBox(canvas, 0, kHeight / 2, kWidth, kHeight / 2)->AddComponent<Image>()->color = {1.f, 0.f, 0.f, 1.f};
  AddUiBox(canvas, 0, 0, kWidth, kHeight / 2)->AddComponent<Image>()->color = {0.f, 0.f, 1.f, 1.f};
  Frame();
  const std::string path = (std::filesystem::temp_directory_path() / "cg_sdl_screenshot_test.png").string();
  std::string error;
  ASSERT_TRUE(WriteFramebufferPng(path, kWidth, kHeight, &error)) << error;
  for (int pass = 0; pass < 2; ++pass) {
    int w = 0, h = 0, n = 0;
    stbi_uc* data = stbi_load(path.c_str(), &w, &h, &n, 4);
    ASSERT_NE(data, nullptr) << stbi_failure_reason();
    EXPECT_EQ(w, kWidth);
    EXPECT_EQ(h, kHeight);
    const auto at = [&](int x, int y) { const stbi_uc* p = data + (y * w + x) * 4; return Rgba8{p[0], p[1], p[2], p[3]}; };
    EXPECT_TRUE(Near(at(10, 5), {255, 0, 0, 255})) << ToString(at(10, 5));
    EXPECT_TRUE(Near(at(10, h - 5), {0, 0, 255, 255})) << ToString(at(10, h - 5));
    EXPECT_EQ(at(10, 5)[3], 255);
    stbi_image_free(data);
    std::remove(path.c_str());
    // Again through the front end, which redraws the frame it writes.
    if (pass == 0) {
      ASSERT_TRUE(desktop->WriteScreenshot(path, &error)) << error;
    }
  }
}

}  // namespace
}  // namespace cg::test
