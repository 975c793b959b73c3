/*
 * Lays out a tree one axis at a time, in two passes per axis. Calculate climbs from the leaves, so
 * a group measures children that are already measured; Set descends from the root, so children are
 * placed inside a parent of final size.
 */
#include "platform/ui/UiLayout.h"

#include "platform/scene/Node.h"
#include "platform/ui/ContentSizeFitter.h"
#include "platform/ui/LayoutGroup.h"
#include "platform/ui/UiRect.h"

namespace cg {

namespace {

// Trees that never held a layout group or a content-size fitter have nothing to lay out.
void Calculate(Node& n, int axis) {
  for (Node* c : n.Children()) {
    if (c->ActiveSelf() && c->MayHoldLayout()) Calculate(*c, axis);
  }
  for (Component* c : n.Components()) {
    if (auto* g = CastComponent<LayoutGroup>(c); g && g->Enabled()) g->CalculateAxis(axis);
  }
}

// Fitters run before the groups of the same node, because a group divides the size that the fitter
// has just set.
void Set(Node& n, int axis) {
  for (Component* c : n.Components()) {
    auto* f = CastComponent<ContentSizeFitter>(c);
    if (!f || !f->Enabled()) continue;
    const ContentSizeFitter::FitMode mode = axis == 0 ? f->horizontalFit : f->verticalFit;
    UiRect* r = n.GetComponent<UiRect>();
    if (mode == ContentSizeFitter::FitMode::Unconstrained || !r) continue;
    const LayoutSizes s = LayoutSizesOf(n, axis);
    r->SetSizeWithCurrentAnchors(axis, mode == ContentSizeFitter::FitMode::MinSize ? s.min : s.preferred);
  }
  for (Component* c : n.Components()) {
    if (auto* g = CastComponent<LayoutGroup>(c); g && g->Enabled()) g->SetAxis(axis);
  }
  for (Node* c : n.Children()) {
    if (c->ActiveSelf() && c->MayHoldLayout()) Set(*c, axis);
  }
}

}  // namespace

void UiLayout::RebuildImmediate(Node& root) {
  if (!root.ActiveInHierarchy() || !root.MayHoldLayout()) return;
  // Heights come second, as they may depend on the widths just set.
  for (int axis = 0; axis < 2; ++axis) {
    Calculate(root, axis);
    Set(root, axis);
  }
}

}  // namespace cg
