/*
 * Breaks a string into lines, measures them, and turns the visible ones into glyph positions plus
 * one draw command. Measuring and drawing share LinesFor, which breaks the text again only when
 * the text, font, size or wrap width differs from the cached one. Both caches are filled from
 * const methods, and the returned lines are references into them, valid until the next break.
 */
#include "platform/ui/Text.h"

#include "platform/scene/Node.h"
#include "platform/scene/Runtime.h"
#include "platform/ui/UiRect.h"
#include "platform/ui/UiSystem.h"

#include <algorithm>
#include <cmath>

namespace cg {

const Font& Text::GetFont() const { return UiSystem::Of(GetRuntime()).Assets().GetFont(font); }

const std::vector<TextLine>& Text::LinesFor(float wrapWidth) const {
  const Font* f = &GetFont();
  // Separate caches keep a preferred width query from throwing away the lines wrapped for the
  // rect.
  Cache& c = wrapWidth > 0.f ? _cache : _unwrapped;
  // Fonts are compared by address, so replacing the default font also causes a new break.
  if (c.font != f || c.size != fontSize || c.wrapWidth != wrapWidth || c.text != text) {
    BreakTextLines(*f, text, fontSize, wrapWidth, c.lines);
    c.font = f;
    c.size = fontSize;
    c.wrapWidth = wrapWidth;
    c.text = text;
  }
  return c.lines;
}

const std::vector<TextLine>& Text::Lines() const {
  const UiRect* r = Rect();
  // A wrapping label in a rect of no width would put every character on its own line; it is laid
  // out unwrapped instead until it gets a width.
  const float width = r ? r->Size().x : 0.f;
  return LinesFor(wrap && width > 0.f ? width : 0.f);
}

float Text::PreferredWidth() const {
  float w = 0.f;
  for (const TextLine& l : LinesFor(0.f)) w = std::max(w, l.width);
  return w;
}

float Text::PreferredHeight() const {
  if (text.empty()) return 0.f;
  // Uses the lines at the rect's present width, so the width must be set before this is asked.
  return static_cast<float>(Lines().size()) * LineStep();
}

void Text::Draw(UiDrawList& list, float alpha) const {
  const UiRect* r = Rect();
  if (!r || text.empty()) return;
  const UiBox box = r->Rect();
  const Font& f = GetFont();
  const std::vector<TextLine>& lines = Lines();
  const float step = LineStep();
  size_t shown = lines.size();
  if (truncate && step > 0.f) {
    // The small tolerance keeps a line that fits but for rounding: a height of 119.9999 with a
    // step of 40 still shows three lines.
    shown = std::min(shown, static_cast<size_t>(std::floor((box.Height() + 1e-3f) / step)));
  }
  if (shown == 0) return;

  const float blockHeight = static_cast<float>(shown) * step;
  const float down = AlignFractionDown(alignment);
  // With a box 100 high, a block of 40 and a fraction of 0.5, the text starts 30 below the top
  // edge.
  const float top = box.max.y - (box.Height() - blockHeight) * down;
  const float across = AlignFractionX(alignment);
  const float ascent = f.Ascent(fontSize);

  const glm::mat4& m = GetNode().LocalToWorld();
  UiDrawCommand cmd;
  cmd.kind = UiDrawCommand::Kind::Text;
  cmd.graphic = Id();
  cmd.font = &f;
  // Glyphs are drawn upright at the label's scale on screen.
  cmd.pixelSize = fontSize * glm::length(glm::vec2(m[1]));
  cmd.color = DrawColor();
  cmd.color.a *= alpha;
  // The glyph list is shared by the labels drawn into it, so the command records where its own run
  // starts and how long it is.
  cmd.first = static_cast<uint32_t>(list.glyphs.size());
  for (size_t i = 0; i < shown; ++i) {
    const TextLine& line = lines[i];
    float x = box.min.x + (box.Width() - line.width) * across;
    const float baseline = top - static_cast<float>(i) * step - ascent;
    // DecodeUtf8 moves k past the character it reads, which is why the loop has no step of its
    // own.
    for (size_t k = line.begin; k < line.end;) {
      const char32_t cp = DecodeUtf8(text, k);
      // Spaces and tabs add no glyph but still move x, so a label of blanks alone produces no
      // command.
      if (cp != U' ' && cp != U'\t') list.glyphs.push_back({cp, glm::vec2(m * glm::vec4(x, baseline, 0.f, 1.f))});
      x += f.Advance(cp, fontSize);
    }
  }
  cmd.count = static_cast<uint32_t>(list.glyphs.size()) - cmd.first;
  if (cmd.count > 0) list.commands.push_back(cmd);
}

}  // namespace cg
