/*
 * Turns the interface's draw list into one vertex array and a list of batches, then draws them
 * with three shader programs: plain colour, textured, and untinted copy. Draw first builds
 * everything on the CPU; text goes through AddText and FindGlyph, which rasterise missing glyphs
 * into a CPU copy of the atlas and widen the range of dirty rows. Only then are the dirty rows and
 * changed vertices uploaded and the batches drawn in list order. Init must succeed before any
 * drawing, and a GL context must be current from Init to the destructor.
 */
#include "platform/sdl/GlCanvasDrawer.h"

#include "platform/core/Log.h"
#include "platform/scene/Object.h"
#include "platform/sdl/GlResources.h"
#include "platform/ui/Image.h"
#include "platform/ui/RawImage.h"

#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>

namespace cg::gl {

namespace {

// Blank texels left to the right of and above each glyph, so that neighbours in the atlas never
// touch.
constexpr int kGlyphPadding = 1;

glm::vec4 Clamped(const Color& c) {
  return glm::clamp(glm::vec4(c.r, c.g, c.b, c.a), glm::vec4(0.f), glm::vec4(1.f));
}

// The shared pointer behind a command's texture, found through the graphic that drew it, so the
// texture's GPU copy lives exactly as long as the texture.
std::shared_ptr<const Texture> OwnerOf(const UiDrawCommand& cmd, const ObjectTable& objects) {
  // The graphic may no longer resolve, or may show another texture by now. The pointer comparisons
  // below turn both cases into null, so a texture is never paired with the wrong owner.
  Object* o = objects.Resolve(cmd.graphic);
  if (!o) return nullptr;
  if (auto* raw = dynamic_cast<RawImage*>(o); raw && raw->texture.get() == cmd.texture) return raw->texture;
  if (auto* image = dynamic_cast<Image*>(o)) {
    if (const Sprite* s = image->sprite.Get(); s && s->GetTexture().get() == cmd.texture) return s->GetTexture();
  }
  return nullptr;
}

}  // namespace

// Zero names are skipped, which lets this run after an Init that stopped halfway.
CanvasDrawer::~CanvasDrawer() {
  DestroyProgram(_program);
  DestroyProgram(_texturedProgram);
  DestroyProgram(_copyProgram);
  if (_vao) glDeleteVertexArrays(1, &_vao);
  if (_vbo) glDeleteBuffers(1, &_vbo);
  if (_copyVao) glDeleteVertexArrays(1, &_copyVao);
  if (_copyVbo) glDeleteBuffers(1, &_copyVbo);
  if (_atlas) glDeleteTextures(1, &_atlas);
}

bool CanvasDrawer::Init(std::string* error) {
  if (!BuildProgram(ProgramKind::Canvas, 0, _program, error)) return false;
  if (!BuildProgram(ProgramKind::Canvas, variant::kTextured, _texturedProgram, error)) return false;
  if (!BuildProgram(ProgramKind::Canvas, variant::kTextured | variant::kOpaque, _copyProgram, error)) return false;
  glGenVertexArrays(1, &_vao);
  glGenBuffers(1, &_vbo);
  glBindVertexArray(_vao);
  glBindBuffer(GL_ARRAY_BUFFER, _vbo);
  // Records the layout in the bound vertex array, together with the buffer bound at that moment,
  // so both binds must come before these calls.
  const auto attrib = [](GLuint slot, GLint size, size_t offset) {
    glEnableVertexAttribArray(slot);
    glVertexAttribPointer(slot, size, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offset));
  };
  attrib(0, 2, offsetof(Vertex, position));
  attrib(1, 2, offsetof(Vertex, uv));
  attrib(2, 4, offsetof(Vertex, color));
  // DrawCopy has its own buffer because _uploaded mirrors what _vbo holds. Writing the quad into
  // _vbo would make Draw skip an upload it needs.
  glGenVertexArrays(1, &_copyVao);
  glGenBuffers(1, &_copyVbo);
  glBindVertexArray(_copyVao);
  glBindBuffer(GL_ARRAY_BUFFER, _copyVbo);
  attrib(0, 2, offsetof(Vertex, position));
  attrib(1, 2, offsetof(Vertex, uv));
  attrib(2, 4, offsetof(Vertex, color));
  glBindVertexArray(0);

