#include "platform/core/Log.h"
#include "platform/ui/Ui.h"

#include <gtest/gtest.h>

#include <cmath>

namespace cg {
namespace {

constexpr float kEps = 1e-3f;

struct ScalerCase {
  const char* name;
  CanvasScaler::ScreenMatchMode mode;
  float match;
  float scale;          // worked out by hand below
  glm::vec2 canvasSize;
};

// A 1080x2340 screen against a 1080x1920 reference: the width ratio is 1, the height ratio
// 2340 / 1920 = 1.21875. Matching the width keeps 1; the height gives 1.21875 (the canvas is
// 1080 / 1.21875 = 886.154 wide); halfway is the geometric mean sqrt(1.21875) = 1.103970 (a canvas
// of 978.287 x 2119.623); expand takes the smaller ratio (1), shrink the larger (1.21875).
TEST(UiScaler, ScaleForTallPhoneAgainstReferenceInEachMode) {
  using M = CanvasScaler::ScreenMatchMode;
  const ScalerCase cases[] = {
      {"width", M::MatchWidthOrHeight, 0.f, 1.f, {1080.f, 2340.f}},
      {"height", M::MatchWidthOrHeight, 1.f, 1.21875f, {886.1538f, 1920.f}},
      {"half", M::MatchWidthOrHeight, 0.5f, 1.1039701f, {978.2874f, 2119.6226f}},
      {"expand", M::Expand, 0.7f, 1.f, {1080.f, 2340.f}},
      {"shrink", M::Shrink, 0.f, 1.21875f, {886.1538f, 1920.f}},
  };
  for (const ScalerCase& c : cases) {
    SCOPED_TRACE(c.name);
    Runtime rt;
    UiSystem& ui = UiSystem::Of(rt);
    ui.GetScreen().SetSize(1080, 2340);
    Node* n = rt.CreateNode("Canvas");
    auto* scaler = n->AddComponent<CanvasScaler>();
    scaler->referenceResolution = {1080.f, 1920.f};
    scaler->screenMatchMode = c.mode;
    scaler->matchWidthOrHeight = c.match;
    auto* canvas = n->AddComponent<Canvas>();
    ui.Refresh();
    EXPECT_NEAR(canvas->ScaleFactor(), c.scale, 1e-5f);
    EXPECT_NEAR(canvas->Size().x, c.canvasSize.x, kEps);
    EXPECT_NEAR(canvas->Size().y, c.canvasSize.y, kEps);
    // The canvas covers the screen exactly, whatever the scale.
    const UiBox world = canvas->Rect()->WorldRect();
    EXPECT_NEAR(world.min.x, 0.f, kEps);
    EXPECT_NEAR(world.min.y, 0.f, kEps);
    EXPECT_NEAR(world.max.x, 1080.f, 0.01f);
    EXPECT_NEAR(world.max.y, 2340.f, 0.01f);
  }
}

// A panel stretched with margins of 10 units and a badge pinned 20 units from the top-right
// corner follow a resized screen and a changed match mode.
TEST(UiScaler, CanvasFollowsScreenSizeAndModeChanges) {
  Runtime rt;
  UiSystem& ui = UiSystem::Of(rt);
  ui.GetScreen().SetSize(1080, 1920);
  Node* n = rt.CreateNode("Canvas");
  auto* scaler = n->AddComponent<CanvasScaler>();
  scaler->referenceResolution = {1080.f, 1920.f};
  n->AddComponent<Canvas>();
  UiRect& panel = CreateUiNode(rt, "Panel", n);
  panel.SetGeometry({0, 0}, {1, 1}, {0.5f, 0.5f}, {-20, -20}, {0, 0});
  UiRect& badge = CreateUiNode(rt, "Badge", n);
  badge.SetGeometry({1, 1}, {1, 1}, {1, 1}, {100, 50}, {-20, -20});
  ui.Refresh();
  EXPECT_EQ(panel.WorldRect(), (UiBox{{10, 10}, {1070, 1910}}));
  EXPECT_EQ(badge.WorldRect(), (UiBox{{960, 1850}, {1060, 1900}}));

  // Scale 1 (matching the width): the canvas is 1080x2340 and the pieces follow.
  ui.GetScreen().SetSize(1080, 2340);
  ui.Refresh();
  EXPECT_EQ(panel.WorldRect(), (UiBox{{10, 10}, {1070, 2330}}));
  EXPECT_EQ(badge.WorldRect(), (UiBox{{960, 2270}, {1060, 2320}}));
  EXPECT_EQ(badge.AnchoredPosition(), glm::vec2(-20, -20));

  // Matching the height scales by 1.21875: margins and the badge scale with it.
  scaler->matchWidthOrHeight = 1.f;
  ui.Refresh();
  const float s = 1.21875f;
  const UiBox b = badge.WorldRect();
  EXPECT_NEAR(b.max.x, 1080.f - 20.f * s, kEps);
  EXPECT_NEAR(b.max.y, 2340.f - 20.f * s, kEps);
  EXPECT_NEAR(b.Width(), 100.f * s, kEps);
  EXPECT_NEAR(panel.WorldRect().min.x, 10.f * s, kEps);
}

TEST(UiScaler, BadReferenceIsReportedAndScalesByOne) {
  Runtime rt;
  LogCapture log;
  Node* n = rt.CreateNode("Canvas");
  auto* scaler = n->AddComponent<CanvasScaler>();
  scaler->referenceResolution = {0.f, 1920.f};
  EXPECT_EQ(scaler->ComputeScale({1080, 2340}), 1.f);
  EXPECT_TRUE(log.Contains(LogLevel::Error, "reference resolution"));
}

struct SafeCase {
  SimulatedDevice device;
  glm::ivec2 screen;
  UiBox want;  // pixels
};

// The simulated areas scale by the screen: x and width by its width, y and height by its height;
// portrait entries on a screen narrower than tall, landscape ones otherwise.
TEST(UiScreen, SimulatedSafeAreaInDevelopment) {
  const SafeCase cases[] = {
      {SimulatedDevice::CutoutPhoneLandscapeLeft, {1080, 2340}, UiBox::FromXYWH(0, 0, 1080, 0.94222975f * 2340)},
      {SimulatedDevice::CutoutPhoneLandscapeRight, {2340, 1080},
       UiBox::FromXYWH(0.05777027f * 2340, 0, 0.94222975f * 2340, 1080)},
      {SimulatedDevice::NotchedPhone, {1125, 2436},
       UiBox::FromXYWH(0, 0.04187192f * 2436, 1125, 0.9039409f * 2436)},
      {SimulatedDevice::NotchedPhoneLarge, {2688, 1242},
       UiBox::FromXYWH(0.04910714f * 2688, 0.050724637f * 1242, 0.90178573f * 2688, 0.9492754f * 1242)},
  };
  for (const SafeCase& c : cases) {
    Screen screen;
    screen.SetSize(c.screen.x, c.screen.y);
    screen.SetDevelopment(true);
    screen.SetSimulated(c.device);
    const UiBox got = screen.SafeArea();
    EXPECT_NEAR(got.min.x, c.want.min.x, 0.01f);
    EXPECT_NEAR(got.min.y, c.want.min.y, 0.01f);
    EXPECT_NEAR(got.max.x, c.want.max.x, 0.01f);
    EXPECT_NEAR(got.max.y, c.want.max.y, 0.01f);
  }
}

TEST(UiScreen, ReportedSafeAreaOutsideDevelopmentOrWithoutDevice) {
  Screen screen;
  screen.SetSize(1080, 2340);
  EXPECT_EQ(screen.SafeArea(), (UiBox{{0, 0}, {1080, 2340}}));  // nothing reported: all of it
  screen.SetReportedSafeArea(UiBox::FromXYWH(0, 100, 1080, 2140));
  EXPECT_EQ(screen.SafeArea(), UiBox::FromXYWH(0, 100, 1080, 2140));  // not development
  screen.SetDevelopment(true);
  screen.SetSimulated(SimulatedDevice::None);
  EXPECT_EQ(screen.SafeArea(), UiBox::FromXYWH(0, 100, 1080, 2140));
  EXPECT_EQ(screen.Orientation(), ScreenOrientation::Portrait);
  screen.SetSize(0, 10);  // refused
  EXPECT_EQ(screen.Size(), glm::ivec2(1080, 2340));
}

}  // namespace
}  // namespace cg
