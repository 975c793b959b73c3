/*
 * Tests font loading, metrics and rasterising against one real font file from the source content
 * folder. The metric and glyph tests share a loader and stop at once on a null font. The refusal
 * test passes a missing path and junk bytes instead, and reads the reason from the error string.
 */
#include "platform/sdl/TrueTypeFont.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace cg {
namespace {

const std::filesystem::path kFontFile = std::filesystem::path(CG_SOURCE_CONTENT_DIR) / "fonts" / "DejaVuSans.ttf";

std::unique_ptr<TrueTypeFont> LoadDefault() {
  std::string error;
  auto font = TrueTypeFont::Load("DejaVuSans", kFontFile, &error);
  // A failed EXPECT does not end the calling test, so callers assert on the pointer again before
  // using it.
  EXPECT_NE(font, nullptr) << error;
  return font;
}

// DejaVu Sans 2.37: 2048 units to the em, ascender 1901, descender -483, no line gap; advances
// 'i' 569, 'W' 2025, 'A' 1401, space 651 (its hhea and hmtx tables).
TEST(TrueTypeFont, MetricsAreTheFontFilesAtTheEmSize) {
  auto font = LoadDefault();
  ASSERT_NE(font, nullptr);
  struct Case {
    char32_t cp;
    float units;
  };
  for (const Case c : {Case{U'i', 569.f}, Case{U'W', 2025.f}, Case{U'A', 1401.f}, Case{U' ', 651.f}}) {
    // At size 16 an 'i' must advance 569 * 16 / 2048 = 4.445, so an advance rounded to whole units
    // would fail.
    for (float size : {16.f, 32.f, 100.f}) EXPECT_NEAR(font->Advance(c.cp, size), c.units * size / 2048.f, 1e-3f);
  }
  EXPECT_NEAR(font->Ascent(2048.f), 1901.f, 1e-2f);
  // Descent is a positive distance although the font stores -483, so the line height is a sum:
  // 1901 + 483 = 2384.
  EXPECT_NEAR(font->Descent(2048.f), 483.f, 1e-2f);
  EXPECT_NEAR(font->LineHeight(2048.f), 1901.f + 483.f, 1e-2f);
  EXPECT_NEAR(MeasureTextWidth(*font, "AW i", 2048.f), 1401.f + 2025.f + 651.f + 569.f, 0.1f);
}

TEST(TrueTypeFont, GlyphsRasteriseAboveTheBaseline) {
  auto font = LoadDefault();
  ASSERT_NE(font, nullptr);
  GlyphBitmap g;
  font->Rasterize(U'H', 64.f, g);
  // Capitals stand on the baseline and reach the cap height, 0.73 em in DejaVu Sans.
  EXPECT_NEAR(g.top, 0.73f * 64.f, 2.f);
  EXPECT_NEAR(g.top - g.height, 0, 1);
  ASSERT_EQ(g.coverage.size(), static_cast<size_t>(g.width * g.height));
  int solid = 0;
  for (uint8_t c : g.coverage) solid += c > 200;
  EXPECT_GT(solid, g.width * g.height / 5);
  // Reusing the bitmap shows that a glyph without ink clears what 'H' left in it.
  font->Rasterize(U' ', 64.f, g);
  EXPECT_EQ(g.width * g.height, 0);
  EXPECT_TRUE(g.coverage.empty());
}

TEST(TrueTypeFont, BadFilesAreRefusedWithAReason) {
  std::string error;
  EXPECT_EQ(TrueTypeFont::Load("Missing", "/nonexistent/font.ttf", &error), nullptr);
  EXPECT_NE(error.find("cannot be opened"), std::string::npos) << error;
  error.clear();
  EXPECT_EQ(TrueTypeFont::FromMemory("Junk", std::vector<uint8_t>(64, 0x5a), &error), nullptr);
  EXPECT_NE(error.find("not a TrueType font"), std::string::npos) << error;
}

}  // namespace
}  // namespace cg