  glGenTextures(1, &_atlas);
  glBindTexture(GL_TEXTURE_2D, _atlas);
  _atlasPixels.assign(static_cast<size_t>(kAtlasSize) * kAtlasSize, 0);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, kAtlasSize, kAtlasSize, 0, GL_RED, GL_UNSIGNED_BYTE, _atlasPixels.data());
  // Glyphs are placed on whole pixels at their own size, so nearest sampling reproduces the
  // rasteriser's coverage exactly.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  // One channel of coverage, read as white with that alpha, so text takes the same path as
  // every textured quad.
  const GLint swizzle[] = {GL_ONE, GL_ONE, GL_ONE, GL_RED};
  glTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_RGBA, swizzle);
  ResetAtlas();
  // The texture was just made from the same blank pixels: sending them again on the first frame
  // would only cost start-up time.
  _dirtyMinY = kAtlasSize;
  // Minimum above maximum means nothing is dirty, and it lets FindGlyph widen the range with plain
  // min and max: a first glyph in rows 0 to 13 gives [0, 14).
  _dirtyMaxY = 0;
  return true;
}

// Pixels and glyph records are dropped together, which invalidates pointers from FindGlyph and
// texture coordinates already in _vertices; Draw therefore rebuilds its vertices afterwards. All
// rows become dirty because the GPU copy still holds the old glyphs.
void CanvasDrawer::ResetAtlas() {
  std::fill(_atlasPixels.begin(), _atlasPixels.end(), uint8_t{0});
  _glyphs.clear();
  _shelfX = _shelfY = _shelfHeight = 0;
  _dirtyMinY = 0;
  _dirtyMaxY = kAtlasSize;
  _atlasFull = false;
}

// Looks a glyph up, or rasterises and packs it on first use. Null means it has no place in the
// atlas. The returned pointer survives later insertions, since unordered_map does not move its
// elements, but not ResetAtlas.
const CanvasDrawer::Glyph* CanvasDrawer::FindGlyph(const TrueTypeFont& font, char32_t cp, float pixelSize) {
  // Sizes are rounded to half pixels so that nearly equal sizes share a glyph: 13.3 gives 27 and
  // is rasterised at 13.5. The floor of 1 keeps a zero or negative size at half a pixel.
  const int half = std::max(1, static_cast<int>(std::lround(pixelSize * 2.f)));
  const GlyphKey key{&font, cp, half};
  if (auto it = _glyphs.find(key); it != _glyphs.end()) return &it->second;
  font.Rasterize(cp, static_cast<float>(half) * 0.5f, _bitmap);
  Glyph g;
  g.width = _bitmap.width;
  g.height = _bitmap.height;
  g.left = _bitmap.left;
  g.top = _bitmap.top;
  // A glyph without pixels takes no atlas space but is still recorded below, so it is not
  // rasterised again.
  if (g.width > 0 && g.height > 0) {
    const int w = g.width + kGlyphPadding, h = g.height + kGlyphPadding;
    // Larger than the whole atlas: _atlasFull stays unset, because starting afresh would not make
    // room for it.
    if (w > kAtlasSize || h > kAtlasSize) return nullptr;
    // Glyphs fill shelves from left to right. At _shelfX = 2040 a glyph 12 wide needs 13 texels
    // and would end at 2053, past 2048, so a new shelf starts above the tallest glyph of the
    // current one.
    if (_shelfX + w > kAtlasSize) {
      _shelfX = 0;
      _shelfY += _shelfHeight;
      _shelfHeight = 0;
    }
    // The flag tells Draw to reset the atlas and build the frame again.
    if (_shelfY + h > kAtlasSize) {
      _atlasFull = true;
      return nullptr;
    }
    g.x = _shelfX;
    g.y = _shelfY;
    _shelfX += w;
    _shelfHeight = std::max(_shelfHeight, h);
    for (int r = 0; r < g.height; ++r) {
      // Bitmap rows run from the top down; atlas rows from the bottom up.
      const uint8_t* src = &_bitmap.coverage[static_cast<size_t>(r * g.width)];
      // For a glyph 10 rows high at y = 5, bitmap row 0 goes to atlas row 14 and row 9 to atlas
      // row 5.
      uint8_t* dst = &_atlasPixels[static_cast<size_t>((g.y + g.height - 1 - r) * kAtlasSize + g.x)];
      std::copy(src, src + g.width, dst);
    }
    _dirtyMinY = std::min(_dirtyMinY, g.y);
    _dirtyMaxY = std::max(_dirtyMaxY, g.y + g.height);
  }
  return &_glyphs.emplace(key, g).first->second;
}

