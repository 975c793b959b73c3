#include "platform/render/Texture.h"
#include "platform/core/Log.h"
#include "platform/ui/Ui.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace cg {
namespace {

float Area(const std::vector<glm::vec2>& p) {
  float a = 0.f;
  for (size_t i = 0; i < p.size(); ++i) {
    const glm::vec2& u = p[i];
    const glm::vec2& v = p[(i + 1) % p.size()];
    a += u.x * v.y - v.x * u.y;
  }
  return std::abs(a) * 0.5f;
}

struct FillCase {
  const char* name;
  Image::FillMethod method;
  int origin;
  bool clockwise;
  float amount;
  float area;  // of the filled part of a 2x1 box, by hand
};

// On the box [0,2]x[0,1] (area 2).
TEST(UiImage, FillPolygonCoversTheFilledPart) {
  using M = Image::FillMethod;
  const FillCase cases[] = {
      {"horizontal from the right", M::Horizontal, 1, true, 0.25f, 0.5f},
      {"vertical from the bottom", M::Vertical, 0, true, 0.5f, 1.f},
      // A quarter turn clockwise from straight down around the centre (1, 0.5) ends pointing
      // left, at (0, 0.5): the polygon centre, (1,0), (0,0), (0,0.5) is the box [0,1]x[0,0.5].
      {"radial 360 quarter", M::Radial360, 0, true, 0.25f, 0.5f},
      {"radial 360 full", M::Radial360, 2, false, 1.f, 2.f},
      // Around the bottom-left corner: 45 degrees clockwise from straight up reaches the diagonal
      // to (1, 1): the triangle (0,0), (0,1), (1,1).
      {"radial 90 half", M::Radial90, 0, true, 0.5f, 0.5f},
      // Around the bottom middle, counter-clockwise from the right up to straight up: the right
      // half of the box.
      {"radial 180 half", M::Radial180, 0, false, 0.5f, 1.f},
      {"nothing", M::Radial360, 0, true, 0.f, 0.f},
  };
  const UiBox box{{0, 0}, {2, 1}};
  for (const FillCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<glm::vec2> poly;
    Image::FillPolygon(box, c.method, c.origin, c.clockwise, c.amount, poly);
    EXPECT_NEAR(Area(poly), c.area, 1e-4f);
  }
}

struct DrawFixture {
  Runtime rt;
  UiSystem& ui = UiSystem::Of(rt);
  Node* canvasNode = rt.CreateNode("Canvas");
  DrawFixture() {
    ui.GetScreen().SetSize(200, 100);
    auto* scaler = canvasNode->AddComponent<CanvasScaler>();
    scaler->uiScaleMode = CanvasScaler::ScaleMode::ConstantPixelSize;
    canvasNode->AddComponent<Canvas>();
  }
};

// Draw order is tree order; canvas-group alpha multiplies the colour's alpha; the tint of a
// disabled button darkens its image; a raw image hands its texture over; an image with a filled
// quarter draws its three triangles.
TEST(UiDraw, DrawListInTreeOrderWithGroupAlphaAndTint) {
  DrawFixture f;
  UiRect& back = CreateUiNode(f.rt, "Back", f.canvasNode);
  back.Stretch();
  back.GetNode().AddComponent<Image>()->color = Color(1, 0, 0, 0.5f);
  UiRect& window = CreateUiNode(f.rt, "Window", f.canvasNode);
  window.GetNode().AddComponent<CanvasGroup>()->alpha = 0.5f;
  UiRect& photo = CreateUiNode(f.rt, "Photo", &window.GetNode());
  auto* raw = photo.GetNode().AddComponent<RawImage>();
  raw->texture = std::make_shared<RenderTexture>(64, 32, 16);
  UiRect& buttonNode = CreateUiNode(f.rt, "Button", &window.GetNode());
  buttonNode.GetNode().AddComponent<Image>();
  buttonNode.GetNode().AddComponent<Button>()->interactable = false;
  UiRect& fill = CreateUiNode(f.rt, "Fill", f.canvasNode);
  auto* img = fill.GetNode().AddComponent<Image>();
  img->imageType = Image::Type::Filled;
  img->fillAmount = 0.25f;

  UiDrawList list;
  f.ui.BuildDrawList(list);
  ASSERT_EQ(list.commands.size(), 4u);
  EXPECT_EQ(list.commands[0].graphic, back.GetNode().GetComponent<Image>()->Id());
  EXPECT_FLOAT_EQ(list.commands[0].color.a, 0.5f);
  EXPECT_EQ(list.commands[1].texture, raw->texture.get());
  EXPECT_FLOAT_EQ(list.commands[1].color.a, 0.5f);
  const Color disabled = Selectable::ColorBlock{}.disabled;
  EXPECT_FLOAT_EQ(list.commands[2].color.r, disabled.r);
  EXPECT_FLOAT_EQ(list.commands[2].color.a, disabled.a * 0.5f);
  // Centre, bottom middle, bottom-left corner, left middle: two triangles.
  EXPECT_EQ(list.commands[3].count, 6u);
  // The back covers the screen: two triangles fanned from its bottom-left corner.
  const UiVertex* v = &list.vertices[list.commands[0].first];
  EXPECT_EQ(v[0].position, glm::vec2(0, 0));
  EXPECT_EQ(v[1].position, glm::vec2(0, 100));
  EXPECT_EQ(v[2].position, glm::vec2(200, 100));
  EXPECT_EQ(v[5].position, glm::vec2(200, 0));
}

// Glyph pens for a centred two-line label in a 50x50 box whose bottom-left is (75, 25): with size
// 10 each glyph advances 5 and each line is 10 tall with its baseline 8 below its top. In 50
// units "AB CD EF GH" breaks into "AB CD EF" (40) and "GH" (10). The block (20 tall) sits in the
// middle of the box: its top is at 75 - 15 = 60.
TEST(UiDraw, TextGlyphsAreAlignedInTheRect) {
  DrawFixture f;
  UiRect& r = CreateUiNode(f.rt, "Label", f.canvasNode);
  r.SetSizeDelta({50, 50});
  auto* t = r.GetNode().AddComponent<Text>();
  t->text = "AB CD EF GH";
  t->fontSize = 10;
  t->alignment = UiAlign::MiddleCenter;
  UiDrawList list;
  f.ui.BuildDrawList(list);
  ASSERT_EQ(list.commands.size(), 1u);
  const UiDrawCommand& cmd = list.commands[0];
  EXPECT_EQ(cmd.kind, UiDrawCommand::Kind::Text);
  ASSERT_EQ(cmd.count, 8u);  // spaces draw nothing
  const UiGlyph* g = &list.glyphs[cmd.first];
  EXPECT_EQ(g[0].codepoint, U'A');
  EXPECT_EQ(g[0].pen, glm::vec2(75 + 5, 60 - 8));  // 40 wide in 50: 5 in from the left
  EXPECT_EQ(g[2].pen, glm::vec2(80 + 15, 52));     // "C" after "AB "
  EXPECT_EQ(g[6].codepoint, U'G');
  EXPECT_EQ(g[6].pen, glm::vec2(75 + 20, 42));     // 10 wide in 50, one line lower
  EXPECT_FLOAT_EQ(cmd.pixelSize, 10.f);

  // Truncated to the lines that fit: a 15 tall box shows only the first line.
  t->truncate = true;
  r.SetSizeDelta({50, 15});
  f.ui.BuildDrawList(list);
  EXPECT_EQ(list.commands[0].count, 6u);
}

struct WrapCase {
  const char* text;
  float width;
  std::vector<std::string> lines;
};

// Size 10, so every character is 5 wide.
TEST(UiText, LinesBreakAtSpacesAndInsideLongWords) {
  const WrapCase cases[] = {
      {"one two three", 0, {"one two three"}},
      {"one two three", 35, {"one two", "three"}},
      {"one two three", 30, {"one", "two", "three"}},
      {"abcdefghij", 20, {"abcd", "efgh", "ij"}},
      {"  lead\nx  y  ", 100, {"  lead", "x  y"}},
      {"a\n\nb", 100, {"a", "", "b"}},
  };
  FixedMetricsFont font;
  for (const WrapCase& c : cases) {
    SCOPED_TRACE(c.text);
    std::vector<TextLine> lines;
    BreakTextLines(font, c.text, 10, c.width, lines);
    std::vector<std::string> got;
    for (const TextLine& l : lines) got.emplace_back(std::string_view(c.text).substr(l.begin, l.end - l.begin));
    EXPECT_EQ(got, c.lines);
  }
}

TEST(UiText, Utf8DecodesAndBadBytesDoNotStopTheText) {
  const std::string s = "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x99\x82\xFFz";  // a, e-acute, euro, a smiley, a bad byte
  std::vector<char32_t> got;
  for (size_t i = 0; i < s.size();) got.push_back(DecodeUtf8(s, i));
  EXPECT_EQ(got, (std::vector<char32_t>{U'a', 0xE9, 0x20AC, 0x1F642, 0xFFFD, U'z'}));
  std::string t = "x\xE2\x82\xAC";
  PopLastCodePoint(t);
  EXPECT_EQ(t, "x");
}

TEST(UiImage, NativeSizeFromSpriteAndMissingSpriteReported) {
  DrawFixture f;
  auto tex = std::make_shared<Texture2D>(256, 128);
  f.ui.Assets().AddSprite(std::make_unique<Sprite>("Coin", tex, UiBox{{64, 0}, {128, 32}}));
  UiRect& r = CreateUiNode(f.rt, "Icon", f.canvasNode);
  r.Stretch();
  auto* img = r.GetNode().AddComponent<Image>();
  ASSERT_TRUE(img->SetSprite("Coin"));
  img->SetNativeSize();
  EXPECT_EQ(r.Size(), glm::vec2(64, 32));
  EXPECT_EQ(img->sprite->UvRect(), (UiBox{{0.25f, 0.f}, {0.5f, 0.25f}}));
  EXPECT_FLOAT_EQ(img->PreferredSize(0), 64.f);

  LogCapture log;
  EXPECT_FALSE(img->SetSprite("Nope"));
  EXPECT_FALSE(img->SetSprite("Nope"));
  EXPECT_EQ(log.Count(LogLevel::Error), 1u);  // reported once
  EXPECT_EQ(img->sprite.Get()->Name(), "Coin");
}

}  // namespace
}  // namespace cg
