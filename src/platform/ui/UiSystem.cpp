/*
 * Turns the enabled canvases into one list of graphics in draw order, and pointer input into calls
 * on receivers. Refresh settles rects and layouts first, then Collect flattens the active root
 * canvases. BuildDrawList runs through that list forwards and TopmostAt backwards, so what is
 * drawn last is hit first. OnInput keeps one state per pointer between frames, which the hover and
 * press queries read. LocateControl and VisibleControls put the same hit test at a control's
 * centre to learn whether a press would reach it.
 */
#include "platform/ui/UiSystem.h"

#include "platform/input/Input.h"
#include "platform/input/ScriptedInput.h"
#include "platform/scene/Node.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/PointerReceiver.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/Text.h"
#include "platform/ui/TextInput.h"
#include "platform/ui/UiLayout.h"
#include "platform/ui/UiRect.h"

#include <algorithm>

namespace cg {

UiSystem& UiSystem::Of(Runtime& runtime) {
  if (auto* s = runtime.FindSystem<UiSystem>()) return *s;
  return *static_cast<UiSystem*>(runtime.AddSystem(std::make_unique<UiSystem>(runtime)));
}

// ---- canvases ---------------------------------------------------------------------------------

void UiSystem::AddCanvas(Canvas* canvas) {
  // A canvas added twice keeps a single entry; a second one would be collected and drawn again.
  if (std::find(_canvases.begin(), _canvases.end(), canvas) == _canvases.end()) _canvases.push_back(canvas);
}

void UiSystem::RemoveCanvas(Canvas* canvas) { std::erase(_canvases, canvas); }

void UiSystem::RootCanvases(std::vector<Canvas*>& out) const {
  out.clear();
  for (Canvas* c : _canvases)
    if (c->IsRootCanvas()) out.push_back(c);
  // std::sort is not stable, so the serial fixes the order of equal sortOrders: serials 5 and 3 at
  // order 0 come out as 3, 5, and 5 is on top.
  std::sort(out.begin(), out.end(), [](const Canvas* a, const Canvas* b) {
    if (a->sortOrder != b->sortOrder) return a->sortOrder < b->sortOrder;
    return a->EnableSerial() < b->EnableSerial();
  });
}

namespace {

// Top down, handing each rect's size to the rects below, so that a refresh costs one visit per
// node instead of a climb to the canvas for every rect. Below a node where nothing changed since
// the last walk, and that hands down the same size as then, every rect would settle to where it
// already is, so the walk does not go there.
void SettleTree(Node& n, const UiRect* parent, glm::vec2 parentSize) {
  const UiRect* r = n.GetComponent<UiRect>();
  glm::vec2 size(0.f);
  if (r) size = r->SettleUnder(parent, parentSize);
  // A node without a rect hands its children no parent rect and a zero size, so only its change
  // flag decides here. With a rect, a new size alone is enough to go on, even when the flag is
  // clear.
  if (!n.SettleChanged() && (!r || r->HandedSize() == size)) return;
  for (Node* c : n.Children()) SettleTree(*c, r, size);
  if (r) r->SetHandedSize(size);
  n.ClearSettleChanged();
}

}  // namespace

void UiSystem::Refresh() {
  // Fitting, settling and layout run no game code, so the canvas list cannot change under the walk.
  for (Canvas* c : _canvases) c->Fit(_screen);
  // Kept between refreshes (nothing here runs game code, so no refresh nests in another): a frame
  // of the interface allocates nothing once the lists have grown.
  static thread_local std::vector<Canvas*> roots;
  RootCanvases(roots);
  for (Canvas* c : roots) {
    Node& n = c->GetNode();
    // A root canvas placed directly under a node with a rect settles against that rect; otherwise
    // it starts from no parent and a zero size.
    const UiRect* above = n.Parent() ? n.Parent()->GetComponent<UiRect>() : nullptr;
    SettleTree(n, above, above ? above->Size() : glm::vec2(0.f));
    UiLayout::RebuildImmediate(c->GetNode());
  }
}

// ---- draw order -------------------------------------------------------------------------------

void UiSystem::CollectNode(Node& node, const GroupState& above, std::vector<DrawEntry>& out,
                           std::vector<Selectable*>* selectables) {
  // A node's own graphics go in before its children's, so children draw over their parent and are
  // hit before it. Alpha and blocking come down through the group state. An inactive child drops
  // out with its whole subtree, while a disabled component drops out alone.
  const GroupState state = GroupState::Below(above, node);
  for (Component* c : node.Components()) {
    if (!c->IsActiveAndEnabled()) continue;
    if (auto* g = CastComponent<Graphic>(c)) {
      out.push_back({g, state.alpha, state.blocksRaycasts && g->raycastTarget});
    } else if (selectables) {
      if (auto* s = CastComponent<Selectable>(c)) selectables->push_back(s);
    }
  }
  for (Node* child : node.Children()) {
    if (child->ActiveInHierarchy()) CollectNode(*child, state, out, selectables);
  }
}

void UiSystem::Collect(std::vector<DrawEntry>& out, std::vector<Selectable*>* selectables) const {
  out.clear();
  static thread_local std::vector<Canvas*> roots;  // as in Refresh: collecting runs no game code
  RootCanvases(roots);
  for (Canvas* c : roots) {
    Node& n = c->GetNode();
    if (!n.ActiveInHierarchy()) continue;
    // Groups above a root canvas still count (a window's group around its own canvas).
    GroupState above = n.Parent() ? InheritedGroupState(*n.Parent()) : GroupState{};
    CollectNode(n, above, out, selectables);
  }
}

void UiSystem::BuildDrawList(UiDrawList& out) {
  Refresh();
  out.Clear();
  std::vector<DrawEntry> entries;
  std::vector<Selectable*> selectables;
  Collect(entries, &selectables);
  // Every tint is set before the first graphic is drawn, so the order of the list does not decide
  // which graphics show this frame's tint.
  for (const Selectable* s : selectables) s->ApplyTint();
  for (const DrawEntry& e : entries) {
    if (e.alpha <= 0.f || e.graphic->DrawColor().a <= 0.f) continue;  // invisible, though it may block
    e.graphic->Draw(out, e.alpha);
  }
}

// ---- hit testing ------------------------------------------------------------------------------

Graphic* UiSystem::TopmostAt(const std::vector<DrawEntry>& entries, glm::vec2 point) {
  // The test comes before the decrement, so three entries are visited as 2, 1, 0 and an empty list
  // not at all, without the unsigned index wrapping inside the loop.
  for (size_t i = entries.size(); i-- > 0;) {
    const DrawEntry& e = entries[i];
    if (!e.raycastable) continue;
    const UiRect* r = e.graphic->Rect();
    if (r && r->ContainsScreenPoint(point)) return e.graphic;
  }
  return nullptr;
}

// Climbs from the graphic's node, so a label inside a button reaches the button. The nearest node
// with an enabled receiver wins, and on one node the first in component order. Whether a
// Selectable is interactable is not asked here; ReactingReceiverOn does that.
Component* UiSystem::ReceiverOf(const Graphic& graphic) {
  for (Node* n = &graphic.GetNode(); n; n = n->Parent()) {
    for (Component* c : n->Components()) {
      if (c->IsActiveAndEnabled() && CastComponent<PointerReceiver>(c)) return c;
    }
  }
  return nullptr;
}

// Does not refresh: rects are tested as the last Refresh left them. It overwrites _entries, which
// VisibleControls uses too.
Graphic* UiSystem::HitTest(glm::vec2 point) {
  Collect(_entries, nullptr);
  return TopmostAt(_entries, point);
}

Component* UiSystem::ReceiverAt(glm::vec2 point) {
  const Graphic* g = HitTest(point);
  return g ? ReceiverOf(*g) : nullptr;
}

// The result points into _pointers, so it holds only until a pointer is added or erased.
UiSystem::PointerState* UiSystem::FindPointer(int id) {
  for (PointerState& p : _pointers)
    if (p.id == id) return &p;
  return nullptr;
}

const UiSystem::PointerState* UiSystem::FindPointer(int id) const {
  for (const PointerState& p : _pointers)
    if (p.id == id) return &p;
  return nullptr;
}

bool UiSystem::IsPointerOverControl(int pointerId) const {
  const PointerState* p = FindPointer(pointerId);
  return p && p->over;
}

bool UiSystem::IsPointerOverControl() const {
  const Input* in = _runtime.FindSystem<Input>();
  if (!in) return false;
  if (in->MousePresent() && IsPointerOverControl(-1)) return true;
  return in->TouchCount() > 0 && IsPointerOverControl(in->GetTouch(0).fingerId);
}

bool UiSystem::IsHovered(const Component* receiver) const {
  for (const PointerState& p : _pointers)
    if (p.hover.Get() == receiver) return true;
  return false;
}

// Both must hold for the same pointer: one finger pressing the control while another hovers over
// it does not count. The press outlasts a drag off the control, so this turns true again when the
// pointer comes back.
bool UiSystem::IsPressedOver(const Component* receiver) const {
  for (const PointerState& p : _pointers)
    if (p.press.Get() == receiver && p.hover.Get() == receiver) return true;
  return false;
}

// ---- focus ------------------------------------------------------------------------------------

TextInput* UiSystem::FocusedInput() const { return _focused.Get(); }

void UiSystem::SetFocus(TextInput* input) {
  TextInput* current = _focused.Get();
  if (current == input) return;
  // The new focus is stored before the old field ends its edit, so a ClearFocus for the old field
  // during EndEdit no longer matches and leaves the new focus alone. Passing null just ends the
  // current edit.
  _focused = input;
  if (current) current->EndEdit();
}

void UiSystem::ClearFocus(TextInput* input) {
  if (_focused.Get() == input) _focused.Reset();
}

// ---- the event system -------------------------------------------------------------------------

void UiSystem::OnInput(Runtime& runtime) {
  // Input is polled and the rects refreshed before any hit test, so this frame's positions meet
  // this frame's layout.
  Input& in = Input::Of(runtime);
  in.Poll(runtime);
  Refresh();

  using Sample = PointerSample;
  std::vector<Sample>& samples = _samples;
  samples.clear();
  if (in.MousePresent()) {
    samples.push_back({-1, in.MousePosition(), in.GetMouseButtonDown(0), in.GetMouseButtonUp(0), {}, false});
  }
  for (const Touch& t : in.Touches()) {
    const bool ended = t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled;
    samples.push_back({t.fingerId, t.position, t.phase == TouchPhase::Began, ended, {}, false});
  }

  // Every pointer is hit-tested against the same picture before any receiver runs, since a
  // receiver may change the picture.
  {
    // Reused from frame to frame: hit testing runs no game code, and the receivers run below.
    static thread_local std::vector<DrawEntry> entries;
    Collect(entries, nullptr);
    for (Sample& s : samples) {
      const Graphic* g = TopmostAt(entries, s.position);
      // A graphic with no receiver above it still counts as over, so a plain panel can keep the
      // pointer from what lies behind it.
      s.over = g != nullptr;
      s.receiver = g ? ReceiverOf(*g) : nullptr;
    }
  }

  // The flags are cleared, then set again for each pointer sampled this frame; whatever stays
  // unseen is removed at the end. The loop also gives each sample a state, which the lookups below
  // rely on.
  for (PointerState& p : _pointers) p.seen = false;
  for (const Sample& s : samples) {
    if (!FindPointer(s.id)) {
      _pointers.emplace_back();
      _pointers.back().id = s.id;
    }
    PointerState& p = *FindPointer(s.id);
    p.seen = true;
    p.over = s.over;
  }

  // Handles are resolved anew before each call, because a receiver called earlier may have removed
  // the component.
  const auto receiver = [](const Handle<Component>& h) -> PointerReceiver* {
    Component* c = h.Get();
    return c ? CastComponent<PointerReceiver>(c) : nullptr;
  };

  for (const Sample& s : samples) {
    // No reference into the pointer list is held across a receiver's call.
    PointerEvent ev{s.id, s.position, FindPointer(s.id)->pressPosition};
    if (FindPointer(s.id)->hover != s.receiver) {
      const Handle<Component> old = FindPointer(s.id)->hover;
      // Stored before the calls, so IsHovered already gives the new answer inside OnPointerExit
      // and OnPointerEnter.
      FindPointer(s.id)->hover = s.receiver;
      if (PointerReceiver* r = receiver(old)) r->OnPointerExit(ev);
      if (PointerReceiver* r = receiver(s.receiver)) r->OnPointerEnter(ev);
    }
    // Down is handled before up, so a tap that begins and ends within one frame sets its press
    // here and still gets down, up and click in turn.
    if (s.down) {
      FindPointer(s.id)->pressPosition = s.position;
      FindPointer(s.id)->press = s.receiver;
      ev.pressPosition = s.position;
      // A press anywhere but on the focused field ends its edit.
      if (TextInput* f = _focused.Get(); f && s.receiver.Get() != f) f->EndEdit();
      if (PointerReceiver* r = receiver(s.receiver)) r->OnPointerDown(ev);
    }
    if (s.up) {
      const Handle<Component> pressed = FindPointer(s.id)->press;
      // Cleared before the calls, so IsPressedOver no longer counts this pointer during
      // OnPointerUp and OnPointerClick.
      FindPointer(s.id)->press.Reset();
      if (PointerReceiver* r = receiver(pressed)) {
        r->OnPointerUp(ev);
        // Pressed on A and released on B, A gets the up, nobody gets a click. The handle is
        // resolved again because OnPointerUp may have removed the receiver.
        if (pressed == s.receiver && receiver(pressed)) receiver(pressed)->OnPointerClick(ev);
      }
    }
  }

  // Pointers that are gone (a finger lifted last frame) leave what they were over.
  for (size_t i = 0; i < _pointers.size();) {
    if (_pointers[i].seen) {
      ++i;
      continue;
    }
    // Copied and erased before the call, since the receiver may touch the list. The index stays
    // put: with the first of two pointers gone, the second slides to 0 and is checked next. No
    // sample exists any more, so the exit carries a zero position.
    const PointerState gone = _pointers[i];
    _pointers.erase(_pointers.begin() + static_cast<ptrdiff_t>(i));
    if (PointerReceiver* r = receiver(gone.hover)) r->OnPointerExit({gone.id, glm::vec2(0.f), gone.pressPosition});
  }

  // Focus is read again after the receivers have run, so a field focused by this frame's press
  // gets this frame's typing.
  if (TextInput* f = _focused.Get(); f && (!in.TextThisFrame().empty() || !in.KeysThisFrame().empty())) {
    f->ProcessTyping(in.TextThisFrame(), in.KeysThisFrame());
  }
}

// ---- finding controls -------------------------------------------------------------------------

namespace {

// Looks at this node alone, without climbing, and passes over a Selectable that is not
// interactable. A receiver that is not a Selectable always qualifies.
Component* ReactingReceiverOn(const Node& n) {
  for (Component* c : n.Components()) {
    if (!c->IsActiveAndEnabled() || !CastComponent<PointerReceiver>(c)) continue;
    if (auto* s = CastComponent<Selectable>(c); s && !s->IsInteractable()) continue;
    return c;
  }
  return nullptr;
}

// Leaves out the node it starts from, so LocateControl checks the canvas node itself. The search
// goes on below a match, as nested nodes may share the name.
void FindNamed(Node& n, std::string_view name, std::vector<Node*>& out) {
  for (Node* c : n.Children()) {
    if (!c->ActiveInHierarchy()) continue;
    if (c->Name() == name) out.push_back(c);
    FindNamed(*c, name, out);
  }
}

}  // namespace

std::optional<glm::vec2> UiSystem::LocateControl(std::string_view name) {
  Refresh();
  std::vector<Canvas*> roots;
  RootCanvases(roots);
  std::vector<Node*> named;
  for (Canvas* c : roots) {
    if (!c->GetNode().ActiveInHierarchy()) continue;
    if (c->GetNode().Name() == name) named.push_back(&c->GetNode());
    FindNamed(c->GetNode(), name, named);
  }
  if (named.empty()) return std::nullopt;
  std::vector<DrawEntry> entries;
  Collect(entries, nullptr);
  for (Node* n : named) {
    Component* want = ReactingReceiverOn(*n);
    const UiRect* r = n->GetComponent<UiRect>();
    if (!want || !r) continue;
    const auto corners = r->WorldCorners();
    // Opposite corners at (100, 50) and (300, 150) give a centre of (200, 100).
    const glm::vec2 centre = (corners[0] + corners[2]) * 0.5f;
    const Graphic* g = TopmostAt(entries, centre);
    // The hit may be a child's graphic, so receivers are compared, not graphics. A node that fails
    // gives way to the next of the same name.
    if (g && ReceiverOf(*g) == want) return centre;
  }
  return std::nullopt;
}

namespace {

void AppendLabels(const Node& n, std::string& out) {
  if (!n.ActiveInHierarchy()) return;
  if (const Text* t = n.GetComponent<Text>(); t && t->IsActiveAndEnabled() && !t->text.empty()) {
    // The space goes in front of each text but the first, so "Play" and "x2" give "Play x2"; empty
    // texts are skipped and leave no double space.
    if (!out.empty()) out += ' ';
    out += t->text;
  }
  for (const Node* c : n.Children()) AppendLabels(*c, out);
}

void CollectReceivers(Node& n, std::vector<std::pair<Node*, Component*>>& out) {
  if (!n.ActiveInHierarchy()) return;
  if (Component* r = ReactingReceiverOn(n)) out.emplace_back(&n, r);
  for (Node* c : n.Children()) CollectReceivers(*c, out);
}

}  // namespace

void UiSystem::VisibleControls(std::vector<VisibleControl>& out) {
  out.clear();
  Refresh();
  std::vector<Canvas*>& roots = _roots;
  RootCanvases(roots);
  std::vector<std::pair<Node*, Component*>>& receivers = _receivers;
  receivers.clear();
  for (Canvas* c : roots) CollectReceivers(c->GetNode(), receivers);
  if (receivers.empty()) return;
  std::vector<DrawEntry>& entries = _entries;
  Collect(entries, nullptr);
  for (const auto& [n, want] : receivers) {
    const UiRect* r = n->GetComponent<UiRect>();
    if (!r) continue;
    const auto corners = r->WorldCorners();
    const glm::vec2 centre = (corners[0] + corners[2]) * 0.5f;
    const Graphic* g = TopmostAt(entries, centre);
    // Only the centre counts: a control covered there is left out even if its edges are free.
    if (!g || ReceiverOf(*g) != want) continue;
    VisibleControl v;
    v.node = n;
    v.centre = centre;
    AppendLabels(*n, v.label);
    out.push_back(std::move(v));
  }
}

void UiSystem::ConnectScriptedInput(ScriptedInput& input) {
  // LocateControl refreshes on each call, so a name resolves to where the control is when the
  // script asks.
  input.SetControlLocator([this](std::string_view name) { return LocateControl(name); });
}

}  // namespace cg
