#pragma once
// Pointer and touch input of a runtime, reduced to per-frame state: mouse buttons and position,
// the touch list with phases, and "the pointer" (the primary mouse button, or else the first
// touch) with its down-this-frame, held and up-this-frame edges. The state changes only at the
// input hook, the first step of a frame, so every fixed step and update of one frame sees the same
// edges.
//
// A press that starts and ends between two frames is not lost: it is seen as down (and held) in
// one frame and up in the next, so that code which polls held state in fixed steps still notices
// a quick tap. Touches that begin and end between two frames are delayed the same way.
#include "platform/input/InputEvent.h"
#include "platform/scene/Runtime.h"

#include <glm/glm.hpp>

#include <array>
#include <memory>
#include <string>
#include <vector>

namespace cg {

enum class TouchPhase : uint8_t { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
  int fingerId = 0;
  glm::vec2 position{0.f};       // pixels, origin bottom-left
  glm::vec2 deltaPosition{0.f};  // moved since the previous frame, pixels
  TouchPhase phase = TouchPhase::Began;
};

class Input final : public RuntimeSystem {
 public:
  static constexpr int kMouseButtons = 3;

  // The runtime's input, added on first use.
  static Input& Of(Runtime& runtime);

  // Sources stay owned by this Input; the reference is valid until RemoveSource or the runtime ends.
  InputSource& AddSource(std::unique_ptr<InputSource> source);
  template <class T, class... A>
  T& AddSource(A&&... args) {
    auto s = std::make_unique<T>(std::forward<A>(args)...);
    T& ref = *s;
    AddSource(std::move(s));
    return ref;
  }
  // Unknown sources are ignored. Not allowed from inside a source's Pump.
  void RemoveSource(InputSource* source);

  // ---- mouse ----------------------------------------------------------------------------------
  // True once any source reported a mouse event: touch-only runs have no mouse pointer at all.
  bool MousePresent() const { return _mousePresent; }
  // Buttons outside 0..2 answer false.
  bool GetMouseButton(int button) const;
  bool GetMouseButtonDown(int button) const;
  bool GetMouseButtonUp(int button) const;
  glm::vec2 MousePosition() const { return _mousePosition; }

  // ---- touches --------------------------------------------------------------------------------
  // In the order the fingers touched down. Ended and cancelled touches stay one frame.
  const std::vector<Touch>& Touches() const { return _touches; }
  size_t TouchCount() const { return _touches.size(); }
  // Asserts i < TouchCount().
  const Touch& GetTouch(size_t i) const;
  const Touch* FindTouch(int fingerId) const;

  // ---- the pointer: primary mouse button, or else the first touch ------------------------------
  bool PointerDown() const;
  bool PointerHeld() const;
  bool PointerUp() const;
  // The mouse position while the mouse drives the pointer (button 0 held or released this frame),
  // else the first touch's position, else where the pointer was last seen (the mouse, or the
  // first finger when it lifted; the origin before any event).
  glm::vec2 PointerPosition() const;

  // ---- text -----------------------------------------------------------------------------------
  // Text typed this frame (UTF-8) and keys pressed this frame, in order.
  const std::string& TextThisFrame() const { return _text; }
  const std::vector<Key>& KeysThisFrame() const { return _keys; }
  bool GetKeyDown(Key key) const;

  // Brings the state up to the current frame: pumps every source once per frame. Further calls in
  // the same frame do nothing, so systems that read input at the input hook call it first and do
  // not depend on the order in which systems were added.
  void Poll(Runtime& runtime);
  void OnInput(Runtime& runtime) override { Poll(runtime); }
  // Applies events at once, outside the sources (tests of the reduction itself).
  void Apply(const std::vector<InputEvent>& events);
  // Starts a new frame of edges without pumping (used by Poll; tests of the reduction).
  void BeginFrame();

 private:
  struct Button {
    bool held = false, down = false, up = false;
    bool releasePending = false;  // released in the frame it was pressed: up next frame
  };
  struct TouchState {
    bool beganThisFrame = false;
    TouchPhase pendingEnd = TouchPhase::Stationary;  // Ended or Canceled when delayed
    bool endPending = false;
  };
  void ApplyOne(const InputEvent& e);
  Touch* FindTouchMutable(int fingerId, size_t* index = nullptr);

  std::vector<std::unique_ptr<InputSource>> _sources;
  std::vector<InputEvent> _events;
  uint64_t _polledFrame = ~uint64_t{0};

  bool _mousePresent = false;
  glm::vec2 _mousePosition{0.f};
  glm::vec2 _lastPointer{0.f};
  std::array<Button, kMouseButtons> _buttons{};
  std::vector<Touch> _touches;
  std::vector<TouchState> _touchStates;  // parallel to _touches
  std::vector<glm::vec2> _touchStart;    // position at the start of the frame, for deltas
  std::string _text;
  std::vector<Key> _keys;
};

}  // namespace cg
