#pragma once
// An input source that plays a queue of steps, one step per frame: press at a point, move, drag
// along a path over several frames, release, tap, type, wait. Tests and the player bot drive the
// game through it exactly as a finger (or the mouse) would, so everything downstream (pointer
// edges, hit testing, clicks) is the real path.
#include "platform/input/InputEvent.h"

#include <glm/glm.hpp>

#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace cg {

class ScriptedInput final : public InputSource {
 public:
  enum class Device : uint8_t { Touch, Mouse };  // Touch plays finger 0; Mouse plays button 0

  explicit ScriptedInput(Device device = Device::Touch) : _device(device) {}

  // Each call queues steps; each step takes one frame, in the order queued. Positions are screen
  // pixels, origin bottom-left. Pressing while pressed or releasing while released is a misuse:
  // logged, nothing queued.
  void Press(glm::vec2 point);
  void MoveTo(glm::vec2 point);
  void Release();
  // Press (this frame) and release (next frame) at the point.
  void Tap(glm::vec2 point);
  // Moves along the polyline through `path` in `frames` steps evenly spaced by length, the last
  // one on the last point. Presses at the first point first (one more frame) unless the queue
  // already ends pressed. Stays pressed; Release ends the drag. frames < 1 counts as 1.
  void Drag(const std::vector<glm::vec2>& path, int frames);
  void Wait(int frames);
  void Type(std::string utf8);
  void PressKey(Key key);

  // Finds the screen point of an on-screen control by name; the interface canvas installs one
  // (UiSystem::ConnectScriptedInput). Empty optional when no such control is visible now.
  using ControlLocator = std::function<std::optional<glm::vec2>(std::string_view)>;
  void SetControlLocator(ControlLocator locator) { _locator = std::move(locator); }
  // Taps the centre of the named control, located now. False, with nothing queued, when there is
  // no locator or the control is not found.
  bool TapControl(std::string_view name);

  bool Idle() const { return _steps.empty(); }
  size_t PendingSteps() const { return _steps.size(); }
  void Clear();
  // Where the scripted finger is now, and whether it is down (as played so far, not as queued).
  glm::vec2 Position() const { return _position; }
  bool IsPressed() const { return _pressed; }

  void Pump(std::vector<InputEvent>& out) override;

 private:
  enum class Kind : uint8_t { Press, Move, Release, Wait, Text, Key };
  struct Step {
    explicit Step(Kind k, glm::vec2 p = glm::vec2(0.f), int f = 1) : kind(k), point(p), frames(f) {}
    Kind kind;
    glm::vec2 point{0.f};
    int frames = 1;
    std::string text;
    Key key = Key::Backspace;
  };
  void Queue(Step s);

  Device _device;
  std::deque<Step> _steps;
  ControlLocator _locator;
  glm::vec2 _position{0.f};
  bool _pressed = false;
  bool _queuedPressed = false;  // state at the end of the queue
  glm::vec2 _queuedPosition{0.f};
};

}  // namespace cg
