#pragma once
// A text label: a string drawn in the node's rect with a font (by name; the default font when
// empty or unknown), size, colour and alignment. With wrap on, lines break at spaces before they
// pass the rect's width; with truncate on, only the lines that fit in the rect's height are shown.
// Measuring goes through the font's metrics, so layouts can size themselves to their labels.
#include "platform/ui/Font.h"
#include "platform/ui/Graphic.h"

#include <string>
#include <vector>

namespace cg {

class Text final : public Graphic {
 public:
  using Graphic::Graphic;

  std::string text;           // UTF-8
  std::string font;           // font asset name; empty for the default font
  float fontSize = 32.f;      // canvas units
  UiAlign alignment = UiAlign::UpperLeft;
  bool wrap = true;
  bool truncate = false;
  float lineSpacing = 1.f;    // multiplies the font's line height

  const Font& GetFont() const;
  // The lines as laid out for the current rect (wrapping at its width when wrap is on).
  const std::vector<TextLine>& Lines() const;
  // The width of the widest line without wrapping, and the height of the lines at the rect's
  // current width.
  float PreferredWidth() const;
  float PreferredHeight() const;

  void Draw(UiDrawList& list, float alpha) const override;
  float PreferredSize(int axis) const override { return axis == 0 ? PreferredWidth() : PreferredHeight(); }

  static void Reflect(Reflector<Text>& r);

 private:
  const std::vector<TextLine>& LinesFor(float wrapWidth) const;
  float LineStep() const { return GetFont().LineHeight(fontSize) * lineSpacing; }

  struct Cache {
    std::string text;
    const Font* font = nullptr;
    float size = -1.f;
    float wrapWidth = -1.f;
    std::vector<TextLine> lines;
  };
  mutable Cache _cache;      // for the rect's width
  mutable Cache _unwrapped;  // for the preferred width
};

}  // namespace cg