void CanvasDrawer::AddText(const UiDrawCommand& cmd, const UiDrawList& list) {
  const TrueTypeFont* font = dynamic_cast<const TrueTypeFont*>(cmd.font);
  if (!font) font = _fallback;
  if (!font) {
    if (!_warnedNoFont) {
      _warnedNoFont = true;
      Log::Error("the interface has text but no font file was loaded; labels stay blank until content/fonts has "
                 "the default font");
    }
    return;
  }
  const glm::vec4 color = Clamped(cmd.color);
  constexpr float kInv = 1.f / static_cast<float>(kAtlasSize);
  // Clamped to the list's size, so a command that reaches past the end draws only the glyphs that
  // exist.
  const uint32_t end = std::min<uint32_t>(cmd.first + cmd.count, static_cast<uint32_t>(list.glyphs.size()));
  for (uint32_t i = cmd.first; i < end; ++i) {
    const UiGlyph& ug = list.glyphs[i];
    const Glyph* g = FindGlyph(*font, ug.codepoint, cmd.pixelSize);
    if (!g || g->width == 0) continue;
    // Whole pixels keep glyph edges as sharp as they were rasterised.
    const float x0 = std::floor(ug.pen.x + 0.5f) + static_cast<float>(g->left);
    // The bitmap's top edge lies g->top above the rounded pen. A pen at y = 50.6 with top 9 gives
    // y1 = 60, and a height of 10 then puts y0 at 50.
    const float y1 = std::floor(ug.pen.y + 0.5f) + static_cast<float>(g->top);
    const float x1 = x0 + static_cast<float>(g->width), y0 = y1 - static_cast<float>(g->height);
    const glm::vec2 uv0(static_cast<float>(g->x) * kInv, static_cast<float>(g->y) * kInv);
    const glm::vec2 uv1(static_cast<float>(g->x + g->width) * kInv, static_cast<float>(g->y + g->height) * kInv);
    // Corners run anticlockwise from the bottom left, and a and c are shared by both triangles.
    const Vertex a{{x0, y0}, uv0, color}, b{{x1, y0}, {uv1.x, uv0.y}, color};
    const Vertex c{{x1, y1}, uv1, color}, d{{x0, y1}, {uv0.x, uv1.y}, color};
    _vertices.insert(_vertices.end(), {a, b, c, a, c, d});
    ++_stats.glyphs;
  }
}

// Looks at the first command alone and answers true only when it can prove cover; a false answer
// just means that what lies below must still be drawn.
bool CanvasDrawer::CoversScreen(const UiDrawList& list, glm::ivec2 screen) const {
  if (list.commands.empty()) return false;
  const UiDrawCommand& cmd = list.commands.front();
  if (cmd.kind != UiDrawCommand::Kind::Triangles || cmd.count != 6 || cmd.first + 6 > list.vertices.size()) return false;
  if (!_textures.IsOpaque(cmd.texture)) return false;
  glm::vec2 lo(1e30f), hi(-1e30f);
  for (uint32_t i = cmd.first; i < cmd.first + 6; ++i) {
    if (list.vertices[i].color.a < 1.f) return false;
    lo = glm::min(lo, list.vertices[i].position);
    hi = glm::max(hi, list.vertices[i].position);
  }
  // Two triangles whose corners all lie on the corners of their box make up exactly that box.
  for (uint32_t i = cmd.first; i < cmd.first + 6; ++i) {
    const glm::vec2 p = list.vertices[i].position;
    // Exact float comparison works here because lo and hi were copied from these same positions.
    if ((p.x != lo.x && p.x != hi.x) || (p.y != lo.y && p.y != hi.y)) return false;
  }
  return lo.x <= 0.f && lo.y <= 0.f && hi.x >= static_cast<float>(screen.x) && hi.y >= static_cast<float>(screen.y);
}

