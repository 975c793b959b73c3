/*
 * Keeps the on/off flag and the check graphic in step, and tells listeners only when SetIsOn,
 * directly or by a click, changes the state.
 */
#include "platform/ui/Toggle.h"

namespace cg {

void Toggle::ShowState() const {
  if (Graphic* g = graphic.Get()) g->SetEnabled(_isOn);
}

void Toggle::SetIsOnWithoutNotify(bool on) {
  _isOn = on;
  ShowState();
}

void Toggle::SetIsOn(bool on) {
  if (on == _isOn) return;
  SetIsOnWithoutNotify(on);
  onValueChanged.Invoke(*this, on);
}

void Toggle::OnEnable() { ShowState(); }

void Toggle::OnPointerClick(const PointerEvent&) {
  if (IsInteractable()) SetIsOn(!_isOn);
}

}  // namespace cg
