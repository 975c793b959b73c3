// The reusable widgets: the switch, the safe-area panel, the pulse, the expanding window, the text
// mirror and the shape pictures.
#include "app/GameTypes.h"
#include "platform/core/Log.h"
#include "platform/scene/Node.h"
#include "platform/scene/Runtime.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/CanvasScaler.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiRect.h"
#include "platform/ui/UiSystem.h"
#include "ui/CopyText.h"
#include "ui/ExpandWindow.h"
#include "ui/SafeAreaSecond.h"
#include "ui/ShapeSprite.h"
#include "ui/UIController.h"
#include "ui/UIElementVisual.h"
#include "ui/UIToggleButton.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace cg {
namespace {

// Runs each reusable widget in a small canvas and checks what it does on waking, after a number of
// frames and on being hidden. Widgets owns the runtime and the canvas and advances time in steps
// of 0.02 s; Switch and SafeArea build one widget each on top of it. Nodes are mostly wired while
// inactive, because the widgets take over their settings on waking. Several tests set the time
// scale to zero to show that a widget runs on real time.
constexpr double kFrame = 1.0 / 50.0;

struct Widgets {
  Widgets() {
    RegisterGameTypes(rt.Types());
    UiSystem::Of(rt).GetScreen().SetSize(1080, 2340);
    canvas = rt.CreateNode("Canvas");
    canvas->AddComponent<Canvas>();
    canvas->AddComponent<CanvasScaler>();
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) rt.Frame(kFrame);
  }
  Runtime rt;
  Node* canvas = nullptr;
};

// Keeps pointers to the parts of one switch and records what it reports. Both listeners capture
// this, so the object must stay where it was built and not be copied.
struct Switch {
  // A switch as the preferences window has it, built inactive so that it wakes with its settings.
  Switch(Widgets& w, bool active = true) {
    root = w.rt.CreateNode("Switch", w.canvas);
    root->SetActive(false);
    root->AddComponent<UiRect>();
    button = root->AddComponent<Button>();
    Node* bg = w.rt.CreateNode("Background", root);
    bg->AddComponent<UiRect>();
    background = bg->AddComponent<Image>();
    Node* k = w.rt.CreateNode("Knob", root);
    knob = k->AddComponent<UiRect>();
    // The authored position is the knob's place for "on". The place for "off" is its mirror image,
    // x = -50.
    knob->SetAnchoredPosition({50.f, 0.f});
    toggle = root->AddComponent<UIToggleButton>();
    toggle->Tumbler = knob;
    toggle->BackgroundImage = background;
    toggle->OnChange.Subscribe([this](bool on) { changes.push_back(on); });
    // Whatever the content wired to the button is replaced by the switch's own press.
    button->AddListener([this] { ++strayClicks; });
    if (active) root->SetActive(true);
  }
  Node* root;
  Button* button;
  Image* background;
  UiRect* knob;
  UIToggleButton* toggle;
  std::vector<bool> changes;
  int strayClicks = 0;
};

TEST(ToggleButton, AnUnsetSwitchReadsItsDefault) {
  Widgets w;
  Switch s(w);
  EXPECT_TRUE(s.toggle->IsOn());
  // This one stays asleep, so the default can still be changed before anything has read it.
  Switch off(w, false);
  off.toggle->DefaultValue = false;
  EXPECT_FALSE(off.toggle->IsOn());
  off.toggle->DefaultValue = true;  // the default was taken and kept at the first read
  EXPECT_FALSE(off.toggle->IsOn());
}

