#pragma once
// Base of everything the canvas draws (images, raw images, text labels). A graphic covers its
// node's rect; when raycastTarget is on, the pointer can hit it, which both makes the control above
// it react and keeps the pointer from reaching what lies below.
#include "platform/core/Color.h"
#include "platform/scene/Component.h"
#include "platform/ui/UiDrawList.h"
#include "platform/ui/UiTypes.h"

#include <glm/glm.hpp>

namespace cg {

class UiRect;
template <class T>
class Reflector;

class Graphic : public Component {
 public:
  Color color = Color::White();
  bool raycastTarget = true;

  UiRect* Rect() const;
  // The colour as drawn: color times the tint of the control that uses this graphic.
  Color DrawColor() const;
  Color Tint() const { return _tint; }

  // Appends the graphic's commands. `alpha` multiplies the drawn alpha (the inherited canvas-group
  // alpha). Called by the interface when it builds the draw list.
  virtual void Draw(UiDrawList& list, float alpha) const = 0;
  // The size the graphic would like along an axis (0 x, 1 y), canvas units; 0 for no preference.
  // Layouts and content-size fitters read it.
  virtual float PreferredSize(int /*axis*/) const { return 0.f; }

  void Awake() override;

  // The settings of every graphic, for the Reflect of each kind.
  template <class T>
  static void Reflect(Reflector<T>& r);

 protected:
  using Component::Component;
  // A polygon of points in the node's own space that every point can see from the first one
  // (convex, or a radial fill around its centre), fanned from that point; texture coordinates map
  // `box` (own space) onto `uv`.
  void AddPolygon(UiDrawList& list, const glm::vec2* points, size_t count, const UiBox& box, const UiBox& uv,
                  const Texture* texture, float alpha) const;

 private:
  friend class Selectable;
  friend class UiSystem;
  Color _tint = Color::White();
};

}  // namespace cg
