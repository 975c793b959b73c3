/*
 * Decodes UTF-8, measures text and breaks it into lines for layout. Widths are plain sums of the
 * font's advances, with DecodeUtf8 moving the index through the text. BreakTextLines takes one
 * paragraph at a time, cuts it into words that remember the spaces before them, and packs them
 * greedily into lines, which are byte ranges of the original text.
 */
#include "platform/ui/Font.h"

namespace cg {

// The caller keeps i below s.size(), since the lead byte is read unchecked. That byte tells how
// many continuation bytes follow, each adding six bits: C3 A9 starts as 0x03 and becomes (0x03 <<
// 6) | 0x29 = 0xE9.
char32_t DecodeUtf8(std::string_view s, size_t& i) {
  const auto byte = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
  const unsigned char c = byte(i);
  int extra = 0;
  char32_t cp = 0;
  if (c < 0x80) {
    ++i;
    return c;
  } else if ((c & 0xE0) == 0xC0) {
    extra = 1;
    cp = c & 0x1F;
  } else if ((c & 0xF0) == 0xE0) {
    extra = 2;
    cp = c & 0x0F;
  } else if ((c & 0xF8) == 0xF0) {
    extra = 3;
    cp = c & 0x07;
  } else {
    ++i;
    return 0xFFFD;
  }
  // The text ends inside the sequence. Moving only one byte on lets the next call look at the
  // remaining bytes afresh.
  if (i + static_cast<size_t>(extra) >= s.size()) {
    ++i;
    return 0xFFFD;
  }
  for (int k = 1; k <= extra; ++k) {
    const unsigned char cc = byte(i + static_cast<size_t>(k));
    if ((cc & 0xC0) != 0x80) {
      ++i;
      return 0xFFFD;
    }
    cp = (cp << 6) | (cc & 0x3F);
  }
  i += static_cast<size_t>(extra) + 1;
  return cp;
}

void PopLastCodePoint(std::string& text) {
  if (text.empty()) return;
  size_t n = text.size() - 1;
  // Step back over continuation bytes to the lead byte (at most three of them).
  for (int k = 0; k < 3 && n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80; ++k) --n;
  text.erase(n);
}

float MeasureTextWidth(const Font& font, std::string_view text, float size) {
  float w = 0.f;
  for (size_t i = 0; i < text.size();) w += font.Advance(DecodeUtf8(text, i), size);
  return w;
}

namespace {

bool IsSpace(char c) { return c == ' ' || c == '\t'; }

struct Word {
  size_t spaceBegin, wordBegin, wordEnd;
  float spaceWidth, wordWidth;
};

}  // namespace

// With FixedMetricsFont at size 10 each character is 5 wide, so "ab cd" in a width of 15 would
// need 25 and gives the ranges [0,2) and [3,5), each 10 wide.
void BreakTextLines(const Font& font, std::string_view text, float size, float maxWidth, std::vector<TextLine>& out) {
  out.clear();
  const bool wrap = maxWidth > 0.f;
  // Tolerance so that a line exactly as wide as the box is not broken by rounding.
  const float limit = maxWidth + 1e-3f;
  std::vector<Word> words;
  size_t paraBegin = 0;
  while (true) {
    size_t paraEnd = text.find('\n', paraBegin);
    if (paraEnd == std::string_view::npos) paraEnd = text.size();
    if (!wrap) {
      out.push_back({paraBegin, paraEnd, MeasureTextWidth(font, text.substr(paraBegin, paraEnd - paraBegin), size)});
    } else {
      words.clear();
      for (size_t i = paraBegin; i < paraEnd;) {
        Word w{i, i, i, 0.f, 0.f};
        while (i < paraEnd && IsSpace(text[i])) w.spaceWidth += font.Advance(static_cast<unsigned char>(text[i++]), size);
        w.wordBegin = i;
        while (i < paraEnd && !IsSpace(text[i])) w.wordWidth += font.Advance(DecodeUtf8(text, i), size);
        w.wordEnd = i;
        if (w.wordBegin < w.wordEnd) words.push_back(w);  // trailing spaces are dropped
      }
      // A blank paragraph still takes up a line, so empty lines keep their height.
      if (words.empty()) out.push_back({paraBegin, paraBegin, 0.f});
      bool open = false;
      TextLine line;
      for (size_t n = 0; n < words.size(); ++n) {
        const Word& w = words[n];
        if (open && line.width + w.spaceWidth + w.wordWidth <= limit) {
          line.end = w.wordEnd;
          line.width += w.spaceWidth + w.wordWidth;
          continue;
        }
        if (open) out.push_back(line);
        // A new line: the spaces before the paragraph's first word are kept, those at a wrap
        // are not.
        const size_t begin = n == 0 ? w.spaceBegin : w.wordBegin;
        const float lead = n == 0 ? w.spaceWidth : 0.f;
        if (lead + w.wordWidth <= limit) {
          line = {begin, w.wordEnd, lead + w.wordWidth};
          open = true;
          continue;
        }
        // Too wide on its own: break between characters, at least one per line.
        size_t lineStart = begin;
        float width = 0.f;
        for (size_t k = begin; k < w.wordEnd;) {
          size_t next = k;
          const float adv = font.Advance(DecodeUtf8(text, next), size);
          // The second test stops a character wider than the limit from pushing an empty line
          // before itself.
          if (width + adv > limit && k > lineStart) {
            out.push_back({lineStart, k, width});
            lineStart = k;
            width = 0.f;
          }
          width += adv;
          k = next;
        }
        // The rest of the broken word stays open, so the next word can still join it.
        line = {lineStart, w.wordEnd, width};
        open = true;
      }
      if (open) out.push_back(line);
    }
    // Text ending in '\n' passes this test once more and gets a last empty line; empty text gives
    // one line.
    if (paraEnd >= text.size()) break;
    paraBegin = paraEnd + 1;
  }
}

}  // namespace cg