TEST(ToggleButton, APressSlidesTheKnobBlendsTheColourAndThenReportsTheNewState) {
  Widgets w;
  Switch s(w);
  EXPECT_EQ(s.knob->AnchoredPosition(), glm::vec2(50.f, 0.f));
  EXPECT_EQ(s.background->color, s.toggle->OnColor);
  EXPECT_EQ(s.toggle->TurnOffPosition(), glm::vec2(-50.f, 0.f));

  // The state flips and the report goes out within the press itself. Only the knob and the colour
  // need the following frames.
  s.button->Press();
  EXPECT_FALSE(s.toggle->IsOn());
  ASSERT_EQ(s.changes.size(), 1u);
  EXPECT_FALSE(s.changes[0]);
  EXPECT_EQ(s.strayClicks, 0) << "the switch replaces the button's other listeners";
  // At once the knob is still where it was (progress 0).
  EXPECT_NEAR(s.knob->AnchoredPosition().x, 50.f, 1e-3f);

  // Five frames of 0.02 s: halfway through 0.2 s; the slide eases with sin(t * pi / 2).
  w.Frames(5);
  // t is 0.5 and k is sin(pi / 4), about 0.707, so the knob is expected near 50 - 70.7 = -20.7. A
  // slide without easing would be at 0, well outside the tolerance of 2.
  const float t = 0.1f / 0.2f;
  const float k = std::sin(t * std::numbers::pi_v<float> / 2.f);
  EXPECT_NEAR(s.knob->AnchoredPosition().x, 50.f - 100.f * k, 2.f);
  const Color mid = s.background->color;
  // Green stands in for the whole colour. The two checks work because the on colour has more green
  // than the off colour.
  EXPECT_GT(mid.g, s.toggle->OffColor.g);
  EXPECT_LT(mid.g, s.toggle->OnColor.g);

  // Eleven frames make 0.22 s, one more than the 0.2 s slide needs, so the end does not hang on
  // how the frame times add up.
  w.Frames(6);
  EXPECT_EQ(s.knob->AnchoredPosition(), glm::vec2(-50.f, 0.f));
  EXPECT_EQ(s.background->color, s.toggle->OffColor);
  // The end of the animation must not report the change a second time.
  EXPECT_EQ(s.changes.size(), 1u);
}

TEST(ToggleButton, SettingFromCodeNeverReportsAChange) {
  Widgets w;
  Switch s(w);
  // To the state it has, with animation: nothing at all.
  s.knob->SetAnchoredPosition({10.f, 0.f});
  s.toggle->SetIsOn(true, true);
  EXPECT_EQ(s.knob->AnchoredPosition(), glm::vec2(10.f, 0.f));
  // Without animation the visuals snap, even to the same state.
  s.toggle->SetIsOn(true, false);
  EXPECT_EQ(s.knob->AnchoredPosition(), glm::vec2(50.f, 0.f));
  s.toggle->SetIsOn(false, false);
  EXPECT_EQ(s.knob->AnchoredPosition(), glm::vec2(-50.f, 0.f));
  EXPECT_EQ(s.background->color, s.toggle->OffColor);
  EXPECT_TRUE(s.changes.empty());
  // IsOn's setter stores the state without touching the visuals.
  s.toggle->IsOn(true);
  EXPECT_TRUE(s.toggle->IsOn());
  EXPECT_EQ(s.knob->AnchoredPosition(), glm::vec2(-50.f, 0.f));
}

TEST(ToggleButton, ASwitchSetWhileHiddenSnapsAndShowsItWhenItWakes) {
  Widgets w;
  Switch s(w, false);
  s.toggle->SetIsOn(false, true);  // not created yet: only the state is stored
  EXPECT_FALSE(s.toggle->IsInited());
  // Waking shows the stored "off" state, but the authored x = 50 still has to be remembered as the
  // "on" place. The later switch back to 50 depends on that.
  s.root->SetActive(true);
  EXPECT_EQ(s.knob->AnchoredPosition(), glm::vec2(-50.f, 0.f));
  EXPECT_EQ(s.background->color, s.toggle->OffColor);

  s.root->SetActive(false);
  s.toggle->SetIsOn(true, true);  // created but hidden: snaps
  EXPECT_EQ(s.knob->AnchoredPosition(), glm::vec2(50.f, 0.f));
  EXPECT_EQ(s.background->color, s.toggle->OnColor);
}

TEST(ToggleButton, PlayRunsTheProgressFromZeroToOneInRealTime) {
  Widgets w;
  Switch s(w);
  std::vector<float> seen;
  s.toggle->Play(0.1f, [&](float t) { seen.push_back(t); });
  w.rt.GetTime().SetTimeScale(0.f);  // the pause does not hold the switch back
  // Eight frames are 0.16 s of real time, enough for a run of 0.1 s to finish.
  w.Frames(8);
  // front() and back() are undefined on an empty vector, and with fewer than three values there
  // would be no step between start and end to check.
  ASSERT_GE(seen.size(), 3u);
  EXPECT_FLOAT_EQ(seen.front(), 0.f);
  EXPECT_FLOAT_EQ(seen.back(), 1.f);
  // Strictly rising also means that no value is delivered twice, not even the final 1.
  for (size_t i = 1; i < seen.size(); ++i) EXPECT_GT(seen[i], seen[i - 1]);
}

