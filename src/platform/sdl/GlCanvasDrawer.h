#pragma once
// Draws the interface's draw list over the screen (private to src/platform/sdl): coloured and
// textured triangles and text, in list order, batched while the texture stays the same. Glyphs
// are rasterised with stb_truetype into one atlas on first use and kept there.
#include "platform/sdl/GlShaders.h"
#include "platform/sdl/TrueTypeFont.h"
#include "platform/ui/UiDrawList.h"

#include <glm/glm.hpp>

#include <cstdint>
#include <unordered_map>
#include <vector>

namespace cg {
class ObjectTable;
}

namespace cg::gl {

class TextureCache;

struct CanvasStats {
  int batches = 0;
  int vertices = 0;
  int glyphs = 0;
  int uploads = 0;  // 1 when the vertices differed from the last frame's and were sent again
};

class CanvasDrawer {
 public:
  static constexpr int kAtlasSize = 2048;

  explicit CanvasDrawer(TextureCache& textures) : _textures(textures) {}
  ~CanvasDrawer();
  CanvasDrawer(const CanvasDrawer&) = delete;
  CanvasDrawer& operator=(const CanvasDrawer&) = delete;

  // False (with the reason) when the program cannot be built.
  bool Init(std::string* error);
  // Text whose font is not a TrueTypeFont (the fixed-metrics stand-in) is drawn with this one;
  // null draws such text not at all. The font must outlive the drawer.
  void SetFallbackFont(const TrueTypeFont* font) { _fallback = font; }

  // Draws the list into the bound frame buffer, `screen` pixels large. `objects` resolves the
  // commands' graphics, so that textures they show are kept alive by their owners.
  void Draw(const UiDrawList& list, glm::ivec2 screen, const ObjectTable& objects, uint64_t frame);
  // Whether the list starts with an opaque rectangle over the whole screen (a full-screen scene
  // buffer), so that nothing below it can show.
  bool CoversScreen(const UiDrawList& list, glm::ivec2 screen) const;

  // Copies a texture onto the bound frame buffer (`screen` pixels) as it is: two triangles
  // (`indices` into the four corners) with corners at `pixels` (origin bottom-left) and texture
  // coordinates `uvs`, no blending, no depth. The cheapest way the rasteriser has to fill the
  // screen with a picture (a scene buffer); the canvas's own vertex buffer is left alone.
  void DrawCopy(uint32_t texture, const glm::vec2 (&pixels)[4], const glm::vec2 (&uvs)[4], const uint32_t (&indices)[6],
                glm::ivec2 screen);

  const CanvasStats& Stats() const { return _stats; }

 private:
  struct Vertex {
    glm::vec2 position;
    glm::vec2 uv;
    glm::vec4 color;
  };
  struct GlyphKey {
    const TrueTypeFont* font;
    char32_t codepoint;
    int halfPixels;  // the pixel size in half pixels
    bool operator==(const GlyphKey&) const = default;
  };
  struct GlyphKeyHash {
    size_t operator()(const GlyphKey& k) const {
      return std::hash<const void*>()(k.font) ^ (static_cast<size_t>(k.codepoint) * 2654435761u) ^
             (static_cast<size_t>(k.halfPixels) << 20);
    }
  };
  struct Glyph {
    int x = 0, y = 0, width = 0, height = 0, left = 0, top = 0;
  };

  const Glyph* FindGlyph(const TrueTypeFont& font, char32_t codepoint, float pixelSize);
  void ResetAtlas();
  void AddText(const UiDrawCommand& cmd, const UiDrawList& list);

  TextureCache& _textures;
  const TrueTypeFont* _fallback = nullptr;
  Program _program;          // plain colour
  Program _texturedProgram;  // colour times a texture
  Program _copyProgram;      // the texture as it is: untinted opaque pictures (a scene buffer)
  uint32_t _vao = 0, _vbo = 0, _atlas = 0;
  uint32_t _copyVao = 0, _copyVbo = 0;  // DrawCopy's six vertices
  std::vector<uint8_t> _atlasPixels;  // rows from the bottom up, as GL stores them
  int _shelfX = 0, _shelfY = 0, _shelfHeight = 0;
  int _dirtyMinY = 0, _dirtyMaxY = 0;  // rows to upload, [min, max)
  bool _atlasFull = false;
  std::unordered_map<GlyphKey, Glyph, GlyphKeyHash> _glyphs;
  GlyphBitmap _bitmap;
  std::vector<Vertex> _vertices;
  std::vector<Vertex> _uploaded;  // what the vertex buffer holds
  struct Batch {
    uint32_t texture;  // 0: plain colour
    bool blend;
    bool copy;         // opaque and untinted: drawn with the copy program
    uint32_t first, count;
  };
  std::vector<Batch> _batches;
  CanvasStats _stats;
  bool _warnedNoFont = false;
};

}  // namespace cg::gl
