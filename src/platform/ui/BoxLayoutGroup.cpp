/*
 * Lays out children in a row or column, one axis at a time. CalculateAxis folds the children's
 * sizes into _computed, and SetAxis compares that total with the rect's real size to place each
 * child. CalculateAxis must therefore run first for an axis, and again whenever the children's
 * sizes change. Both take their figures from ChildSizes, which keeps the total and the shares
 * consistent.
 */
#include "platform/ui/BoxLayoutGroup.h"

#include "platform/scene/Node.h"
#include "platform/ui/UiRect.h"

#include <algorithm>
#include <vector>

namespace cg {

LayoutSizes BoxLayoutGroup::ChildSizes(const UiRect& child, int axis) const {
  const bool control = axis == 0 ? childControlWidth : childControlHeight;
  const bool expand = axis == 0 ? childForceExpandWidth : childForceExpandHeight;
  LayoutSizes s;
  if (control) {
    s = LayoutSizesOf(child.GetNode(), axis);
  } else {
    // An uncontrolled child reports its current size as both minimum and preferred, so shortage
    // never shrinks its slot.
    const float size = child.Size()[axis];
    s = {size, size, 0.f};
  }
  if (expand) s.flexible = std::max(s.flexible, 1.f);
  return s;
}

void BoxLayoutGroup::CalculateAxis(int axis) {
  static thread_local std::vector<UiRect*> children;
  CollectChildren(children);
  const bool along = (axis == 1) == _vertical;
  LayoutSizes total;
  for (const UiRect* c : children) {
    const LayoutSizes s = ChildSizes(*c, axis);
    if (along) {
      total.min += s.min;
      total.preferred += s.preferred;
      total.flexible += s.flexible;
    } else {
      total.min = std::max(total.min, s.min);
      total.preferred = std::max(total.preferred, s.preferred);
      total.flexible = std::max(total.flexible, s.flexible);
    }
  }
  // Three children have two gaps; the empty check keeps the unsigned size() - 1 from wrapping.
  const float gaps = along && !children.empty() ? spacing * static_cast<float>(children.size() - 1) : 0.f;
  const float pad = PaddingAlong(axis);
  total.min += pad + gaps;
  // Preferred is kept at or above the minimum, so the range SetAxis interpolates over is never
  // negative.
  total.preferred = std::max(total.preferred + pad + gaps, total.min);
  _computed[axis] = total;
}

void BoxLayoutGroup::SetAxis(int axis) {
  static thread_local std::vector<UiRect*> children;
  CollectChildren(children);
  // Only placement needs the order; the sums and maxima in CalculateAxis do not depend on it.
  if (reverseArrangement) std::reverse(children.begin(), children.end());
  const UiRect* own = GetNode().GetComponent<UiRect>();
  if (!own) return;
  const float size = own->Size()[axis];
  const float inner = size - PaddingAlong(axis);
  const bool control = axis == 0 ? childControlWidth : childControlHeight;
  const bool along = (axis == 1) == _vertical;

  if (!along) {
    for (UiRect* c : children) {
      const LayoutSizes s = ChildSizes(*c, axis);
      const float childSize = control ? std::max(s.min, std::min(inner, s.flexible > 0.f ? inner : s.preferred))
                                      : c->Size()[axis];
      SetChildAlongAxis(*c, axis, LeadingPadding(axis) + (inner - childSize) * AlignAlong(axis),
                        control ? childSize : -1.f);
    }
    return;
  }

  const LayoutSizes total = _computed[axis];
  float pos = LeadingPadding(axis);
  float lerp = 1.f;       // between minimum (0) and preferred (1) sizes when short of room
  float perFlexible = 0.f;  // room per unit of flexible size when there is room to spare
  // With minimum 100 and preferred 300, a size of 200 gives lerp 0.5, so a child of 20 to 60 gets
  // 40. With size 400 and flexible total 2, each unit gets 50. Below the minimum lerp stays 0 and
  // the children overflow.
  if (size < total.preferred) {
    lerp = total.preferred > total.min ? std::clamp((size - total.min) / (total.preferred - total.min), 0.f, 1.f) : 0.f;
  } else if (total.flexible > 0.f) {
    perFlexible = (size - total.preferred) / total.flexible;
  } else {
    pos += (size - total.preferred) * AlignAlong(axis);
  }
  for (UiRect* c : children) {
    const LayoutSizes s = ChildSizes(*c, axis);
    const float allotted = s.min + (s.preferred - s.min) * lerp + s.flexible * perFlexible;
    SetChildAlongAxis(*c, axis, pos, control ? allotted : -1.f);
    // The position advances by the whole slot, even when an uncontrolled child keeps a smaller
    // size inside it.
    pos += allotted + spacing;
  }
}

}  // namespace cg