// Builds a stretched panel and leaves it inactive, so that a test can set up the screen and the
// panel's options before the first application.
struct SafeArea {
  explicit SafeArea(Widgets& w) : w(w) {
    node = w.rt.CreateNode("SafeArea", w.canvas);
    node->SetActive(false);
    rect = node->AddComponent<UiRect>();
    rect->Stretch();
    panel = node->AddComponent<SafeAreaSecond>();
  }
  Screen& GetScreen() { return UiSystem::Of(w.rt).GetScreen(); }
  Widgets& w;
  Node* node;
  UiRect* rect;
  SafeAreaSecond* panel;
};

TEST(SafeArea, AnchorsFollowTheSafeAreaAndItsChanges) {
  Widgets w;
  SafeArea s(w);
  // The area runs from y = 100 to 100 + 2100 = 2200 on a height of 2340, so the anchors are
  // expected at about 0.043 and 0.940.
  s.GetScreen().SetReportedSafeArea(UiBox::FromXYWH(0.f, 100.f, 1080.f, 2100.f));
  s.node->SetActive(true);
  EXPECT_NEAR(s.rect->AnchorMin().y, 100.f / 2340.f, 1e-6f);
  EXPECT_NEAR(s.rect->AnchorMax().y, 2200.f / 2340.f, 1e-6f);
  EXPECT_FLOAT_EQ(s.rect->AnchorMin().x, 0.f);
  EXPECT_FLOAT_EQ(s.rect->AnchorMax().x, 1.f);

  // A rotated screen with a cut-out on the left.
  s.GetScreen().SetSize(2340, 1080);
  s.GetScreen().SetReportedSafeArea(UiBox::FromXYWH(120.f, 0.f, 2220.f, 1080.f));
  w.Frames(1);
  EXPECT_NEAR(s.rect->AnchorMin().x, 120.f / 2340.f, 1e-6f);
  EXPECT_FLOAT_EQ(s.rect->AnchorMax().x, 1.f);
  EXPECT_FLOAT_EQ(s.rect->AnchorMin().y, 0.f);
}

TEST(SafeArea, WithoutConformingAnAxisSpansTheFullScreen) {
  Widgets w;
  SafeArea s(w);
  s.GetScreen().SetReportedSafeArea(UiBox::FromXYWH(40.f, 100.f, 1000.f, 2100.f));
  // Only the vertical axis ignores the area. Across, the left anchor still moves in to 40 / 1080,
  // about 0.037.
  s.panel->ConformY = false;
  s.node->SetActive(true);
  EXPECT_FLOAT_EQ(s.rect->AnchorMin().y, 0.f);
  EXPECT_FLOAT_EQ(s.rect->AnchorMax().y, 1.f);
  EXPECT_NEAR(s.rect->AnchorMin().x, 40.f / 1080.f, 1e-6f);

  // Turning conforming back on applies at the next refresh, though nothing else changed.
  s.panel->SetConform(true, true);
  w.Frames(1);
  EXPECT_NEAR(s.rect->AnchorMin().y, 100.f / 2340.f, 1e-6f);
  s.panel->SetConform(false, false);
  w.Frames(1);
  EXPECT_EQ(s.rect->AnchorMin(), glm::vec2(0.f));
  EXPECT_EQ(s.rect->AnchorMax(), glm::vec2(1.f));
}

TEST(SafeArea, TheDevelopmentEnvironmentUsesTheSimulatedPhone) {
  Widgets w;
  SafeArea s(w);
  s.GetScreen().SetDevelopment(true);
  s.GetScreen().SetSimulated(SimulatedDevice::NotchedPhone);
  // Each application writes to the log in this mode, which is what allows the line count below to
  // show that no second one took place.
  s.panel->Logging = true;
  LogCapture log;
  s.node->SetActive(true);
  EXPECT_NEAR(s.rect->AnchorMin().y, 0.04187192f, 1e-5f);
  EXPECT_NEAR(s.rect->AnchorMax().y, 0.04187192f + 0.9039409f, 1e-5f);
  // The expected text stops at "y=" so that the check does not depend on how the fraction is
  // printed.
  EXPECT_TRUE(log.Contains(LogLevel::Info, "New safe area applied to SafeArea: x=0, y="));
  EXPECT_TRUE(log.Contains(LogLevel::Info, "on full extents w=1080, h=2340"));
  // Nothing changed: no second application.
  const size_t lines = log.Count(LogLevel::Info);
  w.Frames(3);
  EXPECT_EQ(log.Count(LogLevel::Info), lines);
}

