#pragma once
// What a component implements (beside Component) to receive the pointer from the interface. When
// the pointer hits a graphic, the receiver is the first component implementing this interface on
// the graphic's node or above it; a receiver that does not react (a disabled button) still keeps
// the pointer from the receivers above it.
//
// The calls come at the input hook, the first step of a frame, after the pointer state of the
// frame is known. A receiver may change or destroy anything from inside them.
#include <glm/glm.hpp>

namespace cg {

struct PointerEvent {
  int pointerId = -1;             // -1 the mouse, otherwise a finger id
  glm::vec2 position{0.f};        // screen pixels, origin bottom-left
  glm::vec2 pressPosition{0.f};   // where the press began
};

class PointerReceiver {
 public:
  virtual ~PointerReceiver() = default;
  virtual void OnPointerEnter(const PointerEvent&) {}
  virtual void OnPointerExit(const PointerEvent&) {}
  virtual void OnPointerDown(const PointerEvent&) {}
  // To the receiver that got the press, wherever the pointer is released.
  virtual void OnPointerUp(const PointerEvent&) {}
  // Pressed and released on this same receiver.
  virtual void OnPointerClick(const PointerEvent&) {}
};

}  // namespace cg
