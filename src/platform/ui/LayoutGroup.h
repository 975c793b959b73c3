#pragma once
// Base of the layout groups: components that place (and usually size) the children of their node.
// A layout rebuild (UiLayout) first asks every group, children before parents, for the sizes it
// needs along an axis, then lets every group, parents before children, set its children along that
// axis; widths come first, so that wrapped text knows its width before its height is asked.
//
// The children that take part are the active ones with a rect that do not ignore layout (see
// LayoutElement), in child order. The group anchors them to its top-left corner.
#include "platform/scene/Component.h"
#include "platform/ui/UiTypes.h"

#include <vector>

namespace cg {

class Node;
class UiRect;
template <class T>
class Reflector;

struct LayoutSizes {
  float min = 0.f;
  float preferred = 0.f;
  float flexible = 0.f;
};

// What a node asks of the layout around it along an axis (0 x, 1 y), canvas units: the largest
// answer of its layout groups and graphics, overridden by its LayoutElement.
LayoutSizes LayoutSizesOf(const Node& node, int axis);

class LayoutGroup : public Component {
 public:
  static constexpr bool kTakesPartInLayout = true;
  struct Padding {
    static void Reflect(Reflector<Padding>& r);
    float left = 0.f;
    float right = 0.f;
    float top = 0.f;
    float bottom = 0.f;
  };

  Padding padding;
  UiAlign childAlignment = UiAlign::UpperLeft;

  // The group's own sizes (padding included) from the last rebuild.
  LayoutSizes Computed(int axis) const { return _computed[axis & 1]; }
  // Called by the rebuild; see above.
  virtual void CalculateAxis(int axis) = 0;
  virtual void SetAxis(int axis) = 0;

  void Awake() override;

  // The settings of every layout group, for the Reflect of each kind.
  template <class T>
  static void Reflect(Reflector<T>& r);

 protected:
  using Component::Component;
  // The children that take part, in order.
  void CollectChildren(std::vector<UiRect*>& out) const;
  float PaddingAlong(int axis) const { return axis == 0 ? padding.left + padding.right : padding.top + padding.bottom; }
  float LeadingPadding(int axis) const { return axis == 0 ? padding.left : padding.top; }
  // Fraction of the spare room before the children along an axis (x from the left, y from the top).
  float AlignAlong(int axis) const {
    return axis == 0 ? AlignFractionX(childAlignment) : AlignFractionDown(childAlignment);
  }
  // Places a child along an axis: `pos` from the group's left (x) or top (y) edge, in own units;
  // a negative size keeps the child's current size.
  static void SetChildAlongAxis(UiRect& child, int axis, float pos, float size);

  LayoutSizes _computed[2];
};

}  // namespace cg
