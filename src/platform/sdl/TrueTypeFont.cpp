/*
 * Parses a font with stb_truetype and answers metric and glyph queries from it. Load reads a file
 * and hands its bytes to FromMemory, which checks them and stores the vertical metrics in font
 * units. Layout queries then only scale stored or cached numbers, while Rasterize goes back to the
 * outlines in the font bytes.
 */
#include "platform/sdl/TrueTypeFont.h"

#define STB_TRUETYPE_IMPLEMENTATION
#include <stb_truetype.h>

#include <fstream>
#include <iterator>

namespace cg {

struct TrueTypeFont::Info {
  stbtt_fontinfo font{};
};

TrueTypeFont::TrueTypeFont(std::string name, std::vector<uint8_t> data)
    : Font(std::move(name)), _data(std::move(data)), _info(std::make_unique<Info>()) {}

// Defined here because destroying the unique_ptr needs the complete Info, which the header only
// declares.
TrueTypeFont::~TrueTypeFont() = default;

std::unique_ptr<TrueTypeFont> TrueTypeFont::Load(std::string name, const std::filesystem::path& file,
                                                 std::string* error) {
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    if (error) *error = file.string() + ": cannot be opened";
    return nullptr;
  }
  std::vector<uint8_t> data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  auto font = FromMemory(std::move(name), std::move(data), error);
  if (!font && error) *error = file.string() + ": " + *error;
  return font;
}

std::unique_ptr<TrueTypeFont> TrueTypeFont::FromMemory(std::string name, std::vector<uint8_t> data,
                                                       std::string* error) {
  const auto fail = [&](const char* why) -> std::unique_ptr<TrueTypeFont> {
    if (error) *error = why;
    return nullptr;
  };
  if (data.size() < 12) return fail("not a TrueType font (too short)");
  // The bytes move into the object before parsing because stb keeps a pointer into them; `_data`
  // must stay unchanged as long as `_info` is used.
  std::unique_ptr<TrueTypeFont> f(new TrueTypeFont(std::move(name), std::move(data)));
  const int offset = stbtt_GetFontOffsetForIndex(f->_data.data(), 0);
  if (offset < 0 || !stbtt_InitFont(&f->_info->font, f->_data.data(), offset)) return fail("not a TrueType font");
  f->_emScale = stbtt_ScaleForMappingEmToPixels(&f->_info->font, 1.f);
  stbtt_GetFontVMetrics(&f->_info->font, &f->_ascent, &f->_descent, &f->_lineGap);
  if (f->_emScale <= 0.f || f->_ascent <= f->_descent) return fail("the font has no usable metrics");
  return f;
}

// Fills the cache on first use, even from const methods, so concurrent calls need outside locking.
// Code points the font lacks are cached too, with glyph index 0. The returned reference survives
// later insertions, since unordered_map does not move its elements.
const std::pair<int, int>& TrueTypeFont::Glyph(char32_t cp) const {
  auto it = _glyphs.find(cp);
  if (it == _glyphs.end()) {
    const int glyph = stbtt_FindGlyphIndex(&_info->font, static_cast<int>(cp));
    int advance = 0, bearing = 0;
    stbtt_GetGlyphHMetrics(&_info->font, glyph, &advance, &bearing);
    it = _glyphs.emplace(cp, std::make_pair(glyph, advance)).first;
  }
  return it->second;
}

bool TrueTypeFont::HasGlyph(char32_t cp) const { return Glyph(cp).first != 0; }

float TrueTypeFont::Advance(char32_t cp, float size) const {
  // With 2048 units to the em, an advance of 1024 at size 16 gives 1024 / 2048 * 16 = 8.
  return static_cast<float>(Glyph(cp).second) * _emScale * size;
}

float TrueTypeFont::Ascent(float size) const { return static_cast<float>(_ascent) * _emScale * size; }

float TrueTypeFont::Descent(float size) const { return static_cast<float>(-_descent) * _emScale * size; }

float TrueTypeFont::LineHeight(float size) const {
  return static_cast<float>(_ascent - _descent + _lineGap) * _emScale * size;
}

void TrueTypeFont::Rasterize(char32_t cp, float pixelSize, GlyphBitmap& out) const {
  // Cleared first, so a reused bitmap comes back empty from the early returns below.
  out.width = out.height = out.left = out.top = 0;
  out.coverage.clear();
  const int glyph = Glyph(cp).first;
  if (pixelSize <= 0.f || stbtt_IsGlyphEmpty(&_info->font, glyph)) return;
  const float scale = _emScale * pixelSize;
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  // A box from y0 = -12 to y1 = 3 gives 15 rows, the top one 12 pixels above the baseline.
  stbtt_GetGlyphBitmapBox(&_info->font, glyph, scale, scale, &x0, &y0, &x1, &y1);
  if (x1 <= x0 || y1 <= y0) return;
  out.width = x1 - x0;
  out.height = y1 - y0;
  out.left = x0;
  out.top = -y0;  // stb measures y downwards from the baseline
  out.coverage.assign(static_cast<size_t>(out.width) * static_cast<size_t>(out.height), 0);
  stbtt_MakeGlyphBitmap(&_info->font, out.coverage.data(), out.width, out.height, out.width, scale, scale, glyph);
}

}  // namespace cg
