#pragma once
// The rectangle of an interface node, placed inside its parent's rectangle.
//
// The anchors (minimum and maximum corner, as fractions of the parent's rectangle) give the box the
// node follows; the size is the anchors' span of the parent's size plus sizeDelta. The pivot (a
// fraction of the node's own rectangle) is the node's origin: the point that the anchored position
// places, relative to the anchor reference point (the anchors' box interpolated by the pivot).
//
// The rect keeps its node's local position in step with the anchored position, and tells the two
// kinds of change apart by what it saw last:
//   - the node was moved (a tween, the object pool placing it at a screen point, reparenting that
//     keeps the world position): the rect follows the node, the anchored position changes;
//   - the node stayed where it was but the anchor reference moved (the parent was resized, the
//     screen changed, the anchors or the pivot were set, the node was put under another parent
//     keeping its local position, a clone was attached): the anchored position is kept and the
//     node is put back at it.
// The rect settles whenever it is asked anything and at every refresh of the interface. The
// refresh passes by the trees where nothing changed (see Node::SettleChanged), so the geometry of
// a live rect changes through the setters below; the reflected settings are only written into new
// rects or copied whole (the copy of the anchored position marks the node).
//
// Sizes and positions are canvas units; world corners are screen pixels (see UiTypes.h).
#include "platform/core/InlineFunction.h"
#include "platform/scene/Component.h"
#include "platform/ui/UiTypes.h"

#include <glm/glm.hpp>

#include <array>
#include <string>

namespace cg {

class Node;
class Runtime;
template <class T>
class Reflector;
template <class T>
struct Codec;

class UiRect final : public Component {
 public:
  explicit UiRect(Node& node) : Component(node) { _anchored.owner = this; }

  // What the rect last saw of its node; a reflected setting ("anchoredPosition") so that content
  // places the rect and clones carry it over.
  struct AnchorState {
    AnchorState() = default;
    AnchorState(const AnchorState& o) { *this = o; }
    // Copies everything but the owner.
    AnchorState& operator=(const AnchorState& o);
    UiRect* owner = nullptr;
    glm::vec2 value{0.f};          // the anchored position
    glm::vec2 seenLocal{0.f};      // the node's local position then
    glm::vec2 seenReference{0.f};  // the anchor reference then
    bool seen = false;
  };

  glm::vec2 AnchorMin() const { return _anchorMin; }
  glm::vec2 AnchorMax() const { return _anchorMax; }
  glm::vec2 Pivot() const { return _pivot; }
  glm::vec2 SizeDelta() const { return _sizeDelta; }
  glm::vec2 AnchoredPosition() const;

  void SetAnchoredPosition(glm::vec2 p);
  void SetAnchorMin(glm::vec2 a);
  void SetAnchorMax(glm::vec2 a);
  void SetAnchors(glm::vec2 min, glm::vec2 max);
  void SetPivot(glm::vec2 p);
  void SetSizeDelta(glm::vec2 d);
  // sizeDelta along axis (0 x, 1 y) such that the size is exactly `size` with the current anchors.
  void SetSizeWithCurrentAnchors(int axis, float size);
  void SetSize(glm::vec2 size);
  // Fills the parent: anchors 0..1, sizeDelta 0, anchored position 0.
  void Stretch();
  // Several geometry settings at once (one update of the nodes below): what layouts use.
  void SetGeometry(glm::vec2 anchorMin, glm::vec2 anchorMax, glm::vec2 pivot, glm::vec2 sizeDelta, glm::vec2 anchoredPosition);
  // One axis of anchors, size and anchored position at once.
  void SetAxisGeometry(int axis, float anchor, float sizeDelta, float anchoredPosition);

  glm::vec2 Size() const;
  // The rectangle in the node's own space (the pivot at the origin).
  UiBox Rect() const;
  // Screen pixels: bottom-left, top-left, top-right, bottom-right. Settles the rects above first.
  std::array<glm::vec2, 4> WorldCorners() const;
  // The screen-pixel box around the world corners.
  UiBox WorldRect() const;
  // Through the node's world transform; a node scaled to nothing contains no point.
  bool ContainsScreenPoint(glm::vec2 screenPoint) const;
  // The screen point in the node's own space; false when the node is scaled to nothing.
  bool ScreenToLocal(glm::vec2 screenPoint, glm::vec2& local) const;

  // The parent node's rect; null at a canvas root or under a node without one.
  UiRect* ParentRect() const;
  // Where the anchored position is measured from, in the parent's space. The origin without a
  // parent rect.
  glm::vec2 AnchorReference() const;
  // True for the rect of a root canvas, whose size and transform the canvas sets.
  bool IsCanvasRoot() const { return _canvasRoot; }

  // Brings the node's position and the anchored position in step (see above). Cheap when nothing
  // changed; the interface calls it for every rect at each refresh.
  void Settle() const;
  // The same, for a walk down the tree that already knows the parent's rect (null when the parent
  // node has none) and its size: no climb to the canvas for every rect. Returns this rect's size,
  // for the walk to hand to the rects below.
  glm::vec2 SettleUnder(const UiRect* parent, glm::vec2 parentSize) const;
  // The size this rect last handed to the rects below in such a walk.
  glm::vec2 HandedSize() const { return _handedSize; }
  void SetHandedSize(glm::vec2 size) const { _handedSize = size; }

  void Awake() override { Settle(); }

  static void Reflect(Reflector<UiRect>& r);

 private:
  friend class Canvas;
  friend struct Codec<AnchorState>;
  // Runs `change`, keeping the anchored positions of this rect (unless it is a canvas root) and of
  // every rect below it.
  void ChangeGeometry(InlineFunction<void()> change);
  // Settles this rect and the rects above it, top down, so that the world transform is current.
  void SettleChain() const;
  // Settle with the anchor reference already known.
  void SettleAt(glm::vec2 reference) const;

  glm::vec2 _anchorMin{0.5f};
  glm::vec2 _anchorMax{0.5f};
  glm::vec2 _pivot{0.5f};
  glm::vec2 _sizeDelta{100.f};
  mutable AnchorState _anchored;
  bool _canvasRoot = false;
  glm::vec2 _rootSize{0.f};
  mutable glm::vec2 _handedSize{0.f};
  // The parent's rect as last found, asked at every step of every climb to the canvas; good while
  // the parent is the same node (by identity, never reused) with the same components.
  mutable UiRect* _parentRect = nullptr;
  mutable uint64_t _parentRectOf = 0;  // the parent node's generation
  mutable uint32_t _parentRectEdits = 0;
};

// The node's rect, added when it has none.
UiRect& EnsureRect(Node& node);
// A new interface node with a rect at anchored position 0 under `parent` (a root of the active
// scene when null).
UiRect& CreateUiNode(Runtime& runtime, std::string name, Node* parent);

}  // namespace cg
