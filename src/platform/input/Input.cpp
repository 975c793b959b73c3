/*
 * Reduces the events of the sources to per-frame button, touch, text and key state. Once per
 * frame, Poll calls BeginFrame to retire the last frame's edges, pumps the sources in the order
 * they were added, and applies their events one by one. Press edges show at once, while a release
 * in the same frame as its press is held back until the next BeginFrame. _touches, _touchStates
 * and _touchStart share one index per finger, so code that adds or removes a touch must keep them
 * aligned.
 */
#include "platform/input/Input.h"

#include "platform/core/Log.h"

#include <algorithm>
#include <cassert>

namespace cg {

Input& Input::Of(Runtime& runtime) {
  if (auto* s = runtime.FindSystem<Input>()) return *s;
  return *static_cast<Input*>(runtime.AddSystem(std::make_unique<Input>()));
}

InputSource& Input::AddSource(std::unique_ptr<InputSource> source) {
  assert(source);
  _sources.push_back(std::move(source));
  return *_sources.back();
}

void Input::RemoveSource(InputSource* source) {
  std::erase_if(_sources, [source](const std::unique_ptr<InputSource>& s) { return s.get() == source; });
}

bool Input::GetMouseButton(int b) const { return b >= 0 && b < kMouseButtons && _buttons[b].held; }
bool Input::GetMouseButtonDown(int b) const { return b >= 0 && b < kMouseButtons && _buttons[b].down; }
bool Input::GetMouseButtonUp(int b) const { return b >= 0 && b < kMouseButtons && _buttons[b].up; }

const Touch& Input::GetTouch(size_t i) const {
  assert(i < _touches.size());
  return _touches[i];
}

// Points into _touches, so the result holds only until the next Apply or BeginFrame.
const Touch* Input::FindTouch(int fingerId) const {
  for (const Touch& t : _touches)
    if (t.fingerId == fingerId) return &t;
  return nullptr;
}

Touch* Input::FindTouchMutable(int fingerId, size_t* index) {
  for (size_t i = 0; i < _touches.size(); ++i) {
    if (_touches[i].fingerId == fingerId) {
      if (index) *index = i;
      return &_touches[i];
    }
  }
  return nullptr;
}

bool Input::PointerDown() const {
  // Only the first entry counts: a second finger going down beside it gives no edge. When the
  // first leaves the list, the next takes its place and can be held without a down edge.
  return GetMouseButtonDown(0) || (!_touches.empty() && _touches[0].phase == TouchPhase::Began);
}

bool Input::PointerHeld() const {
  if (GetMouseButton(0)) return true;
  if (_touches.empty()) return false;
  const TouchPhase p = _touches[0].phase;
  return p != TouchPhase::Ended && p != TouchPhase::Canceled;
}

bool Input::PointerUp() const {
  if (GetMouseButtonUp(0)) return true;
  if (_touches.empty()) return false;
  const TouchPhase p = _touches[0].phase;
  return p == TouchPhase::Ended || p == TouchPhase::Canceled;
}

glm::vec2 Input::PointerPosition() const {
  // up is included so that the release frame still reports where the button was let go, although
  // held is already false.
  if (_buttons[0].held || _buttons[0].up) return _mousePosition;
  if (!_touches.empty()) return _touches[0].position;
  return _lastPointer;
}

bool Input::GetKeyDown(Key key) const { return std::find(_keys.begin(), _keys.end(), key) != _keys.end(); }

void Input::Poll(Runtime& runtime) {
  const uint64_t frame = runtime.GetTime().FrameCount();
  // _polledFrame starts with all bits set, so frame 0 is still polled.
  if (frame == _polledFrame) return;
  _polledFrame = frame;
  BeginFrame();
  _events.clear();
  for (auto& s : _sources) s->Pump(_events);
  Apply(_events);
}

void Input::BeginFrame() {
  for (Button& b : _buttons) {
    b.down = false;
    b.up = false;
    // A click made entirely within frame 5 shows down and held in 5, then up and not held in 6.
    if (b.releasePending) {
      b.releasePending = false;
      b.held = false;
      b.up = true;
    }
  }
  // Touches that ended last frame leave; delayed ends show now.
  for (size_t i = 0; i < _touches.size();) {
    const TouchPhase p = _touches[i].phase;
    if (p == TouchPhase::Ended || p == TouchPhase::Canceled) {
      _touches.erase(_touches.begin() + static_cast<ptrdiff_t>(i));
      _touchStates.erase(_touchStates.begin() + static_cast<ptrdiff_t>(i));
      continue;
    }
    TouchState& st = _touchStates[i];
    st.beganThisFrame = false;
    _touches[i].deltaPosition = glm::vec2(0.f);
    if (st.endPending) {
      st.endPending = false;
      _touches[i].phase = st.pendingEnd;
    } else {
      _touches[i].phase = TouchPhase::Stationary;
    }
    ++i;
  }
  // Must follow the removals above, so that the start positions line up with the surviving
  // touches.
  _touchStart.resize(_touches.size());
  for (size_t i = 0; i < _touches.size(); ++i) _touchStart[i] = _touches[i].position;
  _text.clear();
  _keys.clear();
}

void Input::Apply(const std::vector<InputEvent>& events) {
  for (const InputEvent& e : events) {
    ApplyOne(e);
    using T = InputEvent::Type;
    // Remembered after each event because PointerPosition falls back on it once the button is up
    // and the touch list is empty.
    if (e.type == T::MouseMove || e.type == T::MouseDown || e.type == T::MouseUp) _lastPointer = _mousePosition;
    else if (!_touches.empty() && (e.type == T::TouchDown || e.type == T::TouchMove || e.type == T::TouchUp))
      _lastPointer = _touches[0].position;
  }
}

void Input::ApplyOne(const InputEvent& e) {
  using T = InputEvent::Type;
  switch (e.type) {
    case T::MouseMove:
      _mousePresent = true;
      _mousePosition = e.position;
      break;
    case T::MouseDown:
    case T::MouseUp: {
      _mousePresent = true;
      _mousePosition = e.position;
      if (e.id < 0 || e.id >= kMouseButtons) break;  // extra buttons are not used
      Button& b = _buttons[static_cast<size_t>(e.id)];
      if (e.type == T::MouseDown) {
        if (b.releasePending) {
          b.releasePending = false;  // down, up, down within one frame: still held
        } else if (!b.held) {
          // A repeated down while the button is held skips this, so it makes no second edge.
          b.held = true;
          b.down = true;
        }
      } else if (b.held && !b.releasePending) {
        if (b.down) {
          b.releasePending = true;
        } else {
          b.held = false;
          b.up = true;
        }
      }
      break;
    }
    case T::TouchDown: {
      size_t i = 0;
      if (Touch* t = FindTouchMutable(e.id, &i)) {
        const bool ending = t->phase == TouchPhase::Ended || t->phase == TouchPhase::Canceled ||
                            _touchStates[i].endPending;
        // The same finger again within the frame its last touch ended in: one entry per finger
        // and frame, so this second tap is dropped.
        if (ending) break;
        // A finger reported down twice (a lost up): treat it as a move rather than a second touch.
        Log::Warningf("Input: finger {} went down while already down; the source lost its up event", e.id);
        t->position = e.position;
        break;
      }
      _touches.push_back(Touch{e.id, e.position, glm::vec2(0.f), TouchPhase::Began});
      _touchStates.push_back(TouchState{true, TouchPhase::Stationary, false});
      // The start is the touch point itself, so a move later in the same frame is measured from
      // there.
      _touchStart.push_back(e.position);
      break;
    }
    case T::TouchMove: {
      size_t i = 0;
      Touch* t = FindTouchMutable(e.id, &i);
      if (!t) break;  // a move of a finger we never saw go down
      t->position = e.position;
      // Measured from the start of the frame, not from the previous event: from x = 10, moves to
      // 14 and then 17 give 7, not 3.
      t->deltaPosition = e.position - _touchStart[i];
      // Began is kept even if the finger moves in its first frame, so the down edge is not hidden.
      if (t->phase == TouchPhase::Stationary) t->phase = TouchPhase::Moved;
      break;
    }
    case T::TouchUp:
    case T::TouchCancel: {
      size_t i = 0;
      Touch* t = FindTouchMutable(e.id, &i);
      if (!t) break;
      const TouchPhase end = e.type == T::TouchUp ? TouchPhase::Ended : TouchPhase::Canceled;
      if (e.type == T::TouchUp) {
        t->position = e.position;
        t->deltaPosition = e.position - _touchStart[i];
      }
      // Writing the end phase now would erase Began, and PointerDown would miss a tap made within
      // one frame.
      if (_touchStates[i].beganThisFrame) {
        _touchStates[i].endPending = true;
        _touchStates[i].pendingEnd = end;
      } else {
        t->phase = end;
      }
      break;
    }
    case T::Text:
      _text += e.text;
      break;
    case T::KeyDown:
      _keys.push_back(e.key);
      break;
  }
}

}  // namespace cg