TEST(SafeArea, ANodeWithoutARectIsRemoved) {
  Widgets w;
  Node* plain = w.rt.CreateNode("Plain");
  plain->SetActive(false);
  plain->AddComponent<SafeAreaSecond>();
  LogCapture log;
  plain->SetActive(true);
  EXPECT_TRUE(log.Contains(LogLevel::Error, "Cannot apply safe area - no UiRect found on Plain"));
  // The handle is taken while the node still exists. It turns false once the node is gone, which
  // the raw pointer could not tell.
  Handle<Node> h(plain);
  w.Frames(1);
  EXPECT_FALSE(h);
}

TEST(Pulse, TransparencyAndScaleBounceBetweenTheMinimumAndOne) {
  Widgets w;
  Node* n = w.rt.CreateNode("Hint", w.canvas);
  n->AddComponent<UiRect>();
  Text* label = n->AddComponent<Text>();
  UIElementVisual* pulse = n->AddComponent<UIElementVisual>();
  pulse->alpha = true;
  pulse->scale = true;
  pulse->alphaImage = label;
  pulse->allSpeed = 100.f;  // one whole unit per second
  pulse->minimumScale = 0.4f;
  float lowestAlpha = 1.f, lowestScale = 1.f, highestScale = 0.f;
  bool roseAgain = false;
  float last = 1.f;
  // A frame moves the value by 0.02, so the way from 1 down to 0.4 takes about 30 frames and a
  // full bounce about 60. A hundred frames therefore hold at least one whole bounce, and the
  // tolerance of 0.03 allows for overshooting by one step.
  for (int i = 0; i < 100; ++i) {  // two seconds
    w.Frames(1);
    lowestAlpha = std::min(lowestAlpha, label->color.a);
    lowestScale = std::min(lowestScale, n->LocalScale().x);
    highestScale = std::max(highestScale, n->LocalScale().x);
    // A value that only fell to the minimum and stayed there would pass the range checks, so a
    // rise has to be seen as well.
    if (label->color.a > last) roseAgain = true;
    last = label->color.a;
  }
  EXPECT_NEAR(lowestAlpha, 0.4f, 0.03f);
  EXPECT_NEAR(lowestScale, 0.4f, 0.03f);
  EXPECT_LE(highestScale, 1.03f);
  EXPECT_TRUE(roseAgain);
}

TEST(ExpandWindow, ShowsOnlyAfterTheCanvasSwitchedToExpand) {
  Widgets w;
  // The controller and its scaler have to be in place before the window wakes, because waking is
  // what switches the canvas to Expand.
  UIController* ui = w.canvas->AddComponent<UIController>();
  ui->canvasScaler = w.canvas->GetComponent<CanvasScaler>();
  Node* window = w.rt.CreateNode("BonusWindow", w.canvas);
  window->SetActive(false);
  window->AddComponent<UiRect>();
  ExpandWindow* expand = window->AddComponent<ExpandWindow>();
  window->SetActive(true);
  CanvasGroup* group = expand->Group();
  ASSERT_NE(group, nullptr);
  EXPECT_EQ(ui->canvasScaler->screenMatchMode, CanvasScaler::ScreenMatchMode::Expand);
  // The window is active but invisible until the next frame, so nobody sees it laid out for the
  // old scaling.
  EXPECT_FLOAT_EQ(group->alpha, 0.f);
  w.rt.GetTime().SetTimeScale(0.f);  // real time: the pause does not keep it hidden
  w.Frames(1);
  EXPECT_FLOAT_EQ(group->alpha, 1.f);
  // Hiding puts the scaler back and clears the alpha again, so the next opening also starts
  // invisible.
  window->SetActive(false);
  EXPECT_EQ(ui->canvasScaler->screenMatchMode, CanvasScaler::ScreenMatchMode::MatchWidthOrHeight);
  EXPECT_FLOAT_EQ(group->alpha, 0.f);
}

