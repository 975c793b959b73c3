#pragma once
// A sprite (or a plain rectangle of colour without one) covering the node's rect. A filled image
// shows only part of itself, by fillAmount:
//   Horizontal  grows from the left (origin 0) or the right (1)
//   Vertical    grows from the bottom (0) or the top (1)
//   Radial90    sweeps a quarter turn around a corner: bottom-left 0, top-left 1, top-right 2,
//               bottom-right 3
//   Radial180   sweeps a half turn around the middle of an edge: bottom 0, left 1, top 2, right 3
//   Radial360   sweeps a full turn around the centre, starting at the bottom 0, right 1, top 2,
//               left 3
// Radial fills turn clockwise unless fillClockwise is off.
#include "platform/content/Refs.h"
#include "platform/scene/Node.h"  // Refs.h uses Handle<Node> inline
#include "platform/ui/Graphic.h"
#include "platform/ui/Sprite.h"

#include <string_view>
#include <vector>

namespace cg {

class Image final : public Graphic {
 public:
  using Graphic::Graphic;

  enum class Type : uint8_t { Simple, Filled };
  enum class FillMethod : uint8_t { Horizontal, Vertical, Radial90, Radial180, Radial360 };

  AssetRef<Sprite> sprite;
  Type imageType = Type::Simple;  // "type" names the component in content
  FillMethod fillMethod = FillMethod::Radial360;
  int fillOrigin = 0;       // see above; out-of-range values count as 0
  bool fillClockwise = true;
  float fillAmount = 1.f;   // clamped to [0, 1] where used
  bool preserveAspect = false;  // fit the sprite into the rect without stretching (pivot places it)

  // Finds the sprite among the interface's assets; false (logged by the assets) when there is none,
  // and the image keeps its sprite.
  bool SetSprite(std::string_view name);
  // The rect's size becomes the sprite's size in pixels; nothing happens without a sprite.
  void SetNativeSize();

  void Draw(UiDrawList& list, float alpha) const override;
  float PreferredSize(int axis) const override;

  // The filled part as a convex polygon in `box` (own space), for a fill method, origin,
  // direction and amount; empty when nothing is filled.
  static void FillPolygon(const UiBox& box, FillMethod method, int origin, bool clockwise, float amount,
                          std::vector<glm::vec2>& out);

  static void Reflect(Reflector<Image>& r);
};

}  // namespace cg
