/*
 * Computes the size and place of interface rectangles and keeps each node's local position in step
 * with its anchored position. Sizes are not stored but derived by climbing to the canvas root,
 * whose size is given. Settling compares the node's position and the anchor reference with those
 * last seen, and either follows the node or puts it back. Setters that alter geometry go through
 * ChangeGeometry, which saves the anchored positions of the whole subtree, applies the change and
 * restores them; screen queries settle the rects above first.
 */
#include "platform/ui/UiRect.h"

#include "platform/content/Reflect.h"
#include "platform/scene/Node.h"
#include "platform/scene/Runtime.h"

#include <cmath>
#include <utility>
#include <vector>

namespace cg {

namespace {

// An anchored position saved across a geometry change.
struct Kept {
  UiRect* rect;
  glm::vec2 anchored;
};

// Goes on through nodes without a rect, and lists a parent before its children. AnchoredPosition
// settles each rect on the way, so moves not yet noticed are saved too.
void CollectBelow(const Node& n, std::vector<Kept>& out) {
  for (Node* c : n.Children()) {
    if (UiRect* r = c->GetComponent<UiRect>()) out.push_back({r, r->AnchoredPosition()});
    CollectBelow(*c, out);
  }
}

}  // namespace

// The owner stays as it is, since it names the rect that holds this state. It is null while a
// state is being copy-constructed, hence the test below.
UiRect::AnchorState& UiRect::AnchorState::operator=(const AnchorState& o) {
  value = o.value;
  seenLocal = o.seenLocal;
  seenReference = o.seenReference;
  seen = o.seen;
  // Settings copied onto a rect (a component copy) place it anew at the next refresh.
  if (owner) owner->GetNode().MarkSettleChanged();
  return *this;
}

UiRect& EnsureRect(Node& node) {
  if (UiRect* r = node.GetComponent<UiRect>()) return *r;
  return *node.AddComponent<UiRect>();
}

// Position 0 means the anchor reference, not the parent's origin: under a 200 by 100 parent with
// pivot (0, 0), the default centre anchors put the node at local (100, 50).
UiRect& CreateUiNode(Runtime& runtime, std::string name, Node* parent) {
  Node* n = runtime.CreateNode(std::move(name), parent);
  UiRect& r = *n->AddComponent<UiRect>();
  r.SetAnchoredPosition({0.f, 0.f});
  return r;
}

// Looks at the direct parent only. The cached answer, which may be null, holds until the node has
// another parent or the parent's component edit count changes.
UiRect* UiRect::ParentRect() const {
  if (_canvasRoot) return nullptr;
  Node* p = GetNode().Parent();
  if (!p) return nullptr;
  if (p->Id().generation != _parentRectOf || p->ComponentEdits() != _parentRectEdits) {
    _parentRect = p->GetComponent<UiRect>();
    _parentRectOf = p->Id().generation;
    _parentRectEdits = p->ComponentEdits();
  }
  return _parentRect;
}

// With a parent 400 wide, anchors 0.25 to 0.75 and a sizeDelta of 20, the width is 400 * 0.5 + 20
// = 220. Without a parent rect the size is sizeDelta alone.
glm::vec2 UiRect::Size() const {
  if (_canvasRoot) return _rootSize;
  const UiRect* parent = ParentRect();
  const glm::vec2 parentSize = parent ? parent->Size() : glm::vec2(0.f);
  return parentSize * (_anchorMax - _anchorMin) + _sizeDelta;
}

UiBox UiRect::Rect() const {
  const glm::vec2 size = Size();
  const glm::vec2 min = -_pivot * size;
  return {min, min + size};
}

// For a 400 by 300 parent with a centre pivot, whose box starts at (-200, -150), anchors both at
// (0, 1) give (-200, 150), its top-left corner.
glm::vec2 UiRect::AnchorReference() const {
  const UiRect* parent = ParentRect();
  if (!parent) return glm::vec2(0.f);
  const UiBox pr = parent->Rect();
  const glm::vec2 anchorPoint = glm::mix(_anchorMin, _anchorMax, _pivot);
  return pr.min + pr.Size() * anchorPoint;
}

void UiRect::Settle() const {
  if (_canvasRoot) {  // the canvas places its root
    _anchored.seenLocal = glm::vec2(GetNode().LocalPosition());
    return;
  }
  SettleAt(AnchorReference());
}

// The caller must pass the size that parent->Size() would return; otherwise the reference differs
// from the one Settle computes, and the two would keep moving the node.
glm::vec2 UiRect::SettleUnder(const UiRect* parent, glm::vec2 parentSize) const {
  if (_canvasRoot) {
    _anchored.seenLocal = glm::vec2(GetNode().LocalPosition());
    return _rootSize;
  }
  // The same sums as AnchorReference and Size, with the parent's size handed down.
  glm::vec2 reference(0.f);
  if (parent) {
    // Through a box as Rect builds it, so that both ways give the very same floats.
    const glm::vec2 min = -parent->_pivot * parentSize;
    const UiBox pr{min, min + parentSize};
    reference = pr.min + pr.Size() * glm::mix(_anchorMin, _anchorMax, _pivot);
  } else {
    // Drops whatever was handed down, so that the result is sizeDelta alone, as in Size.
    parentSize = glm::vec2(0.f);
  }
  SettleAt(reference);
  return parentSize * (_anchorMax - _anchorMin) + _sizeDelta;
}

// Say the reference is 100 and the node is at 120, so the value is 20. If the node moves to 130,
// the value becomes 30; if instead the reference moves to 150, the node goes to 170. When both
// changed, the node wins and its value is measured from the new reference.
void UiRect::SettleAt(glm::vec2 reference) const {
  AnchorState& a = _anchored;
  Node& n = GetNode();
  const glm::vec3 lp = n.LocalPosition();
  glm::vec2 local(lp);
  if (!a.seen || local != a.seenLocal) {
    a.value = local - reference;  // first sight, or the node was moved: follow it
  } else if (reference != a.seenReference) {
    local = reference + a.value;  // the anchors moved under a node that stayed: keep its place
    n.SetLocalPosition({local.x, local.y, lp.z});
  }
  a.seenLocal = local;
  a.seenReference = reference;
  a.seen = true;
}

void UiRect::SettleChain() const {
  // Rects above first: a parent put back at its anchors moves this one on screen.
  for (const Node* q = GetNode().Parent(); q; q = q->Parent()) {
    if (const UiRect* r = q->GetComponent<UiRect>()) {
      // The nearest rect above settles its own chain first, so the climb can stop here.
      r->SettleChain();
      break;
    }
  }
  Settle();
}

glm::vec2 UiRect::AnchoredPosition() const {
  Settle();
  return _anchored.value;
}

// Records the position and reference it used, so the next Settle finds no difference and leaves
// the node alone. The node's z is kept.
void UiRect::SetAnchoredPosition(glm::vec2 p) {
  if (_canvasRoot) return;
  Settle();
  GetNode().MarkSettleChanged();
  AnchorState& a = _anchored;
  Node& n = GetNode();
  const glm::vec3& old = n.LocalPosition();
  const glm::vec2 reference = AnchorReference();
  const glm::vec2 local = reference + p;
  if (old.x != local.x || old.y != local.y) n.SetLocalPosition({local.x, local.y, old.z});
  a.value = p;
  a.seenLocal = local;
  a.seenReference = reference;
  a.seen = true;
}

// The positions must be collected before the change runs, as they are measured against the old
// anchors, pivots and sizes.
void UiRect::ChangeGeometry(InlineFunction<void()> change) {
  // Geometry changes call no game code, so one scratch list serves every call.
  static thread_local std::vector<Kept> kept;
  // Entries from base up belong to this call; cutting the list back to base afterwards keeps its
  // memory for the next one.
  const size_t base = kept.size();
  if (!_canvasRoot) kept.push_back({this, AnchoredPosition()});
  CollectBelow(GetNode(), kept);
  change();
  // A canvas root is not in the list itself, so this is what marks its node.
  GetNode().MarkSettleChanged();
  for (size_t i = base; i < kept.size(); ++i) kept[i].rect->SetAnchoredPosition(kept[i].anchored);
  kept.resize(base);
}

void UiRect::SetAnchorMin(glm::vec2 a) { SetAnchors(a, _anchorMax); }
void UiRect::SetAnchorMax(glm::vec2 a) { SetAnchors(_anchorMin, a); }

// An unchanged value returns early and saves the walk over the subtree.
void UiRect::SetAnchors(glm::vec2 min, glm::vec2 max) {
  if (min == _anchorMin && max == _anchorMax) return;
  ChangeGeometry([&] {
    _anchorMin = min;
    _anchorMax = max;
  });
}

void UiRect::SetPivot(glm::vec2 p) {
  if (p == _pivot) return;
  ChangeGeometry([&] { _pivot = p; });
}

void UiRect::SetSizeDelta(glm::vec2 d) {
  if (d == _sizeDelta) return;
  ChangeGeometry([&] { _sizeDelta = d; });
}

// To be 150 wide under a 400 wide parent with anchors 0 to 1, sizeDelta becomes 150 - 400 = -250.
void UiRect::SetSizeWithCurrentAnchors(int axis, float size) {
  const UiRect* parent = ParentRect();
  const float parentSize = parent ? parent->Size()[axis] : 0.f;
  glm::vec2 d = _sizeDelta;
  d[axis] = size - parentSize * (_anchorMax[axis] - _anchorMin[axis]);
  SetSizeDelta(d);
}

void UiRect::SetSize(glm::vec2 size) {
  const UiRect* parent = ParentRect();
  const glm::vec2 parentSize = parent ? parent->Size() : glm::vec2(0.f);
  SetSizeDelta(size - parentSize * (_anchorMax - _anchorMin));
}

void UiRect::Stretch() { SetGeometry({0.f, 0.f}, {1.f, 1.f}, _pivot, {0.f, 0.f}, {0.f, 0.f}); }

void UiRect::SetGeometry(glm::vec2 anchorMin, glm::vec2 anchorMax, glm::vec2 pivot, glm::vec2 sizeDelta,
                         glm::vec2 anchoredPosition) {
  ChangeGeometry([&] {
    _anchorMin = anchorMin;
    _anchorMax = anchorMax;
    _pivot = pivot;
    _sizeDelta = sizeDelta;
  });
  // ChangeGeometry has just restored the old anchored position, so the new one has to be set after
  // it.
  SetAnchoredPosition(anchoredPosition);
}

void UiRect::SetAxisGeometry(int axis, float anchor, float sizeDelta, float anchoredPosition) {
  // Read before the change, so that the other axis keeps its anchored position.
  glm::vec2 p = AnchoredPosition();
  p[axis] = anchoredPosition;
  if (_anchorMin[axis] != anchor || _anchorMax[axis] != anchor || _sizeDelta[axis] != sizeDelta) {
    ChangeGeometry([&] {
      _anchorMin[axis] = anchor;
      _anchorMax[axis] = anchor;
      _sizeDelta[axis] = sizeDelta;
    });
  }
  SetAnchoredPosition(p);
}

std::array<glm::vec2, 4> UiRect::WorldCorners() const {
  SettleChain();
  const UiBox r = Rect();
  const glm::mat4& m = GetNode().LocalToWorld();
  const auto tr = [&](float x, float y) { return glm::vec2(m * glm::vec4(x, y, 0.f, 1.f)); };
  return {tr(r.min.x, r.min.y), tr(r.min.x, r.max.y), tr(r.max.x, r.max.y), tr(r.max.x, r.min.y)};
}

UiBox UiRect::WorldRect() const {
  const auto c = WorldCorners();
  // Starts from a real corner and grows over the others, which also covers rotated rects: a 100 by
  // 100 square turned by 45 degrees gives a box about 141 wide.
  UiBox b{c[0], c[0]};
  for (const glm::vec2& p : c) {
    b.min = glm::min(b.min, p);
    b.max = glm::max(b.max, p);
  }
  return b;
}

bool UiRect::ScreenToLocal(glm::vec2 p, glm::vec2& local) const {
  SettleChain();
  // The interface lives in the screen plane, so the 2D part of the world transform is enough.
  const glm::mat4& m = GetNode().LocalToWorld();
  const glm::vec2 a(m[0]), b(m[1]), t(m[3]);
  // Solves p = t + x * a + y * b for x and y by determinants. With scale 2 and t at (100, 50), the
  // point (110, 60) gives d = (10, 10), det = 4 and local (5, 5). Near a zero determinant there is
  // no solution, and local is left unset.
  const float det = a.x * b.y - a.y * b.x;
  if (std::abs(det) < 1e-12f) return false;
  const glm::vec2 d = p - t;
  local = {(d.x * b.y - d.y * b.x) / det, (a.x * d.y - a.y * d.x) / det};
  return true;
}

bool UiRect::ContainsScreenPoint(glm::vec2 p) const {
  glm::vec2 local;
  return ScreenToLocal(p, local) && Rect().Contains(local);
}

}  // namespace cg
