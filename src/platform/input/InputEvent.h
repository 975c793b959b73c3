#pragma once
// What an input source reports: raw pointer, touch, key and text events, in the order they
// happened. Positions are screen pixels with the origin at the bottom-left corner of the screen and
// y pointing up (the same convention as the interface canvas and the render model); a back end
// whose window system counts from the top converts before reporting.
#include <glm/glm.hpp>

#include <string>
#include <vector>

namespace cg {

// The keys the interface reacts to (text entry and closing of lists). Printable characters arrive
// as text events, not as keys.
// F1 opens the developer panel and F9 takes a screenshot (desktop only).
enum class Key : uint8_t { Backspace, Return, Escape, Tab, F1, F9 };

struct InputEvent {
  enum class Type : uint8_t { MouseMove, MouseDown, MouseUp, TouchDown, TouchMove, TouchUp, TouchCancel, Text, KeyDown };
  Type type = Type::MouseMove;
  int id = 0;                // mouse button (0 primary, 1 secondary, 2 middle) or finger id
  glm::vec2 position{0.f};   // pixels, origin bottom-left; unused by Text and KeyDown
  Key key = Key::Backspace;  // KeyDown only
  std::string text;          // Text only, UTF-8

  static InputEvent MouseMove(glm::vec2 p) { return {Type::MouseMove, 0, p, {}, {}}; }
  static InputEvent MouseDown(int button, glm::vec2 p) { return {Type::MouseDown, button, p, {}, {}}; }
  static InputEvent MouseUp(int button, glm::vec2 p) { return {Type::MouseUp, button, p, {}, {}}; }
  static InputEvent TouchDown(int finger, glm::vec2 p) { return {Type::TouchDown, finger, p, {}, {}}; }
  static InputEvent TouchMove(int finger, glm::vec2 p) { return {Type::TouchMove, finger, p, {}, {}}; }
  static InputEvent TouchUp(int finger, glm::vec2 p) { return {Type::TouchUp, finger, p, {}, {}}; }
  static InputEvent TouchCancel(int finger) { return {Type::TouchCancel, finger, {}, {}, {}}; }
  static InputEvent TextEntered(std::string utf8) { return {Type::Text, 0, {}, {}, std::move(utf8)}; }
  static InputEvent KeyPressed(Key k) { return {Type::KeyDown, 0, {}, k, {}}; }
};

// The one way input reaches a runtime: the desktop back end, the scripted source of tests and of
// the player bot. Sources are owned by the runtime's Input and pumped once per frame.
class InputSource {
 public:
  virtual ~InputSource() = default;
  // Appends what happened since the previous call, oldest first. Called at the input hook, the
  // first step of a frame, on the main thread.
  virtual void Pump(std::vector<InputEvent>& out) = 0;
};

}  // namespace cg
