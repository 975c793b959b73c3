#pragma once
// An on/off control: a click flips it and raises onValueChanged with the new state. The check
// graphic is enabled exactly while the toggle is on.
#include "platform/ui/Selectable.h"
#include "platform/ui/UiEvent.h"

namespace cg {

class Toggle final : public Selectable {
 public:
  using Selectable::Selectable;

  Ref<Graphic> graphic;  // the check mark; optional
  UiEvent<bool> onValueChanged;

  bool IsOn() const { return _isOn; }
  // Raises onValueChanged when the state changes.
  void SetIsOn(bool on);
  void SetIsOnWithoutNotify(bool on);

  void OnEnable() override;
  void OnPointerClick(const PointerEvent&) override;

  static void Reflect(Reflector<Toggle>& r);

 private:
  void ShowState() const;
  bool _isOn = true;
};

}  // namespace cg
