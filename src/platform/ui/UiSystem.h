#pragma once
// The interface of a runtime: the screen, the sprites and fonts, the enabled canvases, and the
// event system that turns pointer input into presses and clicks on controls.
//
// At the input hook (the first step of a frame) the interface refreshes (fits every root canvas to
// the screen and rebuilds every layout), hit-tests each pointer (the mouse when there is one, and
// every touch) and calls the receivers (see PointerReceiver): enter and exit as the pointer moves
// over them, down on a press, up to the receiver that got the press, and click when the press and
// the release hit the same receiver. Hit testing takes the topmost graphic under the point in draw
// order (root canvases by sortOrder, each tree depth first) among those that are raycast targets
// below canvas groups that block the pointer; what lies below it is not reached. Typed text goes to
// the focused text input.
//
// A back end draws the interface from BuildDrawList, which refreshes first.
#include "platform/scene/Runtime.h"
#include "platform/ui/Screen.h"
#include "platform/ui/UiAssets.h"
#include "platform/ui/UiDrawList.h"

#include <glm/glm.hpp>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace cg {

class Canvas;
class Graphic;
class ScriptedInput;
class Selectable;
class TextInput;
struct GroupState;

class UiSystem final : public RuntimeSystem {
 public:
  explicit UiSystem(Runtime& runtime) : _runtime(runtime), _assets(&runtime) {}

  // The runtime's interface, added on first use.
  static UiSystem& Of(Runtime& runtime);

  Screen& GetScreen() { return _screen; }
  const Screen& GetScreen() const { return _screen; }
  UiAssets& Assets() { return _assets; }

  // Fits the root canvases to the screen and rebuilds their layouts.
  void Refresh();
  // Refreshes, sets the controls' tints, and replaces `out` with what to draw this frame.
  void BuildDrawList(UiDrawList& out);

  // The topmost graphic the pointer would hit at a screen point now; null when none.
  Graphic* HitTest(glm::vec2 screenPoint);
  // The receiver (a component that implements PointerReceiver) a press at the point would reach
  // now; null when none.
  Component* ReceiverAt(glm::vec2 screenPoint);

  // Whether the pointer is over an interface graphic (any raycast target, control or not), as
  // hit-tested at this frame's input hook: the mouse, when there is one, or the first touch.
  bool IsPointerOverControl() const;
  // The same for one pointer: -1 the mouse, otherwise a finger id. False for a pointer not seen at
  // this frame's input hook.
  bool IsPointerOverControl(int pointerId) const;

  // The centre (screen pixels) of the first active node of that name below a root canvas that
  // holds a reacting receiver which a press at its centre would reach now (not covered, not
  // disabled). Empty when there is none.
  std::optional<glm::vec2> LocateControl(std::string_view name);
  // Lets the scripted input tap controls by name. The script must not outlive the runtime.
  void ConnectScriptedInput(ScriptedInput& input);

  // A control a finger could press now, as a player sees it: where it is and what it says.
  struct VisibleControl {
    Handle<Node> node;
    std::string label;  // the texts of the active labels on and under the control, joined by spaces
    glm::vec2 centre{0.f};  // screen pixels
  };
  // Every reacting control whose centre a press would reach now (not covered, not disabled), in
  // drawing order; `out` is cleared first.
  void VisibleControls(std::vector<VisibleControl>& out);

  TextInput* FocusedInput() const;
  // Pointer state of a receiver, for the controls' looks.
  bool IsHovered(const Component* receiver) const;
  bool IsPressedOver(const Component* receiver) const;
  size_t CanvasCount() const { return _canvases.size(); }

  void OnInput(Runtime& runtime) override;

 private:
  friend class Canvas;
  friend class TextInput;

  struct DrawEntry {
    Graphic* graphic;
    float alpha;
    bool raycastable;
  };
  struct PointerState {
    int id = -1;
    Handle<Component> hover;
    Handle<Component> press;
    glm::vec2 pressPosition{0.f};
    bool over = false;
    bool seen = false;
  };
  struct PointerSample {
    int id;
    glm::vec2 position;
    bool down, up;
    Handle<Component> receiver;
    bool over;
  };

  void AddCanvas(Canvas* canvas);
  void RemoveCanvas(Canvas* canvas);
  uint64_t NextCanvasSerial() { return ++_canvasSerial; }
  void SetFocus(TextInput* input);
  void ClearFocus(TextInput* input);

  void RootCanvases(std::vector<Canvas*>& out) const;
  void Collect(std::vector<DrawEntry>& out, std::vector<Selectable*>* selectables) const;
  static void CollectNode(Node& node, const GroupState& above, std::vector<DrawEntry>& out,
                          std::vector<Selectable*>* selectables);
  static Graphic* TopmostAt(const std::vector<DrawEntry>& entries, glm::vec2 point);
  static Component* ReceiverOf(const Graphic& graphic);
  PointerState* FindPointer(int id);
  const PointerState* FindPointer(int id) const;

  Runtime& _runtime;
  Screen _screen;
  UiAssets _assets;
  std::vector<Canvas*> _canvases;  // enabled canvases; each removes itself when disabled
  uint64_t _canvasSerial = 0;
  std::vector<PointerState> _pointers;
  Handle<TextInput> _focused;
  // Kept between calls so that a frame's input and the bot's look at the screen allocate nothing.
  std::vector<PointerSample> _samples;
  std::vector<DrawEntry> _entries;
  std::vector<Canvas*> _roots;
  std::vector<std::pair<Node*, Component*>> _receivers;
};

}  // namespace cg
