#pragma once
// Fonts as the canvas sees them: metrics only. The desktop back end fills a Font from a font file
// (and draws the glyphs); headless runs and tests use FixedMetricsFont, whose simple metrics make
// every text measurement computable by hand. All lengths are in the units of the size asked for
// (canvas units for labels).
#include <string>
#include <string_view>
#include <vector>

namespace cg {

class Font {
 public:
  explicit Font(std::string name) : _name(std::move(name)) {}
  virtual ~Font() = default;
  Font(const Font&) = delete;
  Font& operator=(const Font&) = delete;

  const std::string& Name() const { return _name; }
  // How far the pen moves after the code point at a font size.
  virtual float Advance(char32_t codepoint, float size) const = 0;
  // From the top of a line down to its baseline.
  virtual float Ascent(float size) const = 0;
  // From one baseline to the next.
  virtual float LineHeight(float size) const = 0;

 private:
  std::string _name;
};

// Every glyph advances half the size; a line is exactly the size tall, its baseline 0.8 of the
// size below the top.
class FixedMetricsFont final : public Font {
 public:
  explicit FixedMetricsFont(std::string name = "Default") : Font(std::move(name)) {}
  float Advance(char32_t, float size) const override { return 0.5f * size; }
  float Ascent(float size) const override { return 0.8f * size; }
  float LineHeight(float size) const override { return size; }
};

// One laid-out line: a byte range of the text (without the line break or the spaces at a wrap)
// and its width.
struct TextLine {
  size_t begin = 0;
  size_t end = 0;
  float width = 0.f;
};

// Decodes the code point at text[i] and moves i past it. Malformed bytes decode as U+FFFD, one
// byte at a time, so that bad text from content still lays out.
char32_t DecodeUtf8(std::string_view text, size_t& i);
// Removes the last code point (for backspace). Empty text stays empty.
void PopLastCodePoint(std::string& text);
float MeasureTextWidth(const Font& font, std::string_view text, float size);
// Breaks text into lines at '\n' and, when maxWidth > 0, before words that would pass maxWidth
// (a word wider than maxWidth on its own is broken between characters). maxWidth <= 0 means no
// wrapping. Replaces the contents of `out`.
void BreakTextLines(const Font& font, std::string_view text, float size, float maxWidth, std::vector<TextLine>& out);

}  // namespace cg
