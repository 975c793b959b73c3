#pragma once
// Textures as the presentation model sees them: descriptions plus, for 2D textures, optional
// pixels. The back end keeps its own copies and refreshes them when Version() changes; Id() is
// unique in the process, so a back end can key its caches by it. Textures are shared through
// std::shared_ptr; whoever holds one keeps it alive.
#include <glm/glm.hpp>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace cg {

enum class TextureKind { Texture2D, Cube, Render };
enum class FilterMode { Point, Bilinear, Trilinear };
enum class WrapMode { Repeat, Clamp };

class Texture {
 public:
  virtual ~Texture() = default;
  Texture(const Texture&) = delete;
  Texture& operator=(const Texture&) = delete;

  TextureKind Kind() const { return _kind; }
  uint64_t Id() const { return _id; }
  // Raised by every change a back end must see.
  uint64_t Version() const { return _version; }
  int Width() const { return _width; }
  int Height() const { return _height; }
  FilterMode Filter() const { return _filter; }
  void SetFilter(FilterMode f);
  WrapMode Wrap() const { return _wrap; }
  void SetWrap(WrapMode w);

  std::string name;

 protected:
  Texture(TextureKind kind, int width, int height);
  void SetSizeInternal(int width, int height);
  void Touch() { ++_version; }

 private:
  TextureKind _kind;
  uint64_t _id;
  uint64_t _version = 1;
  int _width, _height;
  FilterMode _filter = FilterMode::Bilinear;
  WrapMode _wrap = WrapMode::Repeat;
};

// A 2D picture. Pixels are RGBA, 8 bits a channel, rows from the bottom up; a texture that names
// an asset not loaded yet has no pixels (HasPixels() false) and is drawn white.
//
// Pixels that cost something to make (pictures drawn in code) can be given as a source instead:
// it runs once, the first time anything reads or edits the pixels, so a run that never draws
// (headless) never pays for them. Reading is the same either way.
class Texture2D final : public Texture {
 public:
  // Returns width * height * 4 bytes; any other size is refused as SetPixels refuses it.
  using PixelSource = std::function<std::vector<uint8_t>()>;

  // Sizes below 1 are raised to 1 (logged).
  Texture2D(int width, int height, std::string name = {});
  // Makes waiting pixels first, so true means Pixels() holds width * height * 4 bytes.
  bool HasPixels() const {
    MakeWaitingPixels();
    return !_pixels.empty();
  }
  // Fills every pixel with one colour (components in [0, 1], clamped).
  void Fill(const glm::vec4& rgba);
  // Out-of-range coordinates are ignored (set) or answer transparent black (get).
  void SetPixel(int x, int y, const glm::vec4& rgba);
  glm::vec4 GetPixel(int x, int y) const;
  // Takes width * height * 4 bytes; a buffer of another size is refused (logged, false).
  bool SetPixels(std::vector<uint8_t> rgba);
  const std::vector<uint8_t>& Pixels() const {
    MakeWaitingPixels();
    return _pixels;
  }
  // Replaces the pixels by what `source` makes when they are first needed (null: no pixels).
  void SetPixelSource(PixelSource source);
  // True while a source waits to be run (nothing has needed the pixels yet).
  bool PixelsWaiting() const { return static_cast<bool>(_source); }

 private:
  void MakeWaitingPixels() const {
    if (_source) RunSource();
  }
  void RunSource() const;
  // Made on first read, which is a const operation for everyone who reads.
  mutable std::vector<uint8_t> _pixels;
  mutable PixelSource _source;
};

// A cube map, described by name; its faces are content the back end loads.
class CubeTexture final : public Texture {
 public:
  explicit CubeTexture(std::string name, int faceSize = 256);
};

enum class RenderTextureFormat { Default, ARGB32, RGB565, ARGBHalf, Depth };

// What a camera can draw into instead of the screen.
class RenderTexture final : public Texture {
 public:
  // Sizes below 1 are raised to 1 and depth bits other than 0, 16, 24 and 32 are rounded up to
  // the next of those (both logged), so a bad setting still gives a usable target.
  RenderTexture(int width, int height, int depthBits, RenderTextureFormat format = RenderTextureFormat::Default,
                std::string name = {});
  int DepthBits() const { return _depthBits; }
  RenderTextureFormat Format() const { return _format; }
  // 1, 2, 4 or 8 samples; other values are rounded down to one of those.
  int AntiAliasing() const { return _antiAliasing; }
  void SetAntiAliasing(int samples);
  bool UseMipMap() const { return _useMipMap; }
  void SetUseMipMap(bool on);
  void SetSize(int width, int height);
  float Aspect() const { return static_cast<float>(Width()) / static_cast<float>(Height()); }
  // Counts the frames drawn into the texture (by any back end, the null one included).
  uint64_t RenderCount() const { return _renderCount; }
  void MarkRendered() { ++_renderCount; }

 private:
  int _depthBits;
  RenderTextureFormat _format;
  int _antiAliasing = 1;
  bool _useMipMap = false;
  uint64_t _renderCount = 0;
};

}  // namespace cg
