#pragma once
// A control that runs its click listeners when it is pressed and released under the same pointer
// (or pressed from code).
#include "platform/ui/Selectable.h"
#include "platform/ui/UiEvent.h"

namespace cg {

class Button final : public Selectable {
 public:
  using Selectable::Selectable;

  UiEvent<> onClick;

  SubscriptionId AddListener(std::function<void()> listener) { return onClick.AddListener(std::move(listener)); }
  void RemoveListener(SubscriptionId id) { onClick.RemoveListener(id); }
  void RemoveAllListeners() { onClick.RemoveAllListeners(); }
  size_t ListenerCount() const { return onClick.ListenerCount(); }

  // A click from code: the listeners run when the button reacts (see Selectable), else nothing.
  void Press();

  void OnPointerClick(const PointerEvent&) override { Press(); }

  static void Reflect(Reflector<Button>& r);
};

}  // namespace cg
