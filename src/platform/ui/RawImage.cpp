/*
 * Measures and draws a texture, or the part of it that uvRect picks, as one four-cornered polygon
 * filling the node's rect.
 */
#include "platform/ui/RawImage.h"

#include "platform/ui/UiRect.h"

namespace cg {

float RawImage::PreferredSize(int axis) const {
  if (!texture) return 0.f;
  const float size = static_cast<float>(axis == 0 ? texture->Width() : texture->Height());
  // A texture 256 pixels wide with uvRect.z at 0.5 prefers 128.
  return size * (axis == 0 ? uvRect.z : uvRect.w);
}

void RawImage::SetNativeSize() {
  UiRect* r = Rect();
  if (!texture || !r) return;
  r->SetSize({PreferredSize(0), PreferredSize(1)});
}

void RawImage::Draw(UiDrawList& list, float alpha) const {
  const UiRect* r = Rect();
  if (!r) return;
  const UiBox box = r->Rect();
  const glm::vec2 quad[4] = {box.min, {box.min.x, box.max.y}, box.max, {box.max.x, box.min.y}};
  const UiBox uv = UiBox::FromXYWH(uvRect.x, uvRect.y, uvRect.z, uvRect.w);
  AddPolygon(list, quad, 4, box, uv, texture.get(), alpha);
}

}  // namespace cg