void CanvasDrawer::DrawCopy(uint32_t texture, const glm::vec2 (&pixels)[4], const glm::vec2 (&uvs)[4],
                            const uint32_t (&indices)[6], glm::ivec2 screen) {
  Vertex quad[6];
  // The mask keeps each index within the four corners.
  for (int i = 0; i < 6; ++i) quad[i] = {pixels[indices[i] & 3u], uvs[indices[i] & 3u], glm::vec4(1.f)};
  glViewport(0, 0, screen.x, screen.y);
  glDisable(GL_DEPTH_TEST);
  glDepthMask(GL_FALSE);
  glDisable(GL_CULL_FACE);
  glDisable(GL_STENCIL_TEST);
  glDisable(GL_BLEND);
  glUseProgram(_copyProgram.id);
  glUniform2f(_copyProgram[U::Screen], static_cast<float>(screen.x), static_cast<float>(screen.y));
  glUniform1i(_copyProgram[U::MainTex], 0);
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, texture);
  glBindVertexArray(_copyVao);
  glBindBuffer(GL_ARRAY_BUFFER, _copyVbo);
  glBufferData(GL_ARRAY_BUFFER, sizeof quad, quad, GL_STREAM_DRAW);
  glDrawArrays(GL_TRIANGLES, 0, 6);
  glBindVertexArray(0);
  // Depth writes go back on because a later glClear of the depth buffer obeys this mask.
  glDepthMask(GL_TRUE);
}

