#include "platform/ui/Ui.h"

#include <gtest/gtest.h>

namespace cg {
namespace {

// A 1000x800 screen with a canvas at twice the pixel size (500x400 units, its origin at the
// screen centre (500, 400)), and a panel stretched to the canvas less 50 units on each side:
// 400x300 units, pivot at its centre, so panel units map to screen pixels as
// screen = (500, 400) + 2 * panel.
struct RectFixture {
  Runtime rt;
  UiSystem& ui = UiSystem::Of(rt);
  Node* canvasNode = rt.CreateNode("Canvas");
  UiRect* panel = nullptr;

  RectFixture() {
    ui.GetScreen().SetSize(1000, 800);
    auto* scaler = canvasNode->AddComponent<CanvasScaler>();
    scaler->uiScaleMode = CanvasScaler::ScaleMode::ConstantPixelSize;
    scaler->scaleFactor = 2.f;
    canvasNode->AddComponent<Canvas>();
    panel = &CreateUiNode(rt, "Panel", canvasNode);
    panel->SetGeometry({0, 0}, {1, 1}, {0.5f, 0.5f}, {-100, -100}, {0, 0});
    ui.Refresh();
  }
};

struct AnchorCase {
  const char* name;
  glm::vec2 anchorMin, anchorMax, pivot, sizeDelta, anchored;
  UiBox world;  // screen pixels, worked out in the comment of each case
};

TEST(UiRect, AnchorsAndPivotsPlaceTheRect) {
  const AnchorCase cases[] = {
      // Centred: panel box [-50,50]x[-25,25].
      {"centre", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {100, 50}, {0, 0}, {{400, 350}, {600, 450}}},
      // Reference at the panel's bottom-left (-200,-150); pivot there too, so the box is
      // [-190,-90]x[-130,-80].
      {"bottom-left", {0, 0}, {0, 0}, {0, 0}, {100, 50}, {10, 20}, {{120, 140}, {320, 240}}},
      // Stretched across: 400 - 40 = 360 wide, 60 tall hanging from the middle line: box
      // [-180,180]x[-60,0].
      {"stretch-x", {0, 0.5f}, {1, 0.5f}, {0.5f, 1}, {-40, 60}, {0, 0}, {{140, 280}, {860, 400}}},
      // Anchors span x 0.25..0.75 (200) and y 0.5..1 (150): size (180, 160). Reference =
      // (-200,-150) + (400*0.25, 300*1) = (-100,150); pivot (0,1) lands at (-90,130), so the box is
      // [-90,90]x[-30,130].
      {"mixed", {0.25f, 0.5f}, {0.75f, 1}, {0, 1}, {-20, 10}, {10, -20}, {{320, 340}, {680, 660}}},
      // Top-right corner: reference (200,150), pivot (1,1) at (195,145): box [145,195]x[95,145].
      {"top-right", {1, 1}, {1, 1}, {1, 1}, {50, 50}, {-5, -5}, {{790, 590}, {890, 690}}},
  };
  for (const AnchorCase& c : cases) {
    SCOPED_TRACE(c.name);
    RectFixture f;
    UiRect& r = CreateUiNode(f.rt, "R", &f.panel->GetNode());
    r.SetGeometry(c.anchorMin, c.anchorMax, c.pivot, c.sizeDelta, c.anchored);
    EXPECT_EQ(r.WorldRect(), c.world);
    EXPECT_EQ(r.AnchoredPosition(), c.anchored);
    EXPECT_TRUE(r.ContainsScreenPoint(c.world.Center()));
    EXPECT_FALSE(r.ContainsScreenPoint(c.world.max + glm::vec2(1, 0)));
  }
}

// The node's position is the truth: placing it at a screen point (as the object pool does) moves
// the rect, and the anchored position follows.
TEST(UiRect, MovingTheNodeMovesTheRect) {
  RectFixture f;
  UiRect& r = CreateUiNode(f.rt, "R", &f.panel->GetNode());
  r.SetGeometry({0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {100, 50}, {0, 0});
  r.GetNode().SetPosition({600, 500, 0});  // (100, 100) pixels from the panel centre: 50 units
  EXPECT_EQ(r.AnchoredPosition(), glm::vec2(50, 50));
  EXPECT_EQ(r.WorldRect(), (UiBox{{500, 450}, {700, 550}}));
}

// Changing the panel's pivot keeps its anchored position (0, 0): its bottom-left now sits on the
// anchor box's bottom-left, the canvas corner, so the panel covers pixels (0,0)-(800,600). The
// centred child keeps its anchored position too and follows to the panel's new centre (400, 300).
TEST(UiRect, GeometryChangesKeepAnchoredPositionsBelow) {
  RectFixture f;
  UiRect& r = CreateUiNode(f.rt, "R", &f.panel->GetNode());
  r.SetGeometry({0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {100, 50}, {0, 0});
  f.panel->SetPivot({0, 0});
  EXPECT_EQ(f.panel->WorldRect(), (UiBox{{0, 0}, {800, 600}}));
  EXPECT_EQ(r.WorldRect(), (UiBox{{300, 250}, {500, 350}}));

  // Growing the panel by 100 units each way keeps the child at its centre.
  f.panel->SetSizeDelta({0, 0});
  EXPECT_EQ(f.panel->WorldRect(), (UiBox{{0, 0}, {1000, 800}}));
  EXPECT_EQ(r.WorldRect(), (UiBox{{400, 350}, {600, 450}}));
}

TEST(UiRect, SizeWithCurrentAnchorsAndStretch) {
  RectFixture f;
  UiRect& r = CreateUiNode(f.rt, "R", &f.panel->GetNode());
  r.SetAnchors({0, 0}, {0.5f, 1});  // spans 200x300 of the panel
  r.SetSize({150, 100});
  EXPECT_EQ(r.SizeDelta(), glm::vec2(-50, -200));
  EXPECT_EQ(r.Size(), glm::vec2(150, 100));
  r.Stretch();
  EXPECT_EQ(r.WorldRect(), f.panel->WorldRect());
}

}  // namespace
}  // namespace cg
