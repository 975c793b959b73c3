#include "platform/content/Instantiate.h"
#include "platform/content/TypeRegistry.h"
#include "platform/ui/Ui.h"
#include "platform/ui/UiContent.h"

#include <gtest/gtest.h>

namespace cg {
namespace {

// A 1000x800 screen, canvas at scale 1 (its origin at the screen centre (500, 400)), and a
// badge pinned 10 units inside the top-right corner of whatever it is under.
struct ContentFixture {
  Runtime rt;
  UiSystem& ui = UiSystem::Of(rt);
  Node* canvasNode = rt.CreateNode("Canvas");

  ContentFixture() {
    RegisterUiTypes(rt.Types());
    ui.GetScreen().SetSize(1000, 800);
    auto* scaler = canvasNode->AddComponent<CanvasScaler>();
    scaler->uiScaleMode = CanvasScaler::ScaleMode::ConstantPixelSize;
    canvasNode->AddComponent<Canvas>();
  }

  static void PinTopRight(UiRect& badge) { badge.SetGeometry({1, 1}, {1, 1}, {1, 1}, {50, 50}, {-10, -10}); }
};

// Put under another parent keeping its local position, a rect keeps its place at its anchors;
// put there keeping its world position, it stays where it was on screen.
TEST(UiContent, ReparentingKeepsAnchorsOrWorldPosition) {
  ContentFixture f;
  UiRect& left = CreateUiNode(f.rt, "Left", f.canvasNode);
  left.SetGeometry({0, 0}, {0, 0}, {0, 0}, {200, 200}, {0, 0});  // pixels (0,0)-(200,200)
  UiRect& right = CreateUiNode(f.rt, "Right", f.canvasNode);
  right.SetGeometry({1, 1}, {1, 1}, {1, 1}, {300, 100}, {0, 0});  // pixels (700,700)-(1000,800)
  UiRect& badge = CreateUiNode(f.rt, "Badge", &left.GetNode());
  ContentFixture::PinTopRight(badge);
  EXPECT_EQ(badge.WorldRect(), (UiBox{{140, 140}, {190, 190}}));

  badge.GetNode().SetParent(&right.GetNode(), false);
  EXPECT_EQ(badge.WorldRect(), (UiBox{{940, 740}, {990, 790}}));
  EXPECT_EQ(badge.AnchoredPosition(), glm::vec2(-10, -10));

  badge.GetNode().SetParent(&left.GetNode(), true);
  EXPECT_EQ(badge.WorldRect(), (UiBox{{940, 740}, {990, 790}}));
  EXPECT_EQ(badge.AnchoredPosition(), glm::vec2(790, 590));  // (990, 790) from (200, 200)
}

// A template is laid out detached, where a stretched window has no room to stretch into. Its
// clone, attached under the canvas, must still have its badge at the window's top-right corner:
// the window grows to the canvas less 20 units each way, pixels (20,20)-(980,780).
TEST(UiContent, CloneUnderCanvasKeepsAnchoredLayout) {
  ContentFixture f;
  Node* window = f.rt.CreateDetachedNode("Window");
  auto* wr = window->AddComponent<UiRect>();
  wr->SetGeometry({0, 0}, {1, 1}, {0.5f, 0.5f}, {-40, -40}, {0, 0});
  Node* badgeNode = f.rt.CreateDetachedNode("Badge");
  badgeNode->SetParent(window, false);
  ContentFixture::PinTopRight(*badgeNode->AddComponent<UiRect>());
  badgeNode->AddComponent<Image>()->color = Color(0, 1, 0, 1);

  Node* clone = Instantiate(window, f.canvasNode);
  ASSERT_NE(clone, nullptr);
  UiRect* badge = clone->Find("Badge")->GetComponent<UiRect>();
  EXPECT_EQ(clone->GetComponent<UiRect>()->WorldRect(), (UiBox{{20, 20}, {980, 780}}));
  EXPECT_EQ(badge->WorldRect(), (UiBox{{920, 720}, {970, 770}}));
  EXPECT_EQ(clone->Find("Badge")->GetComponent<Image>()->color, Color(0, 1, 0, 1));

  // Placed at a screen point on the way in (as the object pool does), the clone stands there.
  Node* placed = Instantiate(window, {300, 200, 0}, glm::quat(1, 0, 0, 0), f.canvasNode);
  ASSERT_NE(placed, nullptr);
  f.ui.Refresh();
  EXPECT_EQ(placed->GetComponent<UiRect>()->WorldRect().Center(), glm::vec2(300, 200));
  EXPECT_EQ(placed->GetComponent<UiRect>()->AnchoredPosition(), glm::vec2(-200, -200));
}

// The anchored position read from a document places the rect relative to the parent it is read
// under, whatever the order of the keys; written back it reads the same.
TEST(UiContent, AnchoredPositionReadsAndWrites) {
  ContentFixture f;
  UiRect& parent = CreateUiNode(f.rt, "Parent", f.canvasNode);
  parent.SetGeometry({0, 0}, {0, 0}, {0, 0}, {200, 200}, {0, 0});
  UiRect& r = CreateUiNode(f.rt, "R", &parent.GetNode());
  std::vector<ContentError> errors;
  ReadContext ctx(f.rt.Types(), nullptr, "screen.json", errors, true);
  const Json j = Json::parse(
      R"({"anchoredPosition": [-10, -10], "anchorMin": [1, 1], "anchorMax": [1, 1], "pivot": [1, 1],
          "sizeDelta": [50, 50]})");
  TypeInfoOf<UiRect>().ReadObject(&r, j, ctx, "UiRect");
  EXPECT_TRUE(errors.empty()) << JoinMessages(errors);
  EXPECT_EQ(r.WorldRect(), (UiBox{{140, 140}, {190, 190}}));
  EXPECT_EQ(TypeInfoOf<UiRect>().WriteObject(&r)["anchoredPosition"], Json::parse("[-10.0, -10.0]"));

  const Json bad = Json::parse(R"({"anchoredPosition": "top"})");
  TypeInfoOf<UiRect>().ReadObject(&r, bad, ctx, "UiRect");
  EXPECT_EQ(errors.size(), 1u);
  EXPECT_EQ(r.AnchoredPosition(), glm::vec2(-10, -10));  // a bad value changes nothing
}

TEST(UiContent, EveryComponentIsRegisteredByName) {
  Runtime rt;
  RegisterUiTypes(rt.Types());
  for (const char* name : {"UiRect", "Canvas", "CanvasScaler", "CanvasGroup", "Image", "RawImage", "Text", "Button",
                           "Toggle", "TextInput", "Dropdown", "LayoutElement", "ContentSizeFitter",
                           "HorizontalLayoutGroup", "VerticalLayoutGroup", "GridLayoutGroup"}) {
    EXPECT_NE(rt.Types().FindComponent(name), nullptr) << name;
  }
  EXPECT_NE(rt.Types().FindAsset("Sprite"), nullptr);
  EXPECT_NE(TypeInfoOf<Dropdown>().Find("options"), nullptr);
  EXPECT_NE(TypeInfoOf<Button>().Find("interactable"), nullptr);  // inherited settings are listed
}

}  // namespace
}  // namespace cg
