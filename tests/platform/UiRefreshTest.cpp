// The interface refresh passes by the trees where nothing changed. Each test makes a change of one
// kind, refreshes, and then holds every rect to where a walk through every rect puts it, bit for bit.
#include "app/PlayerBot.h"
#include "platform/content/Reflect.h"
#include "platform/ui/Ui.h"
#include "support/GameRun.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace cg {
namespace {

void ForEachNode(Node& n, const auto& f) {
  f(n);
  for (Node* c : n.Children()) ForEachNode(*c, f);
}

void ForEachNode(Runtime& rt, const auto& f) {
  for (size_t i = 0; i < rt.SceneCount(); ++i) {
    for (Node* root : rt.SceneAt(i)->Roots()) ForEachNode(*root, f);
  }
}

struct Placed {
  Node* node;
  glm::vec3 local;
};

std::vector<Placed> RectPositions(Runtime& rt) {
  std::vector<Placed> out;
  ForEachNode(rt, [&](Node& n) {
    if (n.GetComponent<UiRect>()) out.push_back({&n, n.LocalPosition()});
  });
  return out;
}

// After the refresh that just ran, a refresh that visits every rect moves none of them.
void ExpectSettledAsByAFullWalk(Runtime& rt, const std::string& when) {
  SCOPED_TRACE(when);
  const std::vector<Placed> before = RectPositions(rt);
  ForEachNode(rt, [](Node& n) { n.MarkSettleChanged(); });
  UiSystem::Of(rt).Refresh();
  const std::vector<Placed> after = RectPositions(rt);
  ASSERT_EQ(after.size(), before.size());
  int differences = 0;
  for (size_t i = 0; i < before.size(); ++i) {
    if (std::memcmp(&before[i].local, &after[i].local, sizeof(glm::vec3)) == 0) continue;
    if (++differences > 5) break;
    ADD_FAILURE() << before[i].node->Path() << " was at (" << before[i].local.x << ", " << before[i].local.y
                  << "), a full walk puts it at (" << after[i].local.x << ", " << after[i].local.y << ")";
  }
}

// A 1000x800 screen with a canvas of 500x400 units (twice the pixel size), and two panels: the left
// half and the right half of the canvas.
struct Fixture {
  Runtime rt;
  UiSystem& ui = UiSystem::Of(rt);
  Node* canvasNode = rt.CreateNode("Canvas");
  UiRect* left = nullptr;
  UiRect* right = nullptr;

