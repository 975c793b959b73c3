/*
 * Holds what the program knows of a texture, its settings and, for 2D ones, RGBA bytes, and tells
 * back ends of changes through the version number. Setters compare first and call Touch() only
 * when the value differs, while accepted pixel writes raise the version without comparing. A 2D
 * texture's bytes are either stored or still waiting in a source, so each reader or editor of
 * single pixels runs that source first, and whole replacements drop it.
 */
#include "platform/render/Texture.h"

#include "platform/core/Log.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <utility>

namespace cg {

namespace {
// Starts at 1 and is atomic, so textures made on different threads still get distinct ids.
std::atomic<uint64_t> g_nextTextureId{1};

int AtLeastOne(int v, const char* what) {
  if (v >= 1) return v;
  Log::Warningf("texture {} {} is below 1; using 1 (give textures a positive size)", what, v);
  return 1;
}

// Clamping comes before the cast, so 1.7 gives 255 instead of wrapping; 0.5 becomes 127.5 and
// rounds to 128.
uint8_t ToByte(float v) { return static_cast<uint8_t>(std::lround(std::clamp(v, 0.f, 1.f) * 255.f)); }
}  // namespace

Texture::Texture(TextureKind kind, int width, int height)
    : _kind(kind), _id(g_nextTextureId++), _width(AtLeastOne(width, "width")), _height(AtLeastOne(height, "height")) {}

void Texture::SetFilter(FilterMode f) {
  if (f != _filter) {
    _filter = f;
    Touch();
  }
}

void Texture::SetWrap(WrapMode w) {
  if (w != _wrap) {
    _wrap = w;
    Touch();
  }
}

void Texture::SetSizeInternal(int width, int height) {
  // Raised before the comparison, so asking for 0 on a texture already 1 wide is logged but is no
  // change.
  width = AtLeastOne(width, "width");
  height = AtLeastOne(height, "height");
  if (width != _width || height != _height) {
    _width = width;
    _height = height;
    Touch();
  }
}

Texture2D::Texture2D(int width, int height, std::string n) : Texture(TextureKind::Texture2D, width, height) {
  name = std::move(n);
}

void Texture2D::Fill(const glm::vec4& c) {
  // A source left waiting would run at the next read and overwrite the fill.
  _source = nullptr;
  _pixels.resize(static_cast<size_t>(Width()) * Height() * 4);
  const uint8_t px[4] = {ToByte(c.r), ToByte(c.g), ToByte(c.b), ToByte(c.a)};
  for (size_t i = 0; i < _pixels.size(); i += 4) std::copy(px, px + 4, _pixels.begin() + static_cast<ptrdiff_t>(i));
  Touch();
}

void Texture2D::SetPixel(int x, int y, const glm::vec4& c) {
  if (x < 0 || y < 0 || x >= Width() || y >= Height()) return;
  // The source must run before the edit, or its bytes would later replace it.
  MakeWaitingPixels();
  // A texture without pixels is drawn white, so the ones not edited start as opaque white.
  if (_pixels.empty()) _pixels.assign(static_cast<size_t>(Width()) * Height() * 4, 255);
  // Four bytes a pixel, row by row: in a texture 4 wide, (1, 2) starts at (2 * 4 + 1) * 4 = 36.
  const size_t i = (static_cast<size_t>(y) * Width() + x) * 4;
  _pixels[i] = ToByte(c.r);
  _pixels[i + 1] = ToByte(c.g);
  _pixels[i + 2] = ToByte(c.b);
  _pixels[i + 3] = ToByte(c.a);
  Touch();
}

glm::vec4 Texture2D::GetPixel(int x, int y) const {
  if (x < 0 || y < 0 || x >= Width() || y >= Height()) return glm::vec4(0.f);
  MakeWaitingPixels();
  if (_pixels.empty()) return glm::vec4(1.f);
  const size_t i = (static_cast<size_t>(y) * Width() + x) * 4;
  return glm::vec4(_pixels[i], _pixels[i + 1], _pixels[i + 2], _pixels[i + 3]) / 255.f;
}

bool Texture2D::SetPixels(std::vector<uint8_t> rgba) {
  const size_t want = static_cast<size_t>(Width()) * Height() * 4;
  // Checked before anything is dropped, so a refused buffer leaves a waiting source in place too.
  if (rgba.size() != want) {
    Log::Errorf("texture '{}': {} bytes of pixels given, {} expected ({}x{} RGBA); pixels left unchanged", name,
                rgba.size(), want, Width(), Height());
    return false;
  }
  _source = nullptr;
  _pixels = std::move(rgba);
  Touch();
  return true;
}

void Texture2D::SetPixelSource(PixelSource source) {
  _pixels.clear();
  _source = std::move(source);
  // Announces the new content now, before it exists; a back end that reads the pixels then sets
  // the source running.
  Touch();
}

void Texture2D::RunSource() const {
  // Taken out first: a source that reads its own texture must not run again.
  const PixelSource source = std::exchange(_source, nullptr);
  std::vector<uint8_t> rgba = source();
  const size_t want = static_cast<size_t>(Width()) * Height() * 4;
  if (rgba.size() != want) {
    Log::Errorf("texture '{}': its pixel source made {} bytes, {} expected ({}x{} RGBA); it is drawn white", name,
                rgba.size(), want, Width(), Height());
    // Also drops what the source may have drawn into this texture while it ran. It is not tried
    // again.
    _pixels.clear();
    return;
  }
  // No Touch(): the pixels are what the texture held since the source was set, made only now.
  _pixels = std::move(rgba);
}

CubeTexture::CubeTexture(std::string n, int faceSize) : Texture(TextureKind::Cube, faceSize, faceSize) {
  name = std::move(n);
}

namespace {
int ValidDepth(int bits) {
  // Ascending, so the first entry not below the request wins: 20 gives 24, -5 gives 0, and 40
  // passes them all and ends at 32.
  for (int v : {0, 16, 24, 32})
    if (bits <= v) {
      if (bits != v) Log::Warningf("render texture depth of {} bits is not 0, 16, 24 or 32; using {}", bits, v);
      return v;
    }
  Log::Warningf("render texture depth of {} bits is not 0, 16, 24 or 32; using 32", bits);
  return 32;
}
}  // namespace

RenderTexture::RenderTexture(int width, int height, int depthBits, RenderTextureFormat format, std::string n)
    : Texture(TextureKind::Render, width, height), _depthBits(ValidDepth(depthBits)), _format(format) {
  name = std::move(n);
}

void RenderTexture::SetAntiAliasing(int samples) {
  int v = 1;
  // The last step reached wins: 6 gives 4, 100 gives 8, and anything below 2 stays at 1.
  for (int s : {2, 4, 8})
    if (samples >= s) v = s;
  if (v != _antiAliasing) {
    _antiAliasing = v;
    Touch();
  }
}

void RenderTexture::SetUseMipMap(bool on) {
  if (on != _useMipMap) {
    _useMipMap = on;
    Touch();
  }
}

void RenderTexture::SetSize(int width, int height) { SetSizeInternal(width, height); }

}  // namespace cg
