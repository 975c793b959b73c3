#pragma once
// A picture for images: a rectangle of a texture (a whole file or one cell of an atlas). Sprites
// are assets, found by name; their size in pixels is what "native size" means.
#include "platform/content/Asset.h"
#include "platform/render/Texture.h"
#include "platform/ui/UiTypes.h"

#include <memory>

namespace cg {

class Sprite final : public Asset {
 public:
  Sprite() = default;
  // rect: pixels of the texture, origin bottom-left; an empty rect means the whole texture.
  Sprite(std::string name, std::shared_ptr<Texture> texture, UiBox rect = {});

  // Null for a sprite known only by size (headless content without pixels); drawn as a plain
  // rectangle of the image's colour.
  const std::shared_ptr<Texture>& GetTexture() const { return _texture; }
  const UiBox& Rect() const { return _rect; }
  glm::vec2 NativeSize() const { return _rect.Size(); }
  // The rect as texture coordinates (0..1, origin bottom-left); the unit box without a texture.
  UiBox UvRect() const;

 private:
  std::shared_ptr<Texture> _texture;
  UiBox _rect;
};

}  // namespace cg
