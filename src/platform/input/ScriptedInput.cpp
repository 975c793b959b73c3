/*
 * Plays a scripted finger or mouse: the public calls append steps to a queue, and each Pump works
 * on the front step and emits at most one event. The pointer state is kept twice. Queue maintains
 * the state expected at the end of the queue, which the misuse checks read, while Pump maintains
 * the state played so far. Taps, drags and control taps are built from the basic steps, so every
 * step enters through Queue.
 */
#include "platform/input/ScriptedInput.h"

#include "platform/core/Log.h"

#include <cmath>

namespace cg {

void ScriptedInput::Queue(Step s) {
  switch (s.kind) {
    case Kind::Press:
      _queuedPressed = true;
      _queuedPosition = s.point;
      break;
    case Kind::Move:
      _queuedPosition = s.point;
      break;
    case Kind::Release:
      _queuedPressed = false;
      break;
    default:
      break;
  }
  _steps.push_back(std::move(s));
}

void ScriptedInput::Press(glm::vec2 point) {
  if (_queuedPressed) {
    Log::Warning("ScriptedInput: Press while already pressed; queue a Release first");
    return;
  }
  Queue(Step(Kind::Press, point));
}

void ScriptedInput::MoveTo(glm::vec2 point) { Queue(Step(Kind::Move, point)); }

void ScriptedInput::Release() {
  if (!_queuedPressed) {
    Log::Warning("ScriptedInput: Release while not pressed; queue a Press first");
    return;
  }
  // The position stored here only completes the step; Pump reports the release at the last played
  // position.
  Queue(Step(Kind::Release, _queuedPosition));
}

void ScriptedInput::Tap(glm::vec2 point) {
  if (_queuedPressed) {
    Log::Warning("ScriptedInput: Tap while pressed; queue a Release first");
    return;
  }
  Press(point);
  Release();
}

// Walks the polyline by arc length. For the path (0,0), (10,0), (10,10) and 4 frames the total is
// 20, so the moves go to (5,0), (10,0), (10,5) and (10,10).
void ScriptedInput::Drag(const std::vector<glm::vec2>& path, int frames) {
  if (path.empty()) {
    Log::Warning("ScriptedInput: Drag with an empty path does nothing; give at least one point");
    return;
  }
  if (frames < 1) frames = 1;
  if (!_queuedPressed) Press(path.front());
  std::vector<float> cumulative(path.size(), 0.f);
  for (size_t i = 1; i < path.size(); ++i) cumulative[i] = cumulative[i - 1] + glm::length(path[i] - path[i - 1]);
  const float total = cumulative.back();
  size_t seg = 1;
  for (int f = 1; f <= frames; ++f) {
    // The last frame takes the end point itself, free of rounding. A path of zero length, a single
    // point included, repeats that point for every frame.
    glm::vec2 p = path.back();
    if (total > 0.f && f < frames) {
      const float d = total * static_cast<float>(f) / static_cast<float>(frames);
      while (seg + 1 < path.size() && cumulative[seg] < d) ++seg;
      const float len = cumulative[seg] - cumulative[seg - 1];
      const float t = len > 0.f ? (d - cumulative[seg - 1]) / len : 1.f;
      p = path[seg - 1] + (path[seg] - path[seg - 1]) * t;
    }
    Queue(Step(Kind::Move, p));
  }
}

void ScriptedInput::Wait(int frames) {
  // One step carries the whole count, so PendingSteps counts a wait as one however long it is.
  if (frames > 0) Queue(Step(Kind::Wait, glm::vec2(0.f), frames));
}

void ScriptedInput::Type(std::string utf8) {
  Step s(Kind::Text);
  s.text = std::move(utf8);
  Queue(std::move(s));
}

void ScriptedInput::PressKey(Key key) {
  Step s(Kind::Key);
  s.key = key;
  Queue(std::move(s));
}

bool ScriptedInput::TapControl(std::string_view name) {
  if (!_locator) {
    Log::Warning("ScriptedInput: TapControl needs a control locator; call UiSystem::ConnectScriptedInput");
    return false;
  }
  if (_queuedPressed) {
    Log::Warning("ScriptedInput: TapControl while pressed; queue a Release first");
    return false;
  }
  // The point is fixed at queueing time. Steps already pending play first, and a control that
  // moves meanwhile is not followed.
  const std::optional<glm::vec2> p = _locator(name);
  if (!p) return false;
  Tap(*p);
  return true;
}

void ScriptedInput::Clear() {
  _steps.clear();
  // The dropped steps will not play, so the end of the queue is again the played state. If the
  // pointer is down at this moment, a Release is still needed to lift it.
  _queuedPressed = _pressed;
  _queuedPosition = _position;
}

void ScriptedInput::Pump(std::vector<InputEvent>& out) {
  if (_steps.empty()) return;
  Step& s = _steps.front();
  const bool mouse = _device == Device::Mouse;
  switch (s.kind) {
    case Kind::Press:
      _position = s.point;
      _pressed = true;
      out.push_back(mouse ? InputEvent::MouseDown(0, s.point) : InputEvent::TouchDown(0, s.point));
      break;
    case Kind::Move:
      _position = s.point;
      if (mouse)
        out.push_back(InputEvent::MouseMove(s.point));
      else if (_pressed)
        out.push_back(InputEvent::TouchMove(0, s.point));  // a lifted finger has no position to move
      break;
    case Kind::Release:
      _pressed = false;
      out.push_back(mouse ? InputEvent::MouseUp(0, _position) : InputEvent::TouchUp(0, _position));
      break;
    case Kind::Wait:
      // Counts down in place and keeps the step at the front: Wait(3) returns here twice and is
      // removed on the third call.
      if (--s.frames > 0) return;
      break;
    case Kind::Text:
      out.push_back(InputEvent::TextEntered(s.text));
      break;
    case Kind::Key:
      out.push_back(InputEvent::KeyPressed(s.key));
      break;
  }
  _steps.pop_front();
}

}  // namespace cg
