/*
 * Runs the click listeners for pointer and code presses alike, if interactable.
 */
#include "platform/ui/Button.h"

namespace cg {

void Button::Press() {
  if (!IsInteractable()) return;
  onClick.Invoke(*this);
}

}  // namespace cg
