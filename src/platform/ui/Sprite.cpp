/*
 * Maps a pixel rectangle of a texture to texture coordinates, and creates the texture on first
 * request when only a picture name is known. Once a texture exists, its own size replaces the
 * textureSize setting in these calculations.
 */
#include "platform/ui/Sprite.h"

namespace cg {

Sprite::Sprite(std::string name, std::shared_ptr<Texture> t, UiBox r) : _texture(std::move(t)) {
  SetName(std::move(name));
  if (_texture) {
    texture = _texture->name;
    textureSize = {static_cast<float>(_texture->Width()), static_cast<float>(_texture->Height())};
  }
  rect = {r.min.x, r.min.y, r.Width(), r.Height()};
}

const std::shared_ptr<Texture>& Sprite::GetTexture() const {
  if (!_texture && !texture.empty()) {
    // Clamped so that a sprite without a size still gets a texture of at least 1x1.
    const glm::ivec2 size = glm::max(glm::ivec2(textureSize), glm::ivec2(1));
    _texture = std::make_shared<Texture2D>(size.x, size.y, texture);
  }
  return _texture;
}

glm::vec2 Sprite::TextureSize() const {
  if (_texture) return {static_cast<float>(_texture->Width()), static_cast<float>(_texture->Height())};
  return textureSize;
}

UiBox Sprite::PixelRect() const {
  if (rect.z > 0.f && rect.w > 0.f) return UiBox::FromXYWH(rect.x, rect.y, rect.z, rect.w);
  return {{0.f, 0.f}, TextureSize()};
}

UiBox Sprite::UvRect() const {
  const glm::vec2 size = TextureSize();
  if (size.x <= 0.f || size.y <= 0.f) return {{0.f, 0.f}, {1.f, 1.f}};
  const UiBox r = PixelRect();
  // A 64x64 cell at (64, 0) in a 256x128 texture gives (0.25, 0) to (0.5, 0.5).
  return {r.min / size, r.max / size};
}

}  // namespace cg