void CanvasDrawer::Draw(const UiDrawList& list, glm::ivec2 screen, const ObjectTable& objects, uint64_t frame) {
  _stats = {};
  if (list.commands.empty() || screen.x <= 0 || screen.y <= 0) return;
  // Records the vertices added since `first`, extending the last batch when its state matches.
  // Vertices are appended in command order, so a batch stays one contiguous run: commands of 6 and
  // 12 vertices with the same texture become one batch of 18.
  const auto add = [&](uint32_t texture, bool blend, uint32_t first, bool copy = false) {
    const uint32_t count = static_cast<uint32_t>(_vertices.size()) - first;
    if (count == 0) return;
    if (!_batches.empty() && _batches.back().texture == texture && _batches.back().blend == blend &&
        _batches.back().copy == copy) {
      _batches.back().count += count;
    } else {
      _batches.push_back({texture, blend, copy, first, count});
    }
  };
  // A frame with more text than the atlas holds starts the atlas afresh and is built again; what
  // still does not fit is left out.
  for (int attempt = 0; attempt < 2; ++attempt) {
    // The second attempt starts from nothing, since vertices of the first hold coordinates into
    // the atlas that was just cleared.
    _vertices.clear();
    _batches.clear();
    _stats = {};
    for (const UiDrawCommand& cmd : list.commands) {
      const uint32_t first = static_cast<uint32_t>(_vertices.size());
      if (cmd.kind == UiDrawCommand::Kind::Text) {
        AddText(cmd, list);
        add(_atlas, true, first);
        continue;
      }
      const uint32_t end = std::min<uint32_t>(cmd.first + cmd.count, static_cast<uint32_t>(list.vertices.size()));
      // Alpha of 1 at all vertices stays 1 when interpolated, so blending can be skipped if the
      // texture is opaque too. White vertices leave the texture's colour unchanged, which allows
      // the copy program.
      bool opaque = true, white = true;
      for (uint32_t i = cmd.first; i < end; ++i) {
        const UiVertex& v = list.vertices[i];
        _vertices.push_back({v.position, v.uv, Clamped(v.color)});
        opaque = opaque && v.color.a >= 1.f;
        white = white && v.color.r >= 1.f && v.color.g >= 1.f && v.color.b >= 1.f;
      }
      uint32_t texture = 0;
      if (cmd.texture) {
        texture = _textures.Sample(cmd.texture, OwnerOf(cmd, objects), frame);
        opaque = opaque && _textures.IsOpaque(cmd.texture);
      }
      add(texture, !opaque, first, texture != 0 && opaque && white);
    }
    // A second failure is accepted, so the loop cannot go on resetting the atlas.
    if (!_atlasFull || attempt == 1) break;
    Log::Warning("the glyph atlas is full; it is rebuilt for this frame's text");
    ResetAtlas();
  }
  _atlasFull = false;
  if (_vertices.empty()) return;

  // Whole rows are sent because they lie contiguously in _atlasPixels; 14 dirty rows cost 28,672
  // bytes. This has to come before the draws that sample the new glyphs.
  if (_dirtyMaxY > _dirtyMinY) {
    glBindTexture(GL_TEXTURE_2D, _atlas);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, _dirtyMinY, kAtlasSize, _dirtyMaxY - _dirtyMinY, GL_RED, GL_UNSIGNED_BYTE,
                    &_atlasPixels[static_cast<size_t>(_dirtyMinY) * kAtlasSize]);
    _dirtyMinY = kAtlasSize;
    _dirtyMaxY = 0;
  }

  glViewport(0, 0, screen.x, screen.y);
  glDisable(GL_DEPTH_TEST);
  glDepthMask(GL_FALSE);
  glDisable(GL_CULL_FACE);
  glDisable(GL_STENCIL_TEST);
  // Straight alpha for colour; the destination's alpha accumulates coverage.
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  // Uniform values belong to each program, so all three need the screen size before the batches
  // switch between them.
  for (const Program* p : {&_copyProgram, &_texturedProgram, &_program}) {
    glUseProgram(p->id);
    glUniform2f((*p)[U::Screen], static_cast<float>(screen.x), static_cast<float>(screen.y));
    glUniform1i((*p)[U::MainTex], 0);
  }
  glActiveTexture(GL_TEXTURE0);
  glBindVertexArray(_vao);
  glBindBuffer(GL_ARRAY_BUFFER, _vbo);
  // Most frames show the same interface as the last one: the buffer already holds it then.
  const size_t bytes = _vertices.size() * sizeof(Vertex);
  // The size test comes first so that memcmp never reads past the end of a shorter _uploaded.
  if (_uploaded.size() != _vertices.size() || std::memcmp(_uploaded.data(), _vertices.data(), bytes) != 0) {
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(bytes), _vertices.data(), GL_STREAM_DRAW);
    _uploaded = _vertices;
    ++_stats.uploads;
  }
  // Neither start value matches a real state, so the first batch always sets its program and its
  // blend mode.
  uint32_t program = 0;
  int blending = -1;
  for (const Batch& b : _batches) {
    if (b.count == 0) continue;
    const uint32_t want = b.copy ? _copyProgram.id : b.texture ? _texturedProgram.id : _program.id;
    if (program != want) {
      program = want;
      glUseProgram(program);
    }
    if (b.texture) glBindTexture(GL_TEXTURE_2D, b.texture);
    // Opaque quads skip blending, so the rasteriser need not read what lies below them.
    if (blending != b.blend) {
      blending = b.blend;
      if (b.blend) glEnable(GL_BLEND);
      else glDisable(GL_BLEND);
    }
    glDrawArrays(GL_TRIANGLES, static_cast<GLint>(b.first), static_cast<GLsizei>(b.count));
    ++_stats.batches;
  }
  _stats.vertices = static_cast<int>(_vertices.size());
  glBindVertexArray(0);
  // Blending and depth writes are put back for later passes; depth test, culling and stencil stay
  // off, so a pass that needs them must enable them itself.
  glDisable(GL_BLEND);
  glDepthMask(GL_TRUE);
}

}  // namespace cg::gl
