/*
 * Checks the parts that move or dress the scene: movers that follow the world speed, start
 * positions, drifting clouds, the curtain, shared paint materials and the speed slider. Movers
 * read the speed from a level's world, so their cases build a LevelWorld with an empty level,
 * while the others need no more than a bare Runtime. Time passes only through Frame and RunFrames,
 * and expected positions are worked out from the number of frames and their length. Component
 * fields are set before the first frame, since values such as the world speed are taken at Start.
 */
#include "LevelTestSupport.h"

#include "level/CloudsContainer.h"
#include "level/LazyCloud.h"
#include "level/OpenDoor.h"
#include "level/WorldSpeedDebugger.h"
#include "level/ZMovementPusher.h"
#include "level/ZMovementPusherUpdate.h"
#include "platform/core/Log.h"
#include "platform/pool/ObjectPool.h"
#include "platform/render/Material.h"
#include "platform/render/ParticleSystem.h"
#include "platform/ui/Text.h"
#include "presentation/ColorPicker.h"

#include <gtest/gtest.h>

#include <set>

namespace cg {
namespace {

using test::LevelWorld;

// The same length as a fixed step, so one frame runs exactly one step and steps can be counted as
// frames.
constexpr double kStep = 0.02;

TEST(Movers, APusherMovesItsNodeByTheWorldSpeedEveryStep) {
  struct Case {
    float multiplier;
    float speed;
    float perStep;
  };
  // The movement per step is -speed * multiplier * 0.02. For example 12 * 0.5 * 0.02 gives 0.12
  // towards -x, and a negative multiplier turns the direction round.
  const std::vector<Case> cases = {{1.f, 5.f, -0.1f}, {-2.f, 5.f, 0.2f}, {0.5f, 12.f, -0.12f}};
  for (const Case& c : cases) {
    LevelWorld w;
    w.world.speed = c.speed;
    // A level without enemies is enough here, but there has to be one: a mover without a level
    // stays where it is.
    w.host->level = w.FixedLevel({});
    Node* n = w.rt.CreateNode("Mover");
    n->SetPosition({1.f, 2.f, 3.f});
    auto* mover = n->AddComponent<ZMovementPusher>();
    mover->Multiplier = c.multiplier;
    w.rt.Frame(kStep);  // Start, then the first step
    // With the frame above this makes ten steps, so the first case travels from x = 1 to 1 - 10 *
    // 0.1 = 0.
    for (int i = 0; i < 9; ++i) w.rt.Frame(kStep);
    EXPECT_NEAR(mover->GetDeltaMovement().x, c.perStep, 1e-6f);
    EXPECT_NEAR(n->Position().x, 1.f + 10 * c.perStep, 1e-4f) << c.multiplier << " " << c.speed;
    EXPECT_FLOAT_EQ(n->Position().y, 2.f);
    EXPECT_FLOAT_EQ(n->Position().z, 3.f);
  }
}

TEST(Movers, TheSpeedIsReadOnceAtStart) {
  LevelWorld w;
  w.host->level = w.FixedLevel({});
  auto* mover = w.rt.CreateNode("Mover")->AddComponent<ZMovementPusher>();
  w.rt.Frame(kStep);
  // Ten times the speed would give -1 per step if it were read again. The step stays at -0.1, so a
  // change of speed does not reach a mover that has already started.
  w.world.speed = 50.f;
  w.rt.Frame(kStep);
  EXPECT_NEAR(mover->GetDeltaMovement().x, -0.1f, 1e-6f);
}

TEST(Movers, TheSmoothMoverFollowsItsTargetATenthOfTheWayPerFrame) {
  LevelWorld w;
  w.host->level = w.FixedLevel({});
  Node* n = w.rt.CreateNode("Root");
  auto* mover = n->AddComponent<ZMovementPusherUpdate>();
  // One fixed step per frame (Start comes first in the first one): the target moves -0.1 per frame
  // and the node closes a tenth of the gap after it.
  float expected = 0.f;
  for (int i = 0; i < 20; ++i) {
    w.rt.Frame(kStep);
    const float target = -0.1f * static_cast<float>(i + 1);
    // The target moves first and the gap is closed after it. The first frame gives -0.1 and -0.01,
    // the second -0.2 and -0.01 - 0.019 = -0.029.
    expected += (target - expected) * 0.1f;
    ASSERT_NEAR(mover->DesiredPosition().x, target, 1e-4f) << i;
    ASSERT_NEAR(n->Position().x, expected, 1e-4f) << i;
  }
}

TEST(Movers, SetPositionLeavesNoSmoothingBehind) {
  LevelWorld w;
  w.host->level = w.FixedLevel({});
  Node* n = w.rt.CreateNode("Root");
  auto* mover = n->AddComponent<ZMovementPusherUpdate>();
  mover->Multiplier = -1.f;  // towards +x, as the world root travels
  w.rt.RunFrames(30, kStep);
  // After 30 frames the target is at 3.0 and the node trails it by about 0.86; the gap would
  // settle at 0.9.
  ASSERT_GT(mover->DesiredPosition().x - n->Position().x, 0.5f) << "the node lags behind its target";
  // Both the node and its target have to jump. If the target stayed behind at 3.0, the next frame
  // would pull the node to about 0.31 instead of 0.01.
  mover->SetPosition(glm::vec3(0.f));
  EXPECT_EQ(n->Position(), glm::vec3(0.f));
  w.rt.Frame(kStep);
  // The next frame starts from the new place: one step of the target, a tenth of it for the node.
  EXPECT_NEAR(mover->DesiredPosition().x, 0.1f, 1e-5f);
  EXPECT_NEAR(n->Position().x, 0.01f, 1e-5f);
}

TEST(Movers, WithoutALevelAMoverStaysStillAndSaysWhy) {
  // A bare Runtime has no host and no level, so the mover finds no speed to take. The warning
  // names the node, which is how the stray one can be found in a scene.
  Runtime rt;
  LogCapture log;
  Node* n = rt.CreateNode("Stray");
  n->AddComponent<ZMovementPusher>();
  rt.RunFrames(5, kStep);
  EXPECT_EQ(n->Position(), glm::vec3(0.f));
  EXPECT_TRUE(log.Contains(LogLevel::Warning, "Stray"));
}

TEST(PlaneStartPositioner, RoadsZeroAndOnePlaceTheUnitAndOthersLeaveIt) {
  Runtime rt;
  auto* p = rt.CreateNode("Unit")->AddComponent<PlaneStartPositioner>();
  p->FirstPosition = {-2.f, 1.f, 15.f};
  p->SecondPosition = {2.f, 1.f, 15.f};
  const glm::vec3 start{9.f, 9.f, 9.f};
  const std::vector<std::pair<int, glm::vec3>> cases = {
      {0, p->FirstPosition}, {1, p->SecondPosition}, {2, start}, {-1, start}};
  for (const auto& [road, expected] : cases) {
    // Puts the unit back before each case; otherwise roads 2 and -1 would be compared with the
    // place left by the case before.
    p->GetNode().SetLocalPosition(start);
    p->SetPosition(road);
    EXPECT_EQ(p->GetNode().LocalPosition(), expected) << road;
  }
}

TEST(PlaneStartPositioner, CopyingAPositionTooCloseToTheOtherIsRefused) {
  Runtime rt;
  auto* p = rt.CreateNode("Unit")->AddComponent<PlaneStartPositioner>();
  p->FirstPosition = {-2.f, 0.f, 0.f};
  p->SecondPosition = {2.f, 0.f, 0.f};
  LogCapture log;
  // 0.4 away from the second position, which is too close. The distance that counts is the one to
  // the other position, not to the one being replaced.
  p->GetNode().SetLocalPosition({2.4f, 0.f, 0.f});
  p->CopyToFirstPosition();
  EXPECT_TRUE(log.Contains(LogLevel::Error, "Position to close to SecondPosition"));
  EXPECT_EQ(p->FirstPosition, glm::vec3(-2.f, 0.f, 0.f));
  // The same check the other way round: 0.3 away from the first position. A refused copy logs an
  // error and leaves the stored position as it was.
  p->GetNode().SetLocalPosition({-2.3f, 0.f, 0.f});
  p->CopyToSecondPosition();
  EXPECT_TRUE(log.Contains(LogLevel::Error, "Position to close to FirstPosition"));
  EXPECT_EQ(p->SecondPosition, glm::vec3(2.f, 0.f, 0.f));
  // About 2.24 away from the second position, far enough to be accepted.
  p->GetNode().SetLocalPosition({0.f, 0.f, 1.f});
  p->CopyToFirstPosition();
  EXPECT_EQ(p->FirstPosition, glm::vec3(0.f, 0.f, 1.f));
}

TEST(Clouds, ACloudDriftsAndGoesBackToThePoolOnTheFirstFramePastItsLife) {
  Runtime rt;
  RegisterLevelTypes(rt.Types());
  Node* tmpl = rt.CreateDetachedNode("Cloud");
  tmpl->AddComponent<LazyCloud>();
  Node* c = rt.Pool().Spawn(tmpl, {0.f, 5.f, 0.f}, glm::quat(1.f, 0.f, 0.f, 0.f));
  auto* cloud = c->GetComponent<LazyCloud>();
  ASSERT_TRUE(cloud);
  cloud->lifeTime = 10.5f;
  cloud->speed = 6.f;
  constexpr double kFrame = 1.0 / 30.0;
  // The life is over only when it is exceeded: at exactly 10.5 s the cloud is still there, and the
  // next frame sends it back.
  rt.RunFrames(315, kFrame);  // exactly 10.5 s
  EXPECT_TRUE(c->ActiveSelf());
  EXPECT_NEAR(c->Position().x, -6.f * 10.5f, 1e-2f);
  rt.Frame(kFrame);
  EXPECT_FALSE(c->ActiveSelf());
  // The cloud is not destroyed but waits in the pool under its template, ready for the next Spawn.
  EXPECT_EQ(rt.Pool().WaitingCount(tmpl), 1u);
}

TEST(Clouds, TheContainerPublishesItsTemplatesWhileItLives) {
  Runtime rt;
  EXPECT_TRUE(CloudsContainer::GetClouds().empty());
  Node* tmpl = rt.CreateDetachedNode("Cloud");
  Node* n = rt.CreateNode("Clouds");
  auto* container = n->AddComponent<CloudsContainer>();
  // The list is filled after the component was added and still shows up below, so GetClouds does
  // not hand out a copy taken when the container was created.
  container->Clouds = {TemplateRef(tmpl)};
  ASSERT_EQ(CloudsContainer::GetClouds().size(), 1u);
  EXPECT_EQ(CloudsContainer::GetClouds()[0].Get(), tmpl);
  // The list is shared through a static call, so it has to empty itself with its container, or
  // later users would find the templates of a scene that is gone.
  rt.DestroyImmediate(n);
  EXPECT_TRUE(CloudsContainer::GetClouds().empty());
}

TEST(OpenDoor, TheCurtainClosesAfterItsIntervalAndOpensAgainAfterAnother) {
  Runtime rt;
  Node* n = rt.CreateNode("Curtain");
  Node* fx = rt.CreateNode("Fx", n);
  auto* p = fx->AddComponent<ParticleSystem>();
  // With automatic play off, the door is the only thing here that can start the effect.
  p->playOnAwake = false;
  p->prewarm = true;
  // The child is not in the door's list. It shows that switching prewarm off reaches the systems
  // below a listed one.
  auto* child = rt.CreateNode("Child", fx)->AddComponent<ParticleSystem>();
  child->playOnAwake = false;
  child->prewarm = true;
  auto* door = n->AddComponent<OpenDoor>();
  door->systems = {p};
  door->isOpen = true;
  door->interval = 10.f;
  constexpr double kFrame = 0.1;
  rt.Frame(kFrame);
  EXPECT_TRUE(door->isOpen);
  // The effect is the closed curtain: it is silent while the door is open and plays while it is
  // shut.
  EXPECT_FALSE(p->IsPlaying());
  EXPECT_FALSE(child->prewarm) << "prewarming is switched off below the curtain's effects";
  // The checks stand 0.2 s to either side of 10 s and 20 s, so they do not depend on which exact
  // frame the switch falls on.
  rt.RunFrames(97, kFrame);  // 9.8 s
  EXPECT_TRUE(door->isOpen);
  rt.RunFrames(4, kFrame);  // 10.2 s
  EXPECT_FALSE(door->isOpen);
  EXPECT_TRUE(p->IsPlaying());
  EXPECT_FALSE(p->prewarm);
  rt.RunFrames(96, kFrame);  // 19.8 s
  EXPECT_FALSE(door->isOpen);
  rt.RunFrames(4, kFrame);  // 20.2 s
  EXPECT_TRUE(door->isOpen);
  EXPECT_FALSE(p->IsPlaying());
}

TEST(ColorPicker, EveryColourHasOneSharedMaterialCopiedFromTheBase) {
  Runtime rt;
  auto* picker = rt.CreateNode("Picker")->AddComponent<ColorPicker>();
  picker->BaseMaterial = std::make_shared<Material>("Standard", "Paint");
  picker->BaseMaterial->SetFloat("_Glossiness", 0.3f);
  picker->Colors = {Color(1.f, 0.f, 0.f), Color(0.f, 0.f, 1.f)};
  std::set<const Material*> made;
  // Sixty draws make it practically certain that both colours come up, so a count of two below is
  // not left to luck.
  for (int i = 0; i < 60; ++i) {
    auto m = picker->GetRandomColorMaterial();
    ASSERT_TRUE(m);
    EXPECT_NE(m.get(), picker->BaseMaterial.get());
    // The copy keeps the base's other values; only the paint colour differs.
    EXPECT_FLOAT_EQ(m->GetFloat("_Glossiness"), 0.3f);
    const Color c = m->GetColor(ColorPicker::ColorPaint);
    EXPECT_TRUE(c == picker->Colors[0] || c == picker->Colors[1]);
    made.insert(m.get());
  }
  EXPECT_EQ(made.size(), 2u) << "two colours, two materials, however often they are asked for";
  EXPECT_EQ(picker->SavedMaterials.size(), 2u);
  EXPECT_FALSE(picker->BaseMaterial->HasColor(ColorPicker::ColorPaint)) << "the base is left alone";
}

TEST(ColorPicker, WithoutColoursTheBaseIsUsedAndWithoutABaseNothing) {
  Runtime rt;
  LogCapture log;
  auto* picker = rt.CreateNode("Picker")->AddComponent<ColorPicker>();
  // Without a base there is nothing to copy, so the result is null and an error is logged. Callers
  // have to expect null.
  EXPECT_FALSE(picker->GetRandomColorMaterial());
  EXPECT_TRUE(log.Contains(LogLevel::Error, "BaseMaterial"));
  picker->BaseMaterial = std::make_shared<Material>();
  // With no colours to choose from, the base itself is returned, not a copy, so a change to this
  // result would change the base.
  EXPECT_EQ(picker->GetRandomColorMaterial(), picker->BaseMaterial);
}

TEST(WorldSpeedDebugger, TheSliderSetsEveryListedWorldAndShowsTheValue) {
  Runtime rt;
  WorldInfo a, b, other;
  a.speed = b.speed = other.speed = 5.f;
  Node* n = rt.CreateNode("Debug");
  auto* label = rt.CreateNode("Label", n)->AddComponent<Text>();
  auto* dbg = n->AddComponent<WorldSpeedDebugger>();
  dbg->text = label;
  // Only listed worlds follow the slider; the third one keeps its 5 to prove it.
  dbg->worlds = {&a, &b};
  dbg->ChangeWorldSpeed(7.5f);
  EXPECT_FLOAT_EQ(a.speed, 7.5f);
  EXPECT_FLOAT_EQ(b.speed, 7.5f);
  EXPECT_FLOAT_EQ(other.speed, 5.f);
  EXPECT_EQ(label->text, "7.5");
}

}  // namespace
}  // namespace cg
