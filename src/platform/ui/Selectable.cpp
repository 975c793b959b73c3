/*
 * Works out a control's state on demand from its own settings, the canvas groups above it and the
 * pointer tracking in UiSystem, then writes the matching colour to the target graphic. No state is
 * stored, so a changed setting shows at the next ApplyTint.
 */
#include "platform/ui/Selectable.h"

#include "platform/scene/Node.h"
#include "platform/scene/Runtime.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/UiRect.h"
#include "platform/ui/UiSystem.h"

namespace cg {

bool Selectable::IsInteractable() const {
  return interactable && IsActiveAndEnabled() && InheritedGroupState(GetNode()).interactable;
}

Selectable::State Selectable::CurrentState() const {
  if (!IsInteractable()) return State::Disabled;
  const UiSystem* ui = GetRuntime().FindSystem<UiSystem>();
  if (!ui) return State::Normal;
  // Pressed is tested before hovered, because a control held under the pointer can be both.
  if (ui->IsPressedOver(this)) return State::Pressed;
  if (ui->IsHovered(this)) return State::Highlighted;
  return State::Normal;
}

void Selectable::ApplyTint() const {
  Graphic* g = targetGraphic.Get();
  if (!g) return;
  if (transition == Transition::None) {
    // White clears a tint left from before the transition was switched off.
    g->_tint = Color::White();
    return;
  }
  switch (CurrentState()) {
    case State::Normal: g->_tint = colors.normal; break;
    case State::Highlighted: g->_tint = colors.highlighted; break;
    case State::Pressed: g->_tint = colors.pressed; break;
    case State::Disabled: g->_tint = colors.disabled; break;
  }
}

void Selectable::Awake() {
  EnsureRect(GetNode());
  if (!targetGraphic) targetGraphic = GetNode().GetComponent<Graphic>();
}

void Selectable::OnDisable() { ApplyTint(); }

}  // namespace cg
