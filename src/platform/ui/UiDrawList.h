#pragma once
// What the interface asks a back end to draw, in order (later commands cover earlier ones). All
// positions are screen pixels, origin bottom-left. Pointers in a command (texture, font) are valid
// until the interface changes: a back end consumes the list in the frame it was built.
#include "platform/core/Color.h"
#include "platform/scene/Object.h"

#include <glm/glm.hpp>

#include <cstdint>
#include <vector>

namespace cg {

class Font;
class Texture;

struct UiVertex {
  glm::vec2 position{0.f};  // screen pixels
  glm::vec2 uv{0.f};        // texture coordinates, origin bottom-left
  Color color;              // straight (not premultiplied) alpha, canvas-group alpha included
};

// One glyph of a label: the pen position on the baseline, screen pixels.
struct UiGlyph {
  char32_t codepoint = 0;
  glm::vec2 pen{0.f};
};

struct UiDrawCommand {
  enum class Kind : uint8_t { Triangles, Text };
  Kind kind = Kind::Triangles;
  ObjectId graphic;                 // the component that drew it
  // Triangles: vertices [first, first + count), three per triangle; a null texture is plain colour.
  // Text: glyphs [first, first + count), drawn with font at pixelSize in color.
  uint32_t first = 0;
  uint32_t count = 0;
  const Texture* texture = nullptr;
  const Font* font = nullptr;
  float pixelSize = 0.f;
  Color color;
};

struct UiDrawList {
  std::vector<UiDrawCommand> commands;
  std::vector<UiVertex> vertices;
  std::vector<UiGlyph> glyphs;

  void Clear() {
    commands.clear();
    vertices.clear();
    glyphs.clear();
  }
};

}  // namespace cg
