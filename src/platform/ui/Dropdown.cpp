/*
 * Shows the chosen option in a caption and builds a temporary list to pick another. Show creates a
 * full-canvas blocker and the list as children of the topmost canvas, and keeps handles to both. A
 * click on an item or on the blocker leads to Hide, which removes them; an item then also sets the
 * value. Value changes run through Clamped and RefreshShownValue, and only SetValue notifies
 * listeners.
 */
#include "platform/ui/Dropdown.h"

#include "platform/core/Log.h"
#include "platform/scene/Node.h"
#include "platform/scene/Runtime.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/UiRect.h"

#include <algorithm>

namespace cg {

namespace {

// Closes its drop-down when the pointer clicks anywhere outside the open list.
class DropdownBlocker final : public Component, public PointerReceiver {
 public:
  DropdownBlocker(Node& node, Dropdown* owner) : Component(node), _owner(owner) {}
  void OnPointerClick(const PointerEvent&) override {
    if (Dropdown* d = _owner.Get()) d->Hide();
  }

 private:
  Handle<Dropdown> _owner;
};

// Keeps walking after a match, so the outermost enabled canvas wins.
Canvas* RootCanvasOf(const Node& node) {
  Canvas* found = nullptr;
  for (const Node* n = &node; n; n = n->Parent()) {
    if (auto* c = n->GetComponent<Canvas>(); c && c->Enabled()) found = c;
  }
  return found;
}

}  // namespace

int Dropdown::Clamped(int value) const {
  if (options.empty()) return 0;
  return std::clamp(value, 0, static_cast<int>(options.size()) - 1);
}

void Dropdown::SetValueWithoutNotify(int value) {
  _value = Clamped(value);
  RefreshShownValue();
}

void Dropdown::SetValue(int value) {
  value = Clamped(value);
  if (value == _value) {
    RefreshShownValue();
    return;
  }
  // The value and caption are updated before listeners run, so they see the new state.
  SetValueWithoutNotify(value);
  onValueChanged.Invoke(*this, value);
}

void Dropdown::ClearOptions() {
  options.clear();
  _value = 0;
  RefreshShownValue();
}

void Dropdown::AddOptions(const std::vector<std::string>& texts) {
  for (const std::string& t : texts) options.push_back({t, nullptr});
  RefreshShownValue();
}

void Dropdown::RefreshShownValue() {
  // Clamped again because the options may have shrunk since _value was stored.
  const Option* o = options.empty() ? nullptr : &options[static_cast<size_t>(Clamped(_value))];
  if (Text* t = captionText.Get()) t->text = o ? o->text : std::string();
  if (Image* i = captionImage.Get()) {
    i->sprite = o ? o->image : nullptr;
    i->SetEnabled(i->sprite != nullptr);
  }
}

void Dropdown::Show() {
  if (IsExpanded() || !IsInteractable()) return;
  Canvas* canvas = RootCanvasOf(GetNode());
  UiRect* own = GetNode().GetComponent<UiRect>();
  if (!canvas || !own) {
    Log::Warningf("Dropdown '{}' is not under a canvas; put it in an interface tree to open it", GetNode().Name());
    return;
  }
  Runtime& rt = GetRuntime();
  Node& root = canvas->GetNode();
  const float scale = canvas->ScaleFactor();
  const Handle<Dropdown> self(this);

  // The blocker is made before the list because later siblings cover earlier ones; otherwise it
  // would take the items' clicks.
  UiRect& blocker = CreateUiNode(rt, "Blocker", &root);
  blocker.Stretch();
  blocker.GetNode().AddComponent<Image>()->color = Color::Clear();
  blocker.GetNode().AddComponent<DropdownBlocker>(this);
  _blocker = &blocker.GetNode();

  const auto corners = own->WorldCorners();  // bottom-left, top-left, top-right, bottom-right
  // World corners are screen pixels while sizes are canvas units: 300 pixels at scale 0.5 make a
  // width of 600.
  const float width = (corners[3].x - corners[0].x) / scale;
  const float height = itemHeight * static_cast<float>(options.size());
  UiRect& list = CreateUiNode(rt, "Dropdown List", &root);
  // Opens downwards if the list stays on screen: five items of 60 units at scale 0.5 need 150
  // pixels, so a bottom edge at 200 has room. The pivot is the list corner that touches the
  // control: top-left when below, bottom-left when above.
  const bool below = corners[0].y - height * scale >= 0.f;
  list.SetGeometry({0.5f, 0.5f}, {0.5f, 0.5f}, below ? glm::vec2(0.f, 1.f) : glm::vec2(0.f, 0.f), {width, height},
                   {0.f, 0.f});
  const glm::vec2 at = below ? corners[0] : corners[1];
  list.GetNode().SetPosition({at.x, at.y, 0.f});
  list.GetNode().AddComponent<Image>()->color = listColor;
  _list = &list.GetNode();

  const float fontSize = itemFontSize > 0.f ? itemFontSize : (captionText ? captionText->fontSize : 32.f);
  for (size_t i = 0; i < options.size(); ++i) {
    UiRect& item = CreateUiNode(rt, "Item " + std::to_string(i) + ": " + options[i].text, &list.GetNode());
    // The anchors span the list's width, so the zero width adds nothing; item 2 starts two item
    // heights below the top.
    item.SetGeometry({0.f, 1.f}, {1.f, 1.f}, {0.5f, 1.f}, {0.f, itemHeight},
                     {0.f, -itemHeight * static_cast<float>(i)});
    item.GetNode().AddComponent<Image>()->color = static_cast<int>(i) == _value ? selectedItemColor : itemColor;
    auto* button = item.GetNode().AddComponent<Button>();
    const int index = static_cast<int>(i);
    // Captures a handle, so a click after the drop-down is gone does nothing. Hiding comes first,
    // so value listeners run with the list already closed.
    button->AddListener([self, index] {
      if (Dropdown* d = self.Get()) {
        d->Hide();
        d->SetValue(index);
      }
    });
    UiRect& label = CreateUiNode(rt, "Label", &item.GetNode());
    // On stretched anchors, -20 makes the label 20 units narrower than the item, 10 on each side.
    label.SetGeometry({0.f, 0.f}, {1.f, 1.f}, {0.5f, 0.5f}, {-20.f, 0.f}, {0.f, 0.f});
    auto* text = label.GetNode().AddComponent<Text>();
    text->text = options[i].text;
    text->fontSize = fontSize;
    text->color = itemTextColor;
    text->alignment = UiAlign::MiddleLeft;
    text->wrap = false;
    // Leaves the item's image, not the label, as the pointer's target.
    text->raycastTarget = false;
  }
}

void Dropdown::Hide() {
  Runtime& rt = GetRuntime();
  // The list may be closed from one of its own items' listeners: it leaves the screen now and is
  // destroyed at the end of the frame.
  for (Handle<Node>* h : {&_list, &_blocker}) {
    // Nodes already being destroyed are left alone, but the handles are cleared either way, so
    // calling Hide again is harmless.
    if (Node* n = h->Get(); n && !n->IsDestroying()) {
      n->SetActive(false);
      rt.Destroy(n);
    }
    h->Reset();
  }
}

void Dropdown::OnEnable() { RefreshShownValue(); }

void Dropdown::OnDisable() {
  // The list and blocker hang under the root canvas, not this node, so disabling the drop-down
  // would otherwise leave them on screen.
  Hide();
  Selectable::OnDisable();
}

void Dropdown::OnPointerClick(const PointerEvent&) {
  if (IsExpanded()) Hide();
  else Show();
}

}  // namespace cg
