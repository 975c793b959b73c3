#pragma once
// A picture for images: a rectangle of a texture (a whole picture file or one cell of an atlas).
// Sprites are data assets ("Sprite", content/assets/**/<Name>.json) found by name; their size in
// pixels is what "native size" means. A sprite from content names its picture file; the texture
// made for it carries that name and no pixels, and the back end fills it from the file.
#include "platform/content/Asset.h"
#include "platform/render/Texture.h"
#include "platform/ui/UiTypes.h"

#include <glm/glm.hpp>

#include <memory>
#include <string>

namespace cg {

template <class T>
class Reflector;

class Sprite final : public Asset {
 public:
  Sprite() = default;
  // A sprite made in code. rect: pixels of the texture, origin bottom-left; an empty rect means
  // the whole texture.
  Sprite(std::string name, std::shared_ptr<Texture> texture, UiBox rect = {});

  // Settings.
  std::string texture;               // the picture file the back end loads
  glm::vec2 textureSize{0.f};        // its size in pixels
  glm::vec4 rect{0.f};               // x, y, width, height in pixels; a zero size: the whole picture

  // Made on first use from the settings when none was given; null without a picture name (the
  // image then draws a plain rectangle of its colour).
  const std::shared_ptr<Texture>& GetTexture() const;
  UiBox PixelRect() const;
  glm::vec2 NativeSize() const { return PixelRect().Size(); }
  // The rect as texture coordinates (0..1, origin bottom-left); the unit box without a size.
  UiBox UvRect() const;

  static void Reflect(Reflector<Sprite>& r);

 private:
  glm::vec2 TextureSize() const;
  mutable std::shared_ptr<Texture> _texture;
};

}  // namespace cg
