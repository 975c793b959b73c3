/*
 * Keeps a root canvas's rect matched to the screen and registers the canvas with UiSystem while it
 * is enabled. Fit decides afresh each time whether the canvas is a root, then either claims the
 * rect through _canvasRoot or releases it. Enabling takes a new serial before joining the system
 * and fits at once; disabling gives the rect back.
 */
#include "platform/ui/Canvas.h"

#include "platform/scene/Node.h"
#include "platform/ui/CanvasScaler.h"
#include "platform/ui/Screen.h"
#include "platform/ui/UiRect.h"
#include "platform/ui/UiSystem.h"

namespace cg {

UiRect* Canvas::Rect() const { return GetNode().GetComponent<UiRect>(); }

glm::vec2 Canvas::Size() const {
  const UiRect* r = Rect();
  return r ? r->Size() : glm::vec2(0.f);
}

// Disabled canvases above do not count, so switching one off can turn a nested canvas into a root.
bool Canvas::IsRootCanvas() const {
  for (const Node* n = GetNode().Parent(); n; n = n->Parent()) {
    if (auto* c = n->GetComponent<Canvas>(); c && c->Enabled()) return false;
  }
  return true;
}

void Canvas::Awake() { EnsureRect(GetNode()); }

void Canvas::OnEnable() {
  UiSystem& ui = UiSystem::Of(GetRuntime());
  _enableSerial = ui.NextCanvasSerial();
  ui.AddCanvas(this);
  // Sized at once, so that rects below a new canvas can be measured before the next refresh.
  Fit(ui.GetScreen());
}

void Canvas::OnDisable() {
  if (auto* ui = GetRuntime().FindSystem<UiSystem>()) ui->RemoveCanvas(this);
  if (UiRect* r = Rect()) {
    r->_canvasRoot = false;
    GetNode().MarkSettleChanged();
  }
}

void Canvas::Fit(const Screen& screen) {
  UiRect* rect = Rect();
  if (!rect) return;
  if (!IsRootCanvas()) {
    if (rect->_canvasRoot) rect->ChangeGeometry([&] { rect->_canvasRoot = false; });
    return;
  }
  const glm::vec2 screenSize(screen.Size());
  const CanvasScaler* scaler = GetNode().GetComponent<CanvasScaler>();
  const float s = scaler && scaler->Enabled() ? scaler->ComputeScale(screenSize) : 1.f;
  const glm::vec2 size = screenSize / s;
  Node& n = GetNode();
  // The rect is centred on its pivot: a 540x960 screen at scale 0.5 gives size 1080x1920 at
  // position (270, 480).
  const glm::vec3 position(screenSize * 0.5f, 0.f);
  const glm::vec3 scale(s, s, 1.f);
  const bool same = rect->_canvasRoot && rect->_rootSize == size && rect->_pivot == glm::vec2(0.5f) &&
                    n.LocalPosition() == position && n.LocalScale() == scale;
  _scale = s;
  // An unchanged fit stops here, so repeated refreshes do not report geometry changes.
  if (same) return;
  rect->ChangeGeometry([&] {
    rect->_canvasRoot = true;
    rect->_rootSize = size;
    rect->_pivot = glm::vec2(0.5f);
    n.SetLocalPosition(position);
    n.SetLocalScale(scale);
  });
}

}  // namespace cg
