#include "platform/input/Input.h"
#include "platform/input/ScriptedInput.h"
#include "platform/ui/Ui.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace cg {
namespace {

// A 1000x1000 screen and a canvas at scale 1: canvas units are screen pixels, with the canvas's
// origin at the screen centre (500, 500).
struct EventFixture {
  Runtime rt;
  UiSystem& ui = UiSystem::Of(rt);
  ScriptedInput& script = Input::Of(rt).AddSource<ScriptedInput>();
  Node* canvasNode = nullptr;

  EventFixture() {
    ui.GetScreen().SetSize(1000, 1000);
    ui.ConnectScriptedInput(script);
    canvasNode = MakeCanvas("Canvas", 0);
  }

  Node* MakeCanvas(const std::string& name, int sortOrder) {
    Node* n = rt.CreateNode(name);
    auto* scaler = n->AddComponent<CanvasScaler>();
    scaler->uiScaleMode = CanvasScaler::ScaleMode::ConstantPixelSize;
    n->AddComponent<Canvas>()->sortOrder = sortOrder;
    return n;
  }

  // A box of `size` centred at `centre` (canvas units from the canvas centre) with an image.
  Node* Box(const std::string& name, Node* parent, glm::vec2 centre, glm::vec2 size) {
    UiRect& r = CreateUiNode(rt, name, parent);
    r.SetGeometry({0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, size, centre);
    r.GetNode().AddComponent<Image>();
    return &r.GetNode();
  }

  Button* MakeButton(const std::string& name, Node* parent, glm::vec2 centre, std::vector<std::string>& log) {
    Node* n = Box(name, parent, centre, {100, 100});
    auto* b = n->AddComponent<Button>();
    b->AddListener([&log, name] { log.push_back(name); });
    return b;
  }

  void Frames(int n) { rt.RunFrames(n); }
};

// Later siblings are drawn over earlier ones, and canvases by sort order whatever the order they
// were made in.
TEST(UiEvent, HitTestTakesTheTopmostInDrawOrder) {
  EventFixture f;
  Node* under = f.Box("Under", f.canvasNode, {0, 0}, {200, 200});
  Node* over = f.Box("Over", f.canvasNode, {50, 0}, {200, 200});
  f.ui.Refresh();
  EXPECT_EQ(&f.ui.HitTest({400, 500})->GetNode(), under);  // only Under reaches x = 400
  EXPECT_EQ(&f.ui.HitTest({500, 500})->GetNode(), over);   // both: the later sibling
  over->SetAsFirstSibling();
  EXPECT_EQ(&f.ui.HitTest({500, 500})->GetNode(), under);

  Node* lowCanvas = f.MakeCanvas("Low", -1);  // made last, drawn first
  Node* low = f.Box("LowBox", lowCanvas, {0, 0}, {1000, 1000});
  Node* highCanvas = f.MakeCanvas("High", 5);
  Node* high = f.Box("HighBox", highCanvas, {-300, 0}, {100, 100});
  f.ui.Refresh();
  EXPECT_EQ(&f.ui.HitTest({500, 500})->GetNode(), under);
  EXPECT_EQ(&f.ui.HitTest({200, 500})->GetNode(), high);
  EXPECT_EQ(&f.ui.HitTest({50, 950})->GetNode(), low);
  EXPECT_EQ(f.ui.HitTest({-5, 500}), nullptr);  // off the screen
}

struct GroupCase {
  const char* name;
  bool outerBlocks, innerBlocks, innerIgnoresParents;
  bool reachesButton;  // else the press lands on the backdrop below
};

// A button inside two nested canvas groups over a backdrop: the button is reached only when every
// group up to one that ignores its parents blocks the pointer; otherwise the press passes through
// to the backdrop.
TEST(UiEvent, NestedCanvasGroupsDecideWhatThePointerReaches) {
  const GroupCase cases[] = {
      {"both block", true, true, false, true},
      {"inner passes", true, false, false, false},
      {"outer passes", false, true, false, false},
      {"outer passes, inner ignores it", false, true, true, true},
      {"inner ignores but passes", true, false, true, false},
  };
  for (const GroupCase& c : cases) {
    SCOPED_TRACE(c.name);
    EventFixture f;
    std::vector<std::string> clicks;
    Button* backdrop = f.MakeButton("Backdrop", f.canvasNode, {0, 0}, clicks);
    backdrop->GetNode().GetComponent<UiRect>()->SetSizeDelta({1000, 1000});
    UiRect& outer = CreateUiNode(f.rt, "Outer", f.canvasNode);
    auto* og = outer.GetNode().AddComponent<CanvasGroup>();
    og->blocksRaycasts = c.outerBlocks;
    UiRect& inner = CreateUiNode(f.rt, "Inner", &outer.GetNode());
    auto* ig = inner.GetNode().AddComponent<CanvasGroup>();
    ig->blocksRaycasts = c.innerBlocks;
    ig->ignoreParentGroups = c.innerIgnoresParents;
    f.MakeButton("Button", &inner.GetNode(), {0, 0}, clicks);

    f.script.Tap({500, 500});
    f.Frames(3);
    EXPECT_EQ(clicks, std::vector<std::string>{c.reachesButton ? "Button" : "Backdrop"});
  }
}

// A group that forbids interaction still blocks the pointer: the press reaches the button, which
// does not react, and does not fall through to the backdrop.
TEST(UiEvent, NonInteractableGroupBlocksButDoesNotClick) {
  EventFixture f;
  std::vector<std::string> clicks;
  Button* backdrop = f.MakeButton("Backdrop", f.canvasNode, {0, 0}, clicks);
  backdrop->GetNode().GetComponent<UiRect>()->SetSizeDelta({1000, 1000});
  UiRect& window = CreateUiNode(f.rt, "Window", f.canvasNode);
  window.GetNode().AddComponent<CanvasGroup>()->interactable = false;
  Button* b = f.MakeButton("Button", &window.GetNode(), {0, 0}, clicks);
  EXPECT_FALSE(b->IsInteractable());
  f.script.Tap({500, 500});
  f.Frames(3);
  EXPECT_TRUE(clicks.empty());
  EXPECT_EQ(b->CurrentState(), Selectable::State::Disabled);
}

// A click needs the press and the release on the same control; leaving and coming back before the
// release still counts.
TEST(UiEvent, ClickNeedsPressAndReleaseOnTheSameControl) {
  struct Script {
    const char* name;
    std::vector<glm::vec2> path;  // pressed at the first point, released at the last
    std::vector<std::string> clicks;
  };
  // A is centred at (400, 500), B at (600, 500), both 100x100.
  const Script scripts[] = {
      {"on A", {{400, 500}}, {"A"}},
      {"A to B", {{400, 500}, {600, 500}}, {}},
      {"B to A", {{600, 500}, {400, 500}}, {}},
      {"A, off, back to A", {{400, 500}, {500, 800}, {420, 480}}, {"A"}},
      {"empty space to A", {{500, 900}, {400, 500}}, {}},
  };
  for (const Script& s : scripts) {
    SCOPED_TRACE(s.name);
    EventFixture f;
    std::vector<std::string> clicks;
    f.MakeButton("A", f.canvasNode, {-100, 0}, clicks);
    f.MakeButton("B", f.canvasNode, {100, 0}, clicks);
    f.script.Press(s.path.front());
    for (size_t i = 1; i < s.path.size(); ++i) f.script.MoveTo(s.path[i]);
    f.script.Release();
    f.Frames(static_cast<int>(s.path.size()) + 2);
    EXPECT_EQ(clicks, s.clicks);
  }
}

// The receiver that got the press hears the release wherever it happens, and the pressed look
// lasts only while the pointer is on it.
TEST(UiEvent, PressedControlHearsItsReleaseAndShowsItsState) {
  struct Probe : Component, PointerReceiver {
    using Component::Component;
    void OnPointerDown(const PointerEvent&) override { log.push_back("down"); }
    void OnPointerUp(const PointerEvent& e) override { log.push_back("up@" + std::to_string(int(e.position.x))); }
    void OnPointerClick(const PointerEvent&) override { log.push_back("click"); }
    std::vector<std::string> log;
  };
  EventFixture f;
  Node* box = f.Box("Probe", f.canvasNode, {0, 0}, {100, 100});
  auto* probe = box->AddComponent<Probe>();
  std::vector<std::string> clicks;
  Button* button = f.MakeButton("Button", f.canvasNode, {200, 0}, clicks);
  f.script.Press({500, 500});
  f.script.MoveTo({900, 500});
  f.script.Release();
  f.Frames(3);
  EXPECT_EQ(probe->log, (std::vector<std::string>{"down", "up@900"}));

  f.script.Press({700, 500});
  f.Frames(1);
  EXPECT_EQ(button->CurrentState(), Selectable::State::Pressed);
  f.script.MoveTo({100, 100});
  f.Frames(1);
  EXPECT_EQ(button->CurrentState(), Selectable::State::Normal);
}

TEST(UiEvent, PointerOverControlFollowsTheFirstTouch) {
  EventFixture f;
  std::vector<std::string> clicks;
  f.MakeButton("Fire", f.canvasNode, {0, 0}, clicks);
  Node* label = f.Box("Label", f.canvasNode, {300, 300}, {100, 100});
  label->GetComponent<Image>()->raycastTarget = false;  // decoration: not a control
  Node* panel = f.Box("Panel", f.canvasNode, {-300, -300}, {100, 100});  // no button, still blocks

  EXPECT_FALSE(f.ui.IsPointerOverControl());  // no pointer yet
  f.script.Press({500, 500});
  f.Frames(1);
  EXPECT_TRUE(f.ui.IsPointerOverControl());
  EXPECT_TRUE(f.ui.IsPointerOverControl(0));
  f.script.MoveTo({800, 800});  // over the label
  f.Frames(1);
  EXPECT_FALSE(f.ui.IsPointerOverControl());
  f.script.MoveTo({200, 200});
  f.Frames(1);
  EXPECT_TRUE(f.ui.IsPointerOverControl());
  f.script.Release();
  f.Frames(2);
  EXPECT_FALSE(f.ui.IsPointerOverControl());  // the finger is gone
  panel->SetActive(false);
  EXPECT_EQ(f.ui.HitTest({200, 200}), nullptr);
}

TEST(UiEvent, HoveringMouseIsOverAControlWithoutPressing) {
  EventFixture f;
  std::vector<std::string> clicks;
  Button* b = f.MakeButton("Fire", f.canvasNode, {0, 0}, clicks);
  Input& in = Input::Of(f.rt);
  auto& mouse = in.AddSource<ScriptedInput>(ScriptedInput::Device::Mouse);
  mouse.MoveTo({510, 490});
  f.Frames(1);
  EXPECT_TRUE(f.ui.IsPointerOverControl());
  EXPECT_TRUE(f.ui.IsPointerOverControl(-1));
  EXPECT_EQ(b->CurrentState(), Selectable::State::Highlighted);
  mouse.MoveTo({10, 10});
  f.Frames(1);
  EXPECT_FALSE(f.ui.IsPointerOverControl());
}

// The bot's way in: find a control by name, tap it, and be told when it cannot be tapped.
TEST(UiEvent, TapControlByName) {
  EventFixture f;
  std::vector<std::string> clicks;
  Button* start = f.MakeButton("Start", f.canvasNode, {-200, 100}, clicks);
  EXPECT_TRUE(f.script.TapControl("Start"));
  f.Frames(3);
  EXPECT_EQ(clicks, std::vector<std::string>{"Start"});

  EXPECT_FALSE(f.script.TapControl("Nothing"));
  start->interactable = false;
  EXPECT_FALSE(f.script.TapControl("Start"));
  start->interactable = true;
  Node* cover = f.Box("Cover", f.canvasNode, {0, 0}, {1000, 1000});  // a window over it
  EXPECT_FALSE(f.script.TapControl("Start"));
  cover->SetActive(false);
  EXPECT_TRUE(f.script.TapControl("Start"));
  f.Frames(3);
  EXPECT_EQ(clicks.size(), 2u);
}

TEST(UiEvent, ListenersAreReplacedAndMayDestroyTheirButton) {
  EventFixture f;
  std::vector<std::string> clicks;
  Button* b = f.MakeButton("B", f.canvasNode, {0, 0}, clicks);
  b->RemoveAllListeners();
  EXPECT_EQ(b->ListenerCount(), 0u);
  Runtime& rt = f.rt;
  b->AddListener([&] {
    clicks.push_back("first");
    rt.DestroyImmediate(&b->GetNode());
  });
  b->AddListener([&] { clicks.push_back("second"); });
  f.script.Tap({500, 500});
  f.Frames(3);
  EXPECT_EQ(clicks, std::vector<std::string>{"first"});
}

TEST(UiEvent, TextInputTakesTypedNumbers) {
  EventFixture f;
  Node* field = f.Box("Speed", f.canvasNode, {0, 0}, {300, 80});
  auto* label = f.Box("Text", field, {0, 0}, {300, 80})->AddComponent<Text>();
  auto* input = field->AddComponent<TextInput>();
  input->textComponent = label;
  input->contentType = TextInput::ContentType::DecimalNumber;
  std::vector<std::string> changes, ends;
  input->onValueChanged.AddListener([&](const std::string& s) { changes.push_back(s); });
  input->onEndEdit.AddListener([&](const std::string& s) { ends.push_back(s); });

  f.script.Tap({500, 500});
  f.script.Type("-1.5x.2");  // the letter and the second point are refused
  f.script.PressKey(Key::Backspace);
  f.script.Type("7");
  f.script.PressKey(Key::Return);
  f.Frames(6);
  EXPECT_EQ(input->GetText(), "-1.57");
  EXPECT_EQ(label->text, "-1.57");
  EXPECT_EQ(changes, (std::vector<std::string>{"-1.52", "-1.5", "-1.57"}));
  EXPECT_EQ(ends, std::vector<std::string>{"-1.57"});
  EXPECT_FALSE(input->IsFocused());

  // A press elsewhere ends an edit; Escape restores the text from before it.
  f.script.Tap({500, 500});
  f.script.Type("9");
  f.script.Tap({50, 50});
  f.Frames(5);
  EXPECT_EQ(ends.back(), "-1.579");
  f.script.Tap({500, 500});
  f.script.Type("123");
  f.script.PressKey(Key::Escape);
  f.Frames(5);
  EXPECT_EQ(input->GetText(), "-1.579");
}

TEST(UiEvent, DropdownOpensChoosesAndCloses) {
  EventFixture f;
  Node* node = f.Box("Planes", f.canvasNode, {0, 200}, {300, 60});
  auto* caption = f.Box("Caption", node, {0, 0}, {300, 60})->AddComponent<Text>();
  caption->raycastTarget = false;
  auto* dd = node->AddComponent<Dropdown>();
  dd->captionText = caption;
  dd->AddOptions({"Alpha", "Bravo", "Charlie"});
  std::vector<int> chosen;
  dd->onValueChanged.AddListener([&](int v) { chosen.push_back(v); });
  EXPECT_EQ(caption->text, "Alpha");

  f.script.Tap({500, 700});
  f.Frames(2);
  ASSERT_TRUE(dd->IsExpanded());
  // The list hangs below the drop-down: items 60 units tall from its bottom edge at y = 670.
  const UiBox item2 = dd->ListNode()->Find("Item 2: Charlie")->GetComponent<UiRect>()->WorldRect();
  EXPECT_EQ(item2, (UiBox{{350, 490}, {650, 550}}));
  EXPECT_TRUE(f.script.TapControl("Item 2: Charlie"));
  f.Frames(3);
  EXPECT_FALSE(dd->IsExpanded());
  EXPECT_EQ(dd->Value(), 2);
  EXPECT_EQ(caption->text, "Charlie");
  EXPECT_EQ(chosen, std::vector<int>{2});

  // A click outside the open list closes it without choosing.
  f.script.Tap({500, 700});
  f.Frames(2);
  ASSERT_TRUE(dd->IsExpanded());
  f.script.Tap({50, 50});
  f.Frames(3);
  EXPECT_FALSE(dd->IsExpanded());
  EXPECT_EQ(chosen, std::vector<int>{2});
}

}  // namespace
}  // namespace cg
