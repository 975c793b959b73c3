/*
 * Forwards pointer questions to the runtime's interface and Input systems, holding no state
 * between calls.
 */
#include "combat/InputHelper.h"

#include "platform/input/Input.h"
#include "platform/scene/Runtime.h"
#include "platform/ui/UiSystem.h"

namespace cg {

bool InputHelper::IsPointerOverControl(Runtime& runtime) {
  const UiSystem* ui = runtime.FindSystem<UiSystem>();
  return ui && ui->IsPointerOverControl();
}

// Unlike the interface lookup above, these calls have no null test: the runtime passed in must
// have an Input.
glm::vec2 InputHelper::GetPointerPosition(Runtime& runtime) { return Input::Of(runtime).PointerPosition(); }
bool InputHelper::IsPointer(Runtime& runtime) { return Input::Of(runtime).PointerHeld(); }
bool InputHelper::IsPointerDown(Runtime& runtime) { return Input::Of(runtime).PointerDown(); }
bool InputHelper::IsPointerUp(Runtime& runtime) { return Input::Of(runtime).PointerUp(); }

}  // namespace cg
