/*
 * Ties the canvas match mode and the window's opacity to enabling and disabling. Awake prepares a
 * transparent CanvasGroup, OnEnable switches the mode and schedules the reveal, and OnDisable
 * undoes both.
 */
#include "ui/ExpandWindow.h"

#include "platform/scene/Node.h"
#include "platform/scene/Runtime.h"
#include "platform/tween/TweenEngine.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/CanvasScaler.h"
#include "ui/UIController.h"

namespace cg {

void ExpandWindow::Reflect(Reflector<ExpandWindow>& r) {
  r.Field("showDelay", &ExpandWindow::showDelay).Range(0.f, 5.f).Doc("real seconds before the window shows");
}

void ExpandWindow::Awake() {
  CanvasGroup* group = GetNode().GetComponent<CanvasGroup>();
  if (!group) group = GetNode().AddComponent<CanvasGroup>();
  _group = Handle<CanvasGroup>(group);
  group->alpha = 0.f;
}

void ExpandWindow::OnEnable() {
  if (UIController* ui = UIController::instance.Get()) ui->SetScreenMatchMode(CanvasScaler::ScreenMatchMode::Expand);
  Handle<CanvasGroup> group = _group;
  // Drops a reveal still pending from an earlier enable, so only the newest delay counts.
  _show.Kill();
  _show = GetRuntime().Tweens().DelayedCall(
      showDelay,
      [group] {
        if (CanvasGroup* g = group.Get()) g->alpha = 1.f;
      },
      true, Handle<Object>(this));
}

void ExpandWindow::OnDisable() {
  // Killed before the alpha is reset, or a late reveal could turn the closed window opaque.
  _show.Kill();
  if (UIController* ui = UIController::instance.Get()) {
    ui->SetScreenMatchMode(CanvasScaler::ScreenMatchMode::MatchWidthOrHeight);
  }
  if (CanvasGroup* g = _group.Get()) g->alpha = 0.f;
}

}  // namespace cg
