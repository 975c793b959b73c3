#pragma once
// A font read from a TrueType file: the metrics the canvas lays text out with, and the glyph
// bitmaps the OpenGL back end draws. A font size is the em size, in whatever unit it is asked in
// (canvas units for layout, pixels for drawing); lines are ascent + descent + line gap tall.
#include "platform/ui/Font.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace cg {

// One rasterised glyph: 8-bit coverage, rows from the top down, and where it sits relative to
// the pen on the baseline (pixels, y up).
struct GlyphBitmap {
  int width = 0, height = 0;
  int left = 0;  // from the pen to the bitmap's left column
  int top = 0;   // from the baseline up to the bitmap's top row
  std::vector<uint8_t> coverage;
};

class TrueTypeFont final : public Font {
 public:
  // Null, with a one-line reason in `error`, when the file cannot be read or is not a font.
  static std::unique_ptr<TrueTypeFont> Load(std::string name, const std::filesystem::path& file, std::string* error);
  // From the bytes of a font file (kept by the font).
  static std::unique_ptr<TrueTypeFont> FromMemory(std::string name, std::vector<uint8_t> data, std::string* error);
  ~TrueTypeFont() override;

  float Advance(char32_t codepoint, float size) const override;
  float Ascent(float size) const override;
  float LineHeight(float size) const override;
  float Descent(float size) const;  // from the baseline down, positive

  // Whether the file has a glyph for the code point (otherwise its "missing glyph" box is drawn).
  bool HasGlyph(char32_t codepoint) const;
  // Rasterises the glyph at a pixel size (em). Spaces and other blank glyphs give an empty bitmap.
  void Rasterize(char32_t codepoint, float pixelSize, GlyphBitmap& out) const;

 private:
  TrueTypeFont(std::string name, std::vector<uint8_t> data);
  // (glyph index, advance in font units), looked up once per code point.
  const std::pair<int, int>& Glyph(char32_t codepoint) const;

  struct Info;
  std::vector<uint8_t> _data;
  std::unique_ptr<Info> _info;
  float _emScale = 0.f;  // pixels per font unit at a size of 1
  int _ascent = 0, _descent = 0, _lineGap = 0;
  mutable std::unordered_map<char32_t, std::pair<int, int>> _glyphs;  // code point -> glyph, advance (font units)
};

}  // namespace cg
