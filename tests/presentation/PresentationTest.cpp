// Lighting switches, camera followers, text shadows and paint colours.
#include "app/GameTypes.h"
#include "platform/core/Random.h"
#include "platform/render/Camera.h"
#include "platform/render/Light.h"
#include "platform/render/Material.h"
#include "platform/render/RenderWorld.h"
#include "platform/scene/Node.h"
#include "platform/scene/Runtime.h"
#include "platform/ui/Ui.h"
#include "presentation/CameraLocationTracker.h"
#include "presentation/ColorPicker.h"
#include "presentation/LightingControl.h"
#include "presentation/SimpleShadow.h"
#include "ui/CopyText.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>

namespace cg {
namespace {

// Drives the paint picker, the lighting switches, the camera followers and the text shadow inside
// a real Runtime, and checks the nodes, materials and settings they leave behind. The fixture
// registers the game types before a test body runs; a test then adds components, fills their
// fields and steps a frame, since most of the checked effects appear during the frame. The
// lighting switches are static and outlive a test, so the derived fixture sets them back on both
// sides of it. HeightScale, FixedX and ShadowTint are plain functions and are checked directly
// with hand-worked values.
class PresentationFixture : public ::testing::Test {
 protected:
  void SetUp() override { RegisterGameTypes(rt.Types()); }
  // Steps the runtime once by a thirtieth of a second. Set a component's fields before the first
  // call, because its start-up work reads them during that frame.
  void Frame() { rt.Frame(1.0 / 30); }
  Runtime rt;
};

// ---- paint ---------------------------------------------------------------------------------------

TEST_F(PresentationFixture, EveryColourHasOneSharedMaterialMadeFromTheBase) {
  auto* picker = rt.CreateNode("EnemyPaint")->AddComponent<ColorPicker>();
  picker->BaseMaterial = std::make_shared<Material>("Standard", "Body");
  picker->BaseMaterial->SetMainColor({0.2f, 0.3f, 0.4f, 1.f});
  const Color red{1.f, 0.f, 0.f, 1.f}, blue{0.f, 0.f, 1.f, 1.f};
  picker->Colors = {red, blue};
  std::set<Material*> made;
  // If both colours are equally likely, forty draws all landing on one of them has a chance of 2 /
  // 2^40, about 2e-12, so the count of two below does not fail by bad luck.
  for (int i = 0; i < 40; ++i) {
    const std::shared_ptr<Material> m = picker->GetRandomColorMaterial();
    ASSERT_NE(m, nullptr);
    made.insert(m.get());
    const Color paint = m->GetColor(ColorPicker::ColorPaint);
    EXPECT_TRUE(paint == red || paint == blue);
    // The painted copy keeps the base's main colour: paint goes into a colour slot of its own and
    // does not overwrite this one.
    EXPECT_EQ(m->MainColor(), picker->BaseMaterial->MainColor());
  }
  EXPECT_EQ(made.size(), 2u) << "forty draws over two colours make exactly two materials";
  EXPECT_EQ(picker->SavedMaterials.size(), 2u);
  EXPECT_FALSE(picker->BaseMaterial->HasColor(ColorPicker::ColorPaint)) << "the base stays unpainted";
}

TEST_F(PresentationFixture, TwoRequestsForTheOnlyColourReturnTheSameMaterial) {
  auto* picker = rt.CreateNode("EnemyPaint")->AddComponent<ColorPicker>();
  picker->BaseMaterial = std::make_shared<Material>();
  picker->Colors = {{0.5f, 0.5f, 0.f, 1.f}};
  // Comparing shared pointers compares the objects they hold, so two equal-looking copies would
  // fail. The order in which the two calls run is unspecified, but it does not matter here.
  EXPECT_EQ(picker->GetRandomColorMaterial(), picker->GetRandomColorMaterial());
}

// ---- lighting ------------------------------------------------------------------------------------

class LightingFixture : public PresentationFixture {
 protected:
  // The base SetUp comes first so the game types are registered before LightingControl is added.
  // The control's fields are filled in after AddComponent but before any frame, so they are in
  // place when it starts.
  void SetUp() override {
    PresentationFixture::SetUp();
    LightingControl::EnableShadows = true;
    LightingControl::EnableAdvancedAmbient = true;
    sun = rt.CreateNode("Sun");
    sun->AddComponent<Light>();
    control = rt.CreateNode("Lighting")->AddComponent<LightingControl>();
    control->mainSceneLight = sun;
    // The null third entry stands for an empty slot in the list: the control has to step over it
    // while switching keywords on the two real materials.
    control->modifiedMaterials = {std::make_shared<Material>(), std::make_shared<Material>(), nullptr};
    control->LitMat = std::make_shared<Material>();
    control->LitProbe = std::make_shared<Texture2D>(2, 2, "probes/Lit.png");
    control->SkyboxMat = std::make_shared<Material>("Sky");
    control->SkyBoxMap = std::make_shared<CubeTexture>("sky/Clouds");
  }
  // Runs even when a test stops at a fatal assertion, so switches turned off in a test do not leak
  // into the next one.
  void TearDown() override {
    LightingControl::EnableShadows = true;
    LightingControl::EnableAdvancedAmbient = true;
  }
  Node* sun = nullptr;
  LightingControl* control = nullptr;
};

TEST_F(LightingFixture, StartKeepsTheScreenAwakeSetsTheFrameRateAndSwitchesTheFeaturesOn) {
  control->targetFrameRate = 30;
  Frame();
  const QualitySettings& q = RenderWorld::Of(rt).Quality();
  EXPECT_EQ(q.targetFrameRate, 30);
  EXPECT_EQ(q.screenSleep, ScreenSleep::NeverSleep);
  for (const auto& m : control->modifiedMaterials) {
    // Skips the deliberate empty slot from SetUp, which has no keywords to check.
    if (!m) continue;
    EXPECT_TRUE(m->IsKeywordEnabled("SHADOW_ON"));
    EXPECT_TRUE(m->IsKeywordEnabled("ADVAMBIENT_ON"));
    EXPECT_TRUE(m->IsKeywordEnabled("ADVFOG_ON"));
    EXPECT_FALSE(m->IsKeywordEnabled("ADVFOG_OFF"));
  }
  EXPECT_TRUE(sun->ActiveSelf());
  // The material must show the very texture held by the control, not a copy of it.
  EXPECT_EQ(control->LitMat->MainTexture(), control->LitProbe);
  EXPECT_EQ(control->SkyboxMat->GetTexture("_Tex"), control->SkyBoxMap);
}

TEST_F(LightingFixture, TheSwitchesTurnFeaturesAndTheMainLightOff) {
  // AdvancedFog belongs to this one control, while the other two switches are static. The first
  // frame runs with shadows and ambient still on, so the UpdateLighting call after it tests
  // turning them off rather than merely starting off.
  control->AdvancedFog = false;
  Frame();
  LightingControl::EnableShadows = false;
  LightingControl::EnableAdvancedAmbient = false;
  control->UpdateLighting();
  const auto& m = control->modifiedMaterials[0];
  EXPECT_FALSE(m->IsKeywordEnabled("SHADOW_ON"));
  EXPECT_FALSE(m->IsKeywordEnabled("ADVAMBIENT_ON"));
  EXPECT_FALSE(m->IsKeywordEnabled("ADVFOG_ON"));
  // Fog works with a pair of keywords, of which one is on at a time; shadows and ambient are
  // checked through a single keyword that is on or off.
  EXPECT_TRUE(m->IsKeywordEnabled("ADVFOG_OFF"));
  EXPECT_FALSE(sun->ActiveSelf());
  // Only shadows come back on while the advanced ambient stays off, which shows that the main
  // light's node follows the shadow switch alone.
  LightingControl::EnableShadows = true;
  control->UpdateLighting();
  EXPECT_TRUE(sun->ActiveSelf());
  EXPECT_TRUE(m->IsKeywordEnabled("SHADOW_ON"));
}

// ---- camera followers ----------------------------------------------------------------------------

TEST(FaceCameraScale, StretchesUpTo1375AsTheCameraLooksDown) {
  struct Case {
    glm::vec3 dir;
    float expected;
  };
  // The value a is the camera's height angle divided by 90 degrees. At 60 degrees a is 2/3, yet
  // only half of the extra 0.375 is applied, giving 1.1875; a straight line from 0 to 1 would give
  // 1.25, so the rise is not linear in a.
  const Case cases[] = {
      {{0.f, 0.f, 1.f}, 1.f},                   // level: a = 0
      {{0.f, 1.f, 0.f}, 1.375f},                // from straight above: a = 1
      {{0.f, -1.f, 0.f}, 1.f},                  // from below: a = -1, clamped
      {{0.f, std::sin(glm::radians(60.f)), std::cos(glm::radians(60.f))}, 1.f + 0.375f * 0.5f},  // a = 2/3
      {{0.f, 0.f, 0.f}, 1.f},                   // no direction
  };
  for (const Case& c : cases) EXPECT_NEAR(FaceCamera::HeightScale(c.dir), c.expected, 1e-5f);
}

TEST(AspectRatioFixX, ScalesTheOffsetAndKeepsItWithoutAnAspect) {
  // The arguments are the offset, the initial aspect and the current aspect, with a further 5%
  // added: 3 / 1.5 * 0.5 * 1.05 = 1.05. When either aspect is zero the offset comes back
  // unchanged.
  EXPECT_NEAR(AspectRatioFix::FixedX(3.f, 1.5f, 0.5f), 3.f / 1.5f * 0.5f * 1.05f, 1e-6f);
  EXPECT_EQ(AspectRatioFix::FixedX(3.f, 0.f, 0.5f), 3.f) << "no division by a zero initial aspect";
  EXPECT_EQ(AspectRatioFix::FixedX(3.f, 1.5f, 0.f), 3.f) << "an unknown aspect does not collapse the offset";
}

TEST_F(PresentationFixture, BillboardsAndFollowersTrackTheTaggedCamera) {
  RenderWorld::Of(rt).SetDisplay({500, 1000, 0.f});
  Node* camNode = rt.CreateNode("Cam");
  camNode->SetTag("MainCamera");
  camNode->SetLocalPosition({0.f, 10.f, -10.f});
  camNode->SetLocalEulerAngles({90.f, 0.f, 0.f});  // looking straight down
  auto* cam = camNode->AddComponent<Camera>();
  cam->fieldOfView = 50.f;
  auto* tracker = rt.CreateNode("Tracker")->AddComponent<CameraLocationTracker>();
  // The tracker finds its camera by this tag, so it must match the one given to the camera's node
  // above.
  tracker->RuntimeCamTag = "MainCamera";
  Node* billboard = rt.CreateNode("Billboard");
  // The line from here to the camera is (0, 10, -15), only about 34 degrees above level. The full
  // stretch of 1.375 expected below therefore comes from the camera's downward view, not from
  // where it stands.
  billboard->SetLocalPosition({0.f, 0.f, 5.f});
  billboard->AddComponent<FaceCamera>();
  Node* follower = rt.CreateNode("Follower");
  follower->AddComponent<MatchOrientation>();
  Node* mirror = rt.CreateNode("Mirror");
  mirror->AddComponent<MirrorMainCamera>();
  Frame();

  EXPECT_EQ(CameraLocationTracker::FOV, 50.f);
  EXPECT_NEAR(CameraLocationTracker::Aspect, 0.5f, 1e-6f);
  EXPECT_EQ(CameraLocationTracker::TrackedCamera(), camNode);
  EXPECT_EQ(tracker->frameCount, 1);
  EXPECT_NEAR(glm::distance(follower->Position(), glm::vec3(0.f, 10.f, -10.f)), 0.f, 1e-5f);
  // A quaternion and its negative describe the same rotation, so the sign of the dot product is
  // dropped.
  EXPECT_NEAR(glm::abs(glm::dot(mirror->Rotation(), camNode->Rotation())), 1.f, 1e-5f);
  EXPECT_NEAR(billboard->LocalScale().y, 1.375f, 1e-4f) << "seen from straight above";

  camNode->SetLocalEulerAngles({0.f, 0.f, 0.f});  // level, looking along +Z
  Frame();
  EXPECT_NEAR(billboard->LocalScale().y, 1.f, 1e-4f);
  // The billboard turns to face back along the camera's view, towards the camera's side.
  EXPECT_LT(billboard->Forward().z, -0.9f);
}

// ---- text shadow ---------------------------------------------------------------------------------

TEST_F(PresentationFixture, AWhiteShadowColourGivesAHalfBlackCopyRightAndDownDrawnFirst) {
  Node* canvas = rt.CreateNode("Canvas");
  canvas->AddComponent<Canvas>();
  UiRect& rect = CreateUiNode(rt, "Score", canvas);
  rect.SetGeometry({0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {200.f, 50.f}, {10.f, 20.f});
  auto* label = rect.GetNode().AddComponent<Text>();
  label->text = "120";
  label->color = {1.f, 0.9f, 0.2f, 1.f};
  // The shadow's colour is left at its default, for which the half-black tint is expected below.
  // The copy is made during the frame, after the label's text and colour have been set.
  rect.GetNode().AddComponent<SimpleShadow>();
  Frame();

  ASSERT_EQ(canvas->ChildCount(), 1u);
  // A holder with the label's name has taken the label's place under the canvas, with the shadow
  // as child 0 and the label as child 1. Siblings are drawn in child order, so swapping them would
  // put the shadow on top.
  Node* holder = canvas->Child(0);
  EXPECT_EQ(holder->Name(), "Score");
  ASSERT_EQ(holder->ChildCount(), 2u);
  Node* shadow = holder->Child(0);
  Node* source = holder->Child(1);
  EXPECT_EQ(source, &rect.GetNode()) << "the label is drawn last, over its shadow";
  const Text* shadowText = shadow->GetComponent<Text>();
  ASSERT_NE(shadowText, nullptr);
  EXPECT_EQ(shadowText->color, (Color{0.f, 0.f, 0.f, 0.5f}));
  EXPECT_EQ(label->color, (Color{1.f, 0.9f, 0.2f, 1.f}));
  const glm::vec3 offset = shadow->Position() - source->Position();
  EXPECT_NEAR(offset.x, 3.f, 1e-4f);
  // Y points up, so the negative offset moves the shadow down.
  EXPECT_NEAR(offset.y, -3.5f, 1e-4f);
  EXPECT_EQ(shadow->GetComponent<SimpleShadow>(), nullptr) << "a copy with its own shadow would copy itself forever";
  EXPECT_NE(shadow->GetComponent<CopyText>(), nullptr);

  label->text = "340";
  Frame();
  EXPECT_EQ(shadowText->text, "340") << "the shadow follows the label's wording";
  Frame();
  EXPECT_EQ(rect.GetNode().GetComponent<SimpleShadow>(), nullptr) << "the component removes itself";
  EXPECT_EQ(holder->ChildCount(), 2u) << "and makes one shadow only";
}

TEST_F(PresentationFixture, AColouredShadowKeepsItsColour) {
  // Exact white acts as a marker for the default half-black shadow; another colour passes through
  // with its alpha untouched.
  EXPECT_EQ(SimpleShadow::ShadowTint({0.2f, 0.f, 0.4f, 1.f}), (Color{0.2f, 0.f, 0.4f, 1.f}));
  EXPECT_EQ(SimpleShadow::ShadowTint(Color::White()), (Color{0.f, 0.f, 0.f, 0.5f}));
}

}  // namespace
}  // namespace cg
