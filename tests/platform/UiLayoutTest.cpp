#include "platform/ui/Ui.h"

#include <gtest/gtest.h>

#include <vector>

namespace cg {
namespace {

// A 1000x1000 screen at scale 1; `group` is a 400x300 box whose top-left corner is the screen
// point (100, 900), so a child placed `x` right of and `y` below the group's top-left corner covers
// screen x from 100 + x and screen y down from 900 - y.
struct LayoutFixture {
  Runtime rt;
  UiSystem& ui = UiSystem::Of(rt);
  Node* canvasNode = rt.CreateNode("Canvas");
  UiRect* group = nullptr;

  LayoutFixture() {
    ui.GetScreen().SetSize(1000, 1000);
    auto* scaler = canvasNode->AddComponent<CanvasScaler>();
    scaler->uiScaleMode = CanvasScaler::ScaleMode::ConstantPixelSize;
    canvasNode->AddComponent<Canvas>();
    group = &CreateUiNode(rt, "Group", canvasNode);
    group->SetGeometry({0, 1}, {0, 1}, {0, 1}, {400, 300}, {100, -100});
  }

  UiRect& Child(const char* name, float prefW, float prefH, float flexW = -1, float flexH = -1) {
    UiRect& r = CreateUiNode(rt, name, &group->GetNode());
    auto* e = r.GetNode().AddComponent<LayoutElement>();
    e->preferredWidth = prefW;
    e->preferredHeight = prefH;
    e->flexibleWidth = flexW;
    e->flexibleHeight = flexH;
    return r;
  }
};

// Screen box of a child at (x, y) below-right of the group's top-left corner, w x h.
UiBox At(float x, float y, float w, float h) { return {{100 + x, 900 - y - h}, {100 + x + w, 900 - y}}; }

// Padding 10 all round, spacing 5, widths controlled and expanded, heights controlled but not
// expanded, children aligned to the upper centre: each child is 400 - 20 = 380 wide and as tall as
// it prefers, one below the other from y = 10.
TEST(UiLayout, VerticalGroupStacksChildren) {
  LayoutFixture f;
  auto* v = f.group->GetNode().AddComponent<VerticalLayoutGroup>();
  v->padding = {10, 10, 10, 10};
  v->spacing = 5;
  v->childForceExpandHeight = false;
  v->childAlignment = UiAlign::UpperCenter;
  UiRect& a = f.Child("A", 100, 40);
  UiRect& b = f.Child("B", 200, 60);
  UiRect& hidden = f.Child("Hidden", 50, 500);
  hidden.GetNode().SetActive(false);
  UiRect& c = f.Child("C", 50, 20);
  UiLayout::RebuildImmediate(f.group->GetNode());
  EXPECT_EQ(a.WorldRect(), At(10, 10, 380, 40));
  EXPECT_EQ(b.WorldRect(), At(10, 55, 380, 60));
  EXPECT_EQ(c.WorldRect(), At(10, 120, 380, 20));
  // 10 + 40 + 5 + 60 + 5 + 20 + 10
  EXPECT_FLOAT_EQ(v->Computed(1).preferred, 150.f);
  EXPECT_FLOAT_EQ(v->Computed(0).preferred, 220.f);  // the widest child plus padding
}

// Spare room goes to the flexible children in proportion; with too little room every child shrinks
// between its minimum and preferred size by the same fraction.
TEST(UiLayout, HorizontalGroupSharesRoomByFlexibleSize) {
  LayoutFixture f;
  auto* h = f.group->GetNode().AddComponent<HorizontalLayoutGroup>();
  h->childForceExpandWidth = false;
  h->childForceExpandHeight = false;
  h->spacing = 10;
  UiRect& a = f.Child("A", 100, 50, 1);
  UiRect& b = f.Child("B", 60, 30);
  UiRect& c = f.Child("C", 40, 30, 3);
  // Preferred total 100 + 60 + 40 + 2 * 10 = 220; 180 spare: A gets 45, C 135.
  f.ui.Refresh();
  EXPECT_EQ(a.WorldRect(), At(0, 0, 145, 50));
  EXPECT_EQ(b.WorldRect(), At(155, 0, 60, 30));
  EXPECT_EQ(c.WorldRect(), At(225, 0, 175, 30));

  // 170 wide with minimums of 20 each: minimum total 80, preferred 220, so each child gets its
  // minimum plus (170 - 80) / (220 - 80) = 9/14 of the way to its preferred size.
  for (UiRect* r : {&a, &b, &c}) r->GetNode().GetComponent<LayoutElement>()->minWidth = 20;
  f.group->SetSizeDelta({170, 300});
  UiLayout::RebuildImmediate(f.group->GetNode());
  const float t = 9.f / 14.f;
  EXPECT_NEAR(a.Size().x, 20 + 80 * t, 1e-4f);
  EXPECT_NEAR(b.Size().x, 20 + 40 * t, 1e-4f);
  EXPECT_NEAR(c.Size().x, 20 + 20 * t, 1e-4f);
  EXPECT_NEAR(c.WorldRect().max.x, 100 + 170, 1e-3f);
}

// Five cells of 100x80, 10 apart, three columns, filled from the upper right, the block centred
// in the 400 wide group: the block is 320 wide, so it starts 40 from the left edge.
TEST(UiLayout, GridPlacesCellsFromTheStartCorner) {
  LayoutFixture f;
  auto* g = f.group->GetNode().AddComponent<GridLayoutGroup>();
  g->cellSize = {100, 80};
  g->spacing = {10, 10};
  g->constraint = GridLayoutGroup::Constraint::FixedColumnCount;
  g->constraintCount = 3;
  g->startCorner = GridLayoutGroup::Corner::UpperRight;
  g->childAlignment = UiAlign::UpperCenter;
  std::vector<UiRect*> cells;
  for (const char* n : {"0", "1", "2", "3", "4"}) cells.push_back(&CreateUiNode(f.rt, n, &f.group->GetNode()));
  UiLayout::RebuildImmediate(f.group->GetNode());
  EXPECT_EQ(cells[0]->WorldRect(), At(260, 0, 100, 80));
  EXPECT_EQ(cells[1]->WorldRect(), At(150, 0, 100, 80));
  EXPECT_EQ(cells[2]->WorldRect(), At(40, 0, 100, 80));
  EXPECT_EQ(cells[3]->WorldRect(), At(260, 90, 100, 80));
  EXPECT_EQ(cells[4]->WorldRect(), At(150, 90, 100, 80));
  EXPECT_FLOAT_EQ(g->Computed(1).preferred, 170.f);  // two rows
}

// A fitted label takes the size of its text: with the fixed-metrics font each character is half
// the size wide and a line is the size tall. A wrapping label of fixed width grows in height.
TEST(UiLayout, ContentSizeFitterSizesToText) {
  LayoutFixture f;
  UiRect& label = CreateUiNode(f.rt, "Label", &f.group->GetNode());
  auto* text = label.GetNode().AddComponent<Text>();
  text->text = "LVL 12";
  text->fontSize = 20;
  auto* fit = label.GetNode().AddComponent<ContentSizeFitter>();
  fit->horizontalFit = ContentSizeFitter::FitMode::PreferredSize;
  fit->verticalFit = ContentSizeFitter::FitMode::PreferredSize;
  UiLayout::RebuildImmediate(label.GetNode());
  EXPECT_EQ(label.Size(), glm::vec2(60, 20));

  // 90 wide holds 9 characters: "LVL 12 of" is 9, "40" goes on a second line.
  fit->horizontalFit = ContentSizeFitter::FitMode::Unconstrained;
  label.SetSizeDelta({90, 0});
  text->text = "LVL 12 of 40";
  UiLayout::RebuildImmediate(label.GetNode());
  EXPECT_EQ(label.Size(), glm::vec2(90, 40));
}

// Layouts follow their content at each refresh without being told: a new child appears in place.
TEST(UiLayout, RefreshRebuildsAfterChildrenChange) {
  LayoutFixture f;
  auto* v = f.group->GetNode().AddComponent<VerticalLayoutGroup>();
  v->childForceExpandHeight = false;
  f.Child("A", 10, 30);
  f.ui.Refresh();
  UiRect& b = f.Child("B", 10, 30);
  f.ui.Refresh();
  EXPECT_EQ(b.WorldRect(), At(0, 30, 400, 30));
}

}  // namespace
}  // namespace cg