  Fixture() {
    ui.GetScreen().SetSize(1000, 800);
    auto* scaler = canvasNode->AddComponent<CanvasScaler>();
    scaler->uiScaleMode = CanvasScaler::ScaleMode::ConstantPixelSize;
    scaler->scaleFactor = 2.f;
    canvasNode->AddComponent<Canvas>();
    left = &CreateUiNode(rt, "Left", canvasNode);
    left->SetGeometry({0, 0}, {0.5f, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
    right = &CreateUiNode(rt, "Right", canvasNode);
    right->SetGeometry({0.5f, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
    ui.Refresh();
  }
  // A rect in the top-right corner of its parent, 10 units in.
  UiRect& Corner(const char* name, UiRect& parent) {
    UiRect& r = CreateUiNode(rt, name, &parent.GetNode());
    r.SetGeometry({1, 1}, {1, 1}, {1, 1}, {40, 20}, {-10, -10});
    return r;
  }
};

TEST(UiRefresh, AChangeRaisesTheFlagUpToTheCanvasAndTheRefreshClearsIt) {
  Fixture f;
  UiRect& a = f.Corner("A", *f.left);
  UiRect& b = f.Corner("B", a);
  f.ui.Refresh();
  for (const Node* n : {f.canvasNode, &f.left->GetNode(), &f.right->GetNode(), &a.GetNode(), &b.GetNode()})
    EXPECT_FALSE(n->SettleChanged()) << n->Name();

  b.GetNode().SetLocalPosition({1, 2, 0});
  for (const Node* n : {f.canvasNode, &f.left->GetNode(), &a.GetNode(), &b.GetNode()})
    EXPECT_TRUE(n->SettleChanged()) << n->Name();
  EXPECT_FALSE(f.right->GetNode().SettleChanged()) << "a tree beside the change is not raised";
  // Rotations and scales do not place rects.
  f.ui.Refresh();
  f.right->GetNode().SetLocalScale({2, 2, 1});
  EXPECT_FALSE(f.right->GetNode().SettleChanged());

  f.ui.Refresh();
  EXPECT_FALSE(f.canvasNode->SettleChanged());
  EXPECT_EQ(b.AnchoredPosition(), glm::vec2(1, 2) - b.AnchorReference());
}

// The one change the walk alone resolves: a rect put under another parent keeping its local
// position goes to its anchors there, as a rect made there with the same settings.
TEST(UiRefresh, ARectMovedUnderAnotherParentGoesToItsAnchorsThere) {
  Fixture f;
  UiRect& small = CreateUiNode(f.rt, "Small", &f.left->GetNode());
  small.SetGeometry({0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {100, 100}, {0, 0});
  UiRect& moved = f.Corner("Moved", small);
  UiRect& child = f.Corner("Child", moved);
  UiRect& twin = f.Corner("Twin", *f.right);
  UiRect& twinChild = f.Corner("TwinChild", twin);
  f.ui.Refresh();
  f.ui.Refresh();  // everything clean now

  moved.GetNode().SetParent(&f.right->GetNode(), false);
  f.ui.Refresh();
  // Read before anything is asked of the rects, which would settle them on its own.
  EXPECT_EQ(moved.GetNode().LocalPosition(), twin.GetNode().LocalPosition());
  EXPECT_EQ(moved.WorldRect(), twin.WorldRect());
  EXPECT_EQ(child.WorldRect(), twinChild.WorldRect());
  ExpectSettledAsByAFullWalk(f.rt, "after the move");
}

TEST(UiRefresh, EveryKindOfChangeSettlesAsAFullWalk) {
  struct Case {
    const char* name;
    void (*change)(Fixture& f, UiRect& a, UiRect& b);
  };
  const Case cases[] = {
      {"the screen is resized", [](Fixture& f, UiRect&, UiRect&) { f.ui.GetScreen().SetSize(700, 900); }},
      {"a parent is resized", [](Fixture& f, UiRect&, UiRect&) { f.left->SetSizeDelta({-30, -50}); }},
      {"a parent's pivot moves", [](Fixture&, UiRect& a, UiRect&) { a.SetPivot({0, 0}); }},
      {"a deep node is moved", [](Fixture&, UiRect&, UiRect& b) { b.GetNode().SetPosition({321, 123, 0}); }},
      {"settings are copied onto a rect",
       [](Fixture& f, UiRect& a, UiRect&) {
         UiRect& source = CreateUiNode(f.rt, "Source", &f.right->GetNode());
         source.SetGeometry({0, 0}, {0.5f, 0.5f}, {0.2f, 0.7f}, {-5, 15}, {12, -8});
         TypeInfoOf<UiRect>().CopyFields(&a, &source, "name");
       }},
      {"a rect between two is taken away", [](Fixture& f, UiRect& a, UiRect&) { f.rt.DestroyImmediate(&a); }},
      {"a rect is added between two",
       [](Fixture&, UiRect&, UiRect& b) {
         Node& under = *b.GetNode().Parent();
         b.GetNode().SetParent(nullptr, false);
         UiRect& between = EnsureRect(*under.GetRuntime().CreateNode("Between", &under));
         between.SetGeometry({0, 0}, {1, 1}, {0.5f, 0.5f}, {-20, -20}, {3, 4});
         b.GetNode().SetParent(&between.GetNode(), false);
       }},
      {"the canvas is switched off and on",
       [](Fixture& f, UiRect&, UiRect&) {
         f.canvasNode->GetComponent<Canvas>()->SetEnabled(false);
         f.ui.Refresh();
         f.ui.GetScreen().SetSize(600, 600);
         f.canvasNode->GetComponent<Canvas>()->SetEnabled(true);
       }},
      {"a node is moved while its tree is off",
       [](Fixture& f, UiRect&, UiRect& b) {
         f.left->GetNode().SetActive(false);
         f.ui.Refresh();
         f.left->SetSizeDelta({40, 40});
         b.GetNode().SetLocalPosition({5, 5, 0});
         f.ui.Refresh();
         f.left->GetNode().SetActive(true);
       }},
  };
  for (const Case& c : cases) {
    Fixture f;
    UiRect& a = f.Corner("A", *f.left);
    UiRect& b = f.Corner("B", a);
    f.Corner("C", *f.right);
    f.ui.Refresh();
    c.change(f, a, b);
    f.ui.Refresh();
    ExpectSettledAsByAFullWalk(f.rt, c.name);
  }
}

// Layout passes by the trees that never held a layout part, and still finds one added deep in a
// tree it passed by before, or a laid-out tree put under the canvas.
TEST(UiRefresh, LayoutReachesGroupsAddedOrMovedIntoTreesItPassedBy) {
  Fixture f;
  UiRect& deep = f.Corner("Deep", *f.left);
  UiRect& box = CreateUiNode(f.rt, "Box", &deep.GetNode());
  box.SetGeometry({0, 1}, {0, 1}, {0, 1}, {100, 100}, {0, 0});
  f.ui.Refresh();
  EXPECT_FALSE(f.canvasNode->MayHoldLayout());

  auto* v = box.GetNode().AddComponent<VerticalLayoutGroup>();
  v->childForceExpandHeight = false;
  UiRect& item = CreateUiNode(f.rt, "Item", &box.GetNode());
  item.GetNode().AddComponent<LayoutElement>()->preferredHeight = 30;
  for (const Node* n : {f.canvasNode, &f.left->GetNode(), &deep.GetNode(), &box.GetNode()})
    EXPECT_TRUE(n->MayHoldLayout()) << n->Name();
  EXPECT_FALSE(f.right->GetNode().MayHoldLayout());
  f.ui.Refresh();
  EXPECT_EQ(item.Size(), glm::vec2(100, 30)) << "laid out by the refresh";

  // A laid-out tree made aside, then put under the canvas.
  Node* aside = f.rt.CreateNode("Aside");
  UiRect& list = EnsureRect(*aside);
  list.SetGeometry({0, 0}, {0, 0}, {0, 0}, {80, 200}, {0, 0});
  auto* h = aside->AddComponent<HorizontalLayoutGroup>();
  h->childForceExpandWidth = false;
  UiRect& cell = CreateUiNode(f.rt, "Cell", aside);
  cell.GetNode().AddComponent<LayoutElement>()->preferredWidth = 25;
  aside->SetParent(&f.right->GetNode(), false);
  EXPECT_TRUE(f.right->GetNode().MayHoldLayout());
  f.ui.Refresh();
  EXPECT_EQ(cell.Size(), glm::vec2(25, 200));
  ExpectSettledAsByAFullWalk(f.rt, "after the layouts");
}

// The real interface as the bot plays the first level: menu, booster panel, combat with its damage
// numbers and bars, the win screen.
TEST(UiRefresh, TheGameSettlesAsAFullWalkThroughALevel) {
  test::GameRun run;
  ASSERT_TRUE(run.Boot());
  PlayerBotSettings settings;
  settings.levels = 1;
  PlayerBot bot(run.rt, settings);
  int checks = 0;
  for (int frame = 0; frame < 4000 && !bot.Done(); ++frame) {
    bot.Think();
    run.rt.Frame(test::kGameFrame);
    if (frame % 40 == 0) {
      UiSystem::Of(run.rt).Refresh();
      ExpectSettledAsByAFullWalk(run.rt, "frame " + std::to_string(frame));
      ++checks;
      if (HasFailure()) break;
    }
  }
  EXPECT_TRUE(bot.Done()) << "the bot finishes the level";
  EXPECT_GT(checks, 10);
}

}  // namespace
}  // namespace cg
