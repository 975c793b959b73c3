#pragma once
// The pointer as the gunner's finger: the primary mouse button, or else the first touch.
// Thin views of the runtime's Input and interface, so the shooting code reads one vocabulary.
#include <glm/glm.hpp>

namespace cg {

class Runtime;

class InputHelper {
 public:
  // The pointer (mouse or first touch) is over an interface element, as hit-tested at this
  // frame's input hook. False when the run has no interface.
  static bool IsPointerOverControl(Runtime& runtime);
  static glm::vec2 GetPointerPosition(Runtime& runtime);
  static bool IsPointer(Runtime& runtime);
  static bool IsPointerDown(Runtime& runtime);
  static bool IsPointerUp(Runtime& runtime);
};

}  // namespace cg
