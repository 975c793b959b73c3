// The developer tools: input binding, the frame counter, the debug drawing, the debug buttons and
// the panel's live edits of a real enemy unit.
#include "devtools/DebugButtons.h"
#include "devtools/DebugDraw.h"
#include "devtools/DevPanel.h"
#include "devtools/DevSettings.h"
#include "devtools/FPSCounter.h"
#include "enemies/EnemyData.h"
#include "enemies/EnemyObject.h"
#include "level/AILevelController.h"
#include "platform/render/RenderWorld.h"
#include "platform/scene/Runtime.h"
#include "platform/store/KeyValueStore.h"
#include "platform/ui/Ui.h"
#include "support/GameRun.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace cg {
namespace {

// ---- binding an input ------------------------------------------------------------------------------

class InputBinding : public ::testing::Test {
 protected:
  // The input sits under a canvas as in real UI. The runtime owns the component, so the raw
  // pointer is good for the length of one test.
  void SetUp() override {
    Node* canvas = rt.CreateNode("Canvas");
    canvas->AddComponent<Canvas>();
    input = CreateUiNode(rt, "Input", canvas).GetNode().AddComponent<TextInput>();
  }
  Runtime rt;
  TextInput* input = nullptr;
};

TEST_F(InputBinding, ShowsTheValueWithAPointAndAppliesOnlyTextThatParses) {
  float value = 12.5f;
  int earlier = 0;
  // Added before the binding, so a count of zero at the end shows that SetupInputField clears
  // former listeners and does not merely add its own.
  input->onValueChanged.AddListener([&](const std::string&) { ++earlier; });
  DevSettings::SetupInputField(input, value, [&](float v) { value = v; });
  EXPECT_EQ(input->GetText(), "12.5");

  struct Case {
    const char* text;
    float expected;  // the value after the edit
  };
  const Case cases[] = {
      {"40", 40.f},     {"0.25", 0.25f}, {"-3", -3.f},   {" 7 ", 7.f},    {"+2", 2.f},
      {"abc", 2.f},     {"1.5x", 2.f},   {"", 2.f},      {"-", 2.f},      {"1,5", 2.f},
      {"nan", 2.f},     {"inf", 2.f},    {"1e2", 100.f},
  };
  // The rows build on each other because value carries over. After "+2" it is 2, and each rejected
  // text must leave that 2 in place. The closing "1e2" shows that a valid text is still accepted
  // after a run of bad ones. Every number here is exact in a float, so plain equality is enough.
  for (const Case& c : cases) {
    input->SetText(c.text);
    EXPECT_EQ(value, c.expected) << "after \"" << c.text << "\"";
  }
  EXPECT_EQ(earlier, 0) << "the earlier listener was removed";
}

TEST_F(InputBinding, RebindingReplacesTheFormerTarget) {
  float a = 1.f, b = 2.f;
  DevSettings::SetupInputField(input, a, [&](float v) { a = v; });
  DevSettings::SetupInputField(input, b, [&](float v) { b = v; });
  input->SetText("9");
  EXPECT_EQ(a, 1.f);
  EXPECT_EQ(b, 9.f);
  // One listener means the second binding took the place of the first. Two would write the same
  // text into both values.
  EXPECT_EQ(input->onValueChanged.ListenerCount(), 1u);
}

// ---- frame counter ---------------------------------------------------------------------------------

TEST(FrameCounter, ShowsTheFramesOfEachPeriodDividedByThePeriod) {
  Runtime rt;
  Node* canvas = rt.CreateNode("Canvas");
  canvas->AddComponent<Canvas>();
  Node& node = CreateUiNode(rt, "Fps", canvas).GetNode();
  auto* label = node.AddComponent<Text>();
  // A placeholder that the counter would not write itself, so the test can tell "not refreshed
  // yet" from a real reading.
  label->text = "-";
  auto* fps = node.AddComponent<FPSCounter>();
  fps->frequency = 0.5f;
  // The counter was given no label: it picked up the Text on its own node.
  EXPECT_EQ(fps->textMesh, label);
  // 14 frames of 1/30 s make about 0.467 s, short of the 0.5 s period. The fifteenth completes it,
  // and 15 / 0.5 gives 30.
  for (int i = 0; i < 14; ++i) rt.Frame(1.0 / 30);
  EXPECT_EQ(label->text, "-") << "not refreshed before half a second";
  rt.Frame(1.0 / 30);
  EXPECT_EQ(label->text, "30");
  EXPECT_EQ(fps->frameCount, 0);
  EXPECT_EQ(fps->timer, 0.f);
  // Ten frames of 0.05 s fill the next period: 10 / 0.5 = 20. A frame count or timer left over
  // from the first period would spoil this figure, which is why both are checked for zero above.
  for (int i = 0; i < 10; ++i) rt.Frame(1.0 / 20);
  EXPECT_EQ(label->text, "20");
  // 61 / 2 = 30.5 goes up to 31, where cutting off the fraction would give 30.
  EXPECT_EQ(FPSCounter::Rate(61, 2.f), 31) << "rounded to the nearest";
  EXPECT_EQ(FPSCounter::Rate(10, 0.f), 0) << "no division by a zero period";
}

// ---- debug drawing -------------------------------------------------------------------------------

TEST(DebugDrawing, CirclePointsFollowTheFormula) {
  const glm::vec3 c(1.f, 2.f, 3.f);
  const float r = 2.f;
  // The three normals cover the ordinary case, the one parallel to up, and a slanted one that is
  // not of unit length. The last becomes about (0.707, 0.707, 0), so PlaneVectors has to normalize
  // its input.
  for (const glm::vec3 n : {glm::vec3(0.f, 0.f, 1.f), glm::vec3(0.f, 1.f, 0.f), glm::vec3(1.f, 1.f, 0.f)}) {
    const auto [p, q] = DebugDraw::PlaneVectors(n);
    const glm::vec3 un = glm::normalize(n);
    // The cross product of up with a normal close to up is almost zero and gives no usable
    // direction, so another base axis takes over there. For n = up, the left axis gives p = (0, 0,
    // -1) and q = (-1, 0, 0).
    const bool nearUp = std::abs(un.y) >= 0.99f;
    const glm::vec3 base = nearUp ? glm::vec3(-1.f, 0.f, 0.f) : glm::vec3(0.f, 1.f, 0.f);
    const glm::vec3 expectP = glm::normalize(glm::cross(base, un));
    EXPECT_NEAR(glm::distance(p, expectP), 0.f, 1e-6f);
    EXPECT_NEAR(glm::distance(q, glm::cross(un, expectP)), 0.f, 1e-6f);
    const auto points = DebugDraw::CirclePoints(c, p, q, r);
    // Twenty steps of pi / 10, or 18 degrees, need 21 points, the last falling on the first again.
    ASSERT_EQ(points.size(), 21u);
    EXPECT_NEAR(glm::distance(points[0], c + p * r), 0.f, 1e-6f);
    for (int k = 1; k <= 20; ++k) {
      const float a = static_cast<float>(k) * std::numbers::pi_v<float> / 10.f;
      const glm::vec3 expected = c + (p * std::cos(a) + q * std::sin(a)) * r;
      EXPECT_NEAR(glm::distance(points[static_cast<size_t>(k)], expected), 0.f, 1e-5f) << k;
      EXPECT_NEAR(glm::distance(points[static_cast<size_t>(k)], c), r, 1e-5f);
      EXPECT_NEAR(glm::dot(points[static_cast<size_t>(k)] - c, un), 0.f, 1e-5f) << "in the plane across n";
    }
    EXPECT_NEAR(glm::distance(points[20], points[0]), 0.f, 1e-5f) << "the circle closes";
  }
  // Normal along forward: p is right, q is up, so a quarter turn (k = 5) is straight up.
  const auto [p, q] = DebugDraw::PlaneVectors({0.f, 0.f, 1.f});
  EXPECT_NEAR(glm::distance(DebugDraw::CirclePoints(c, p, q, r)[5], c + glm::vec3(0.f, r, 0.f)), 0.f, 1e-5f);
}

TEST(DebugDrawing, ShapesAddTheirSegmentsWhichExpireAfterTheirDuration) {
  Runtime rt;
  RenderWorld& world = RenderWorld::Of(rt);
  DebugDraw::Circle({0.f, 0.f, 0.f}, {0.f, 1.f, 0.f}, 1.f, Color::White());
  EXPECT_EQ(world.Debug().Lines().size(), 20u);
  // The sphere adds 60 segments, as many as three circles, on top of the 20 already there.
  DebugDraw::Sphere({0.f, 0.f, 0.f}, 1.f, Color::White(), 1.f);
  EXPECT_EQ(world.Debug().Lines().size(), 80u);
  rt.Frame(1.0 / 30);
  EXPECT_EQ(world.Debug().Lines().size(), 60u) << "the circle lasted one frame, the sphere a second";
  // 40 frames come to 1.33 s, past the sphere's one second.
  for (int i = 0; i < 40; ++i) rt.Frame(1.0 / 30);
  EXPECT_TRUE(world.Debug().Lines().empty());

  DebugDraw::Cylinder({0.f, 0.f, 0.f}, {0.f, 1.f, 0.f}, 1.f, 2.f, Color::White(), 0.f);
  EXPECT_EQ(world.Debug().Lines().size(), 60u);  // two circles and twenty sides
  // Skipping 40 lines relies on the two circles being added before the sides. Each side is 4 long
  // because the size of 2 reaches that far to both sides of the centre.
  for (const DebugLine& l : std::span(world.Debug().Lines()).subspan(40))
    EXPECT_NEAR(glm::distance(l.from, l.to), 4.f, 1e-5f) << "the sides join the two ends";
  // No frame runs between these shapes, so nothing expires by itself. Without the clearing, each
  // count would include the shape before it.
  world.Debug().Clear();
  DebugDraw::Capsule({0.f, 0.f, 0.f}, {0.f, 1.f, 0.f}, 0.5f, 3.f, Color::White(), 0.f);
  EXPECT_EQ(world.Debug().Lines().size(), 100u);  // two end circles and the cylinder
  world.Debug().Clear();
  DebugDraw::Arrow({0.f, 0.f, 0.f}, 90.f, Color::White(), 2.f, 0.25f, 1.f, 0.f);
  ASSERT_EQ(world.Debug().Lines().size(), 7u);
  const auto outline = DebugDraw::ArrowOutline({0.f, 0.f, 0.f}, {1.f, 0.f, 0.f}, 2.f, 0.25f, 1.f);
  EXPECT_NEAR(glm::distance(outline[3], glm::vec3(2.f, 0.f, 0.f)), 0.f, 1e-5f) << "the tip at the length";
  EXPECT_NEAR(glm::distance(world.Debug().Lines()[2].to, glm::vec3(2.f, 0.f, 0.f)), 0.f, 1e-5f)
      << "90 degrees about up turns forward to the right";
  EXPECT_NEAR(std::abs(outline[0].z), 0.3f, 1e-5f) << "the shaft's half-width";
  EXPECT_NEAR(outline[1].x, 1.5f, 1e-5f) << "the shaft ends where the head starts";
}

// ---- debug buttons -----------------------------------------------------------------------------------

TEST(DebugButtonsTest, ClearPrefsAndQuitDeletesEveryKeyAndQuits) {
  Runtime rt;
  // One text and one number, both flushed, so that the deletion must cover values of either type
  // that were already written out.
  rt.Store().SetString("_playerDataSave", "{}");
  rt.Store().SetInt("gamesPlayedSaveName", 3);
  rt.Store().Flush();
  Node* canvas = rt.CreateNode("Canvas");
  canvas->AddComponent<Canvas>();
  auto* button = CreateUiNode(rt, "Clear", canvas).GetNode().AddComponent<Button>();
  // Set up as content would: the settings are in place before the component wakes.
  Node* holder = rt.CreateNode("Holder");
  holder->SetActive(false);
  auto* buttons = rt.CreateNode("DebugButtons", holder)->AddComponent<DebugButtons>();
  buttons->dontDestroyOnLoad = false;
  buttons->clearPrefsAndQuit = button;
  holder->SetActive(true);
  rt.Frame(1.0 / 30);
  // The component hooked itself to the button when it woke. The method is then called directly, so
  // the outcome does not depend on pointer input.
  EXPECT_EQ(button->ListenerCount(), 1u);
  buttons->ClearPrefsAndQuit();
  EXPECT_FALSE(rt.Store().HasKey("_playerDataSave"));
  EXPECT_FALSE(rt.Store().HasKey("gamesPlayedSaveName"));
  EXPECT_TRUE(rt.QuitRequested());
}

// ---- the panel in the game ---------------------------------------------------------------------------

TEST(DevPanelInGame, HiddenFromThePlayerAndOpenedByF1WithTheDebugLines) {
  test::GameRun run;
  ASSERT_TRUE(run.Boot());
  Node* window = run.rt.FindNode("DevTools");
  ASSERT_NE(window, nullptr);
  auto* panel = window->GetComponent<DevPanel>();
  ASSERT_NE(panel, nullptr);
  EXPECT_FALSE(panel->IsOpen());
  EXPECT_FALSE(RenderWorld::Of(run.rt).Debug().Shown());
  run.input->PressKey(Key::F1);
  // Frames must run before the check, because the key press is acted on during a frame and not
  // inside PressKey.
  run.Frames(2);
  EXPECT_TRUE(panel->IsOpen());
  EXPECT_TRUE(RenderWorld::Of(run.rt).Debug().Shown());
  run.input->PressKey(Key::F1);
  run.Frames(2);
  EXPECT_FALSE(panel->IsOpen());
}

TEST(DevPanelInGame, EditsAUnitsDataHealthAndItsPartsLive) {
  test::GameRun run;
  ASSERT_TRUE(run.Boot(1.5));  // the director has preloaded the level's units by now
  AILevelController* director = AILevelController::instance;
  ASSERT_NE(director, nullptr);
  // The waves hold handles whose node may be gone, so Get is tested first. The first live unit
  // found is kept, whatever its type.
  EnemyObject* unit = nullptr;
  for (const auto& wave : director->spawnedPlanes)
    for (const Handle<Node>& n : wave)
      if (Node* node = n.Get(); node && !unit) unit = node->GetComponent<EnemyObject>();
  ASSERT_NE(unit, nullptr);
  ASSERT_FALSE(unit->myDestruct.empty());
  // The data is fetched by name and not from the unit, so the two need not belong together. The
  // panel edits the pair it is handed.
  EnemyData* data = run.content->GetAsset<EnemyData>("LightFighter");
  ASSERT_NE(data, nullptr);

  Node* devTools = run.rt.FindNode("DevTools");
  ASSERT_NE(devTools, nullptr);
  Node* windowNode = devTools->Find("Window");
  ASSERT_NE(windowNode, nullptr);
  auto* settings = windowNode->GetComponent<DevSettings>();
  ASSERT_NE(settings, nullptr);
  EditingPlane plane;
  plane.Name = "Tested";
  plane.EnemyObject = unit;
  plane.EnemyData = data;
  settings->SetEdit(plane);
  run.Frames(1);

  TextInput* health = settings->HealthInputField.Get();
  ASSERT_NE(health, nullptr);
  EXPECT_EQ(health->GetText(), DevSettings::FormatValue(data->health));
  health->SetText("321.5");
  EXPECT_EQ(data->health, 321.5f);
  // Text that does not parse leaves the asset at the last accepted value, the same rule as in the
  // binding tests above.
  health->SetText("lots");
  EXPECT_EQ(data->health, 321.5f);

  Node* content = settings->Content.Get();
  ASSERT_NE(content, nullptr);
  ASSERT_EQ(content->ChildCount(), unit->myDestruct.size()) << "one row per part";
  auto* row = content->Child(0)->GetComponent<DamagePart>();
  ASSERT_NE(row, nullptr);
  ASSERT_TRUE(unit->myDestruct[0].obj);
  // Row i stands for myDestruct[i]. The name and both edits are checked against index 0 to prove
  // that link.
  EXPECT_EQ(row->Name->text, unit->myDestruct[0].obj->Name());
  row->Health->SetText("7.25");
  EXPECT_EQ(unit->myDestruct[0].currentHealth, 7.25f);
  row->DamageMultiplier->SetText("3");
  EXPECT_EQ(unit->myDestruct[0].damageMultiplier, 3.f);

  // A second SetEdit replaces the rows rather than adding to them.
  settings->SetEdit(plane);
  // Counting waits for a frame, so that old rows whose removal is put off to the end of the frame
  // are no longer among the children.
  run.Frames(1);
  EXPECT_EQ(content->ChildCount(), unit->myDestruct.size());

  // An edit that arrives after the unit is gone changes nothing and does not crash.
  auto* again = content->Child(0)->GetComponent<DamagePart>();
  // The rows belong to the window, so this one outlives the unit, while the unit pointer must not
  // be used from here on. The row is looked up afresh because the earlier one was part of the set
  // that the second SetEdit replaced.
  run.rt.DestroyImmediate(&unit->GetNode());
  again->Health->SetText("1");
}

}  // namespace
}  // namespace cg