TEST(CopyText, FollowsTheParentsLabel) {
  Widgets w;
  Node* title = w.rt.CreateNode("Title", w.canvas);
  Text* source = title->AddComponent<Text>();
  source->text = "Level 3";
  Node* shadow = w.rt.CreateNode("Shadow", title);
  Text* copy = shadow->AddComponent<Text>();
  shadow->AddComponent<CopyText>();
  // The copy is brought up to date by a frame, so one has to run after each change before the text
  // is compared.
  w.Frames(1);
  EXPECT_EQ(copy->text, "Level 3");
  source->text = "MAIN MENU";
  w.Frames(1);
  EXPECT_EQ(copy->text, "MAIN MENU");
  // An empty text has to be copied like any other. Treating it as "nothing to show yet" would
  // leave the old words standing in the shadow.
  source->text = "";
  w.Frames(1);
  EXPECT_EQ(copy->text, "");
}

TEST(ShapeSprite, CoverageFollowsAddedAndCutShapes) {
  Widgets w;
  Node* n = w.rt.CreateNode("Icon", w.canvas);
  ShapeSprite* shape = n->AddComponent<ShapeSprite>();
  ShapePart disc;
  disc.kind = ShapePart::Kind::Circle;
  disc.a = {0.5f, 0.5f};
  disc.radius = 0.4f;
  ShapePart hole;
  hole.kind = ShapePart::Kind::Circle;
  hole.op = ShapePart::Op::Subtract;
  hole.a = {0.5f, 0.5f};
  hole.radius = 0.2f;
  shape->parts = {disc, hole};
  // On this size the disc's radius is 40 units and the hole's is 20. The points below lie 0, 30,
  // about 68 and exactly 40 units from the centre, and a point on the very edge counts as half
  // covered.
  const glm::vec2 size(100.f, 100.f);
  EXPECT_FLOAT_EQ(shape->Coverage({50.f, 50.f}, size, 1.f), 0.f);   // in the hole
  EXPECT_FLOAT_EQ(shape->Coverage({50.f, 80.f}, size, 1.f), 1.f);   // on the ring
  EXPECT_FLOAT_EQ(shape->Coverage({2.f, 2.f}, size, 1.f), 0.f);     // outside
  EXPECT_NEAR(shape->Coverage({50.f, 90.f}, size, 1.f), 0.5f, 0.01f);  // on the edge: smoothed
  ShapePart box;
  box.kind = ShapePart::Kind::Box;
  box.a = {0.f, 0.f};
  box.b = {1.f, 1.f};
  box.radius = 0.5f;  // a pill: round ends on the short side
  shape->parts = {box};
  // Half of the short side makes a corner radius of 50. The point (3, 3) is about 66 units from
  // the corner's centre at (50, 50) and falls outside, while x = 60 is already past the round
  // part.
  const glm::vec2 wide(300.f, 100.f);
  EXPECT_FLOAT_EQ(shape->Coverage({150.f, 50.f}, wide, 1.f), 1.f);
  EXPECT_FLOAT_EQ(shape->Coverage({3.f, 3.f}, wide, 1.f), 0.f);   // the corner is cut round
  EXPECT_FLOAT_EQ(shape->Coverage({60.f, 3.f}, wide, 1.f), 1.f);  // the straight edge is not
}

TEST(ShapeSprite, ImagesWithTheSameShapeShareOnePicture) {
  Widgets w;
  auto make = [&](const char* name) {
    Node* n = w.rt.CreateNode(name, w.canvas);
    n->SetActive(false);
    n->AddComponent<UiRect>()->SetSize({120.f, 60.f});
    Image* image = n->AddComponent<Image>();
    ShapeSprite* shape = n->AddComponent<ShapeSprite>();
    ShapePart box;
    // Only the radius is set, so kind, corners and operation come from the ShapePart defaults.
    box.radius = 0.5f;
    shape->parts = {box};
    n->SetActive(true);
    return image;
  };
  Image* a = make("A");
  Image* b = make("B");
  // No frame has run yet: the picture is assigned while the node wakes.
  ASSERT_TRUE(a->sprite);
  EXPECT_EQ(a->sprite.Get(), b->sprite.Get());
  EXPECT_EQ(a->sprite->NativeSize(), glm::vec2(60.f, 30.f));  // half resolution by default
}

}  // namespace
}  // namespace cg
