/*
 * Holds what layout groups share: reading the sizes a node asks for, choosing the children to lay
 * out, and placing a child along one axis. Sizes of nested groups are read as last computed, so a
 * child group must be calculated before its parent asks.
 */
#include "platform/ui/LayoutGroup.h"

#include "platform/scene/Node.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/LayoutElement.h"
#include "platform/ui/UiRect.h"

#include <algorithm>

namespace cg {

LayoutSizes LayoutSizesOf(const Node& node, int axis) {
  LayoutSizes s;
  const LayoutElement* element = nullptr;
  for (Component* c : node.Components()) {
    if (!c->Enabled()) continue;
    if (auto* g = CastComponent<LayoutGroup>(c)) {
      const LayoutSizes gs = g->Computed(axis);
      s.min = std::max(s.min, gs.min);
      s.preferred = std::max(s.preferred, gs.preferred);
      s.flexible = std::max(s.flexible, gs.flexible);
    } else if (auto* gr = CastComponent<Graphic>(c)) {
      s.preferred = std::max(s.preferred, gr->PreferredSize(axis));
    } else if (auto* e = CastComponent<LayoutElement>(c)) {
      element = e;
    }
  }
  // Applied after the loop so that the overrides win whatever the component order; of several
  // enabled elements the last counts.
  if (element) {
    const float min = axis == 0 ? element->minWidth : element->minHeight;
    const float pref = axis == 0 ? element->preferredWidth : element->preferredHeight;
    const float flex = axis == 0 ? element->flexibleWidth : element->flexibleHeight;
    if (min >= 0.f) s.min = min;
    if (pref >= 0.f) s.preferred = pref;
    if (flex >= 0.f) s.flexible = flex;
  }
  // A minimum of 100 raises a preferred size of 80 to 100.
  s.preferred = std::max(s.preferred, s.min);
  return s;
}

void LayoutGroup::Awake() { EnsureRect(GetNode()); }

void LayoutGroup::CollectChildren(std::vector<UiRect*>& out) const {
  out.clear();
  for (Node* child : GetNode().Children()) {
    if (!child->ActiveSelf()) continue;
    UiRect* r = child->GetComponent<UiRect>();
    if (!r) continue;
    const LayoutElement* e = child->GetComponent<LayoutElement>();
    if (e && e->Enabled() && e->ignoreLayout) continue;
    out.push_back(r);
  }
}

void LayoutGroup::SetChildAlongAxis(UiRect& child, int axis, float pos, float size) {
  // A negative size means the child keeps its own.
  if (size < 0.f) size = child.Size()[axis];
  const float pivot = child.Pivot()[axis];
  // pos runs from the left or the top edge to the child's near edge, while the rect is placed by
  // its pivot and y grows upward. With pos 20, size 100 and pivot 0.25, x becomes 45 and y becomes
  // -95.
  if (axis == 0) child.SetAxisGeometry(0, 0.f, size, pos + size * pivot);
  else child.SetAxisGeometry(1, 1.f, size, -pos - size * (1.f - pivot));
}

}  // namespace cg
