#pragma once
// A texture drawn over the node's rect as it is: the way render textures (the picture studio's
// previews) reach the interface. The texture is shared with whoever renders into it.
#include "platform/render/Texture.h"
#include "platform/ui/Graphic.h"

#include <memory>

namespace cg {

class RawImage final : public Graphic {
 public:
  using Graphic::Graphic;

  std::shared_ptr<Texture> texture;           // null draws a plain rectangle of colour
  glm::vec4 uvRect{0.f, 0.f, 1.f, 1.f};  // the part of the texture shown: x, y, width, height in 0..1

  // The rect's size becomes the texture's size in pixels times the uvRect's size; nothing happens
  // without a texture.
  void SetNativeSize();

  void Draw(UiDrawList& list, float alpha) const override;
  float PreferredSize(int axis) const override;

  static void Reflect(Reflector<RawImage>& r);
};

}  // namespace cg
