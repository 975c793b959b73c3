/*
 * Runs the camera director in a headless FlowScene and checks positions, rotations and flags at
 * chosen moments of simulated time. The director moves a rig between win and normal placements,
 * sways and banks it, switches effects by a status number and sends a kill camera to an enemy and
 * back. Timing checks sit just before and just after a move should end. The last two tests place a
 * win camera by the screen's shape and need only a Runtime.
 */
#include "flow/CameraWinPositionSetup.h"
#include "flow/FlowTestSupport.h"

#include "platform/core/MathUtil.h"
#include "platform/ui/UiSystem.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace cg::flowtest {
namespace {

// Compares component by component, so the tolerance applies per axis and is not a distance; 0
// demands equal values.
void ExpectNear(const glm::vec3& a, const glm::vec3& b, float tolerance) {
  EXPECT_NEAR(a.x, b.x, tolerance);
  EXPECT_NEAR(a.y, b.y, tolerance);
  EXPECT_NEAR(a.z, b.z, tolerance);
}

// The raw drift from (4, 1, 2) to (7, 9, -1) is (3, 8, -3); the height is dropped, which leaves
// (3, 0, -3).
TEST(PlayerSupportController, OffsetToStartIsTheHorizontalDriftOfThePlane) {
  Assets a({3});
  FlowScene s(a);
  s.plane->SetPosition({4.f, 1.f, 2.f});
  s.Start();
  ExpectNear(s.director->GetOffsetToStartPosition(), glm::vec3(0.f), 0.f);
  s.plane->SetPosition({7.f, 9.f, -1.f});
  ExpectNear(s.director->GetOffsetToStartPosition(), {3.f, 0.f, -3.f}, 1e-5f);
}

TEST(PlayerSupportController, WinPositionMovesTheRigAndUndoesSwayAndBank) {
  Assets a({3});
  FlowScene s(a);
  s.winPosition->SetLocalEulerAngles({20.f, 0.f, 0.f});
  s.Start();
  int raised = 0;
  s.director->OnCameraPositionSet.Subscribe([&raised] { ++raised; });
  s.sway->SetLocalPosition({0.9f, 0.3f, 0.f});
  s.director->SetWinCameraPosition();
  s.Seconds(0.5);
  // Half a second in, the event must still be silent; the next check, at 1.06 s, expects it
  // exactly once.
  EXPECT_EQ(raised, 0);
  s.Seconds(0.56);
  EXPECT_EQ(raised, 1);
  ExpectNear(s.rig->LocalPosition(), s.winPosition->LocalPosition(), 1e-4f);
  EXPECT_LT(AngleBetween(s.rig->Rotation(), s.winPosition->Rotation()), 0.01f);
  ExpectNear(s.sway->LocalPosition(), glm::vec3(0.f), 1e-4f);
  EXPECT_LT(AngleBetween(s.bank->LocalRotation(), glm::quat(1.f, 0.f, 0.f, 0.f)), 0.01f);
}

TEST(PlayerSupportController, NormalPositionWaitsThreeFramesThenSwaysAndBanks) {
  Assets a({3});
  FlowScene s(a);
  s.Start();
  const glm::vec3 before = s.rig->LocalPosition();
  s.director->SetNormalCameraPosition();
  s.Frame();
  s.Frame();
  s.Frame();
  EXPECT_EQ(s.rig->LocalPosition(), before) << "no move during the first three frames";
  s.Seconds(1.1);
  ExpectNear(s.rig->LocalPosition(), s.normalPosition->LocalPosition(), 1e-4f);
  EXPECT_FLOAT_EQ(s.director->cameraXAmplitude, 0.9f);

  // One lap after the 1 s delay: the sway spans the scaled path, 1.8 wide and 0.6 high, and the
  // bank follows the sway's x.
  float minX = 0, maxX = 0, minY = 0, maxY = 0;
  for (int i = 0; i < 500; ++i) {
    const float x = s.sway->LocalPosition().x;
    minX = std::min(minX, x);
    maxX = std::max(maxX, x);
    minY = std::min(minY, s.sway->LocalPosition().y);
    maxY = std::max(maxY, s.sway->LocalPosition().y);
    s.Frame();  // the bank is set in Update, before this frame's tweens move the sway
    // For a turn about x the quaternion's x is sin(angle / 2), so doubling the arcsine gives the
    // angle back; the clamp keeps rounding from pushing asin out of its range. With the sway at x
    // = 0.45 the bank is 0.45 / 0.9 * 10 = 5 degrees.
    const float bank = glm::degrees(2.f * std::asin(std::clamp(s.bank->LocalRotation().x, -1.f, 1.f)));
    ASSERT_NEAR(bank, x / 0.9f * 10.f, 1e-3f);
  }
  EXPECT_NEAR(maxX, 0.9f, 0.02f);
  EXPECT_NEAR(minX, -0.9f, 0.02f);
  EXPECT_NEAR(maxY, 0.3f, 0.03f);
  EXPECT_NEAR(minY, -0.3f, 0.03f);
}

// Status 1 plays the soft effect, 2 the hard one and 3 the end animation. All three effects are
// started by hand first, because effects that never ran would pass the check for status 0 without
// proving anything.
TEST(PlayerSupportController, StatusZeroStopsEveryEffectAndThreePlaysTheEnd) {
  Assets a({3});
  FlowScene s(a);
  s.Start();
  for (ParticleSystem* e : {s.soft, s.hard, s.explosion}) e->Play();
  s.director->UpdateGameplayStatus(0);
  EXPECT_FALSE(s.soft->IsPlaying());
  EXPECT_FALSE(s.hard->IsPlaying());
  EXPECT_FALSE(s.explosion->IsPlaying());
  s.director->UpdateGameplayStatus(1);
  EXPECT_TRUE(s.soft->IsPlaying());
  s.director->UpdateGameplayStatus(2);
  EXPECT_TRUE(s.hard->IsPlaying());
  EXPECT_NE(s.anim->CurrentState(), "Player_End");
  s.director->UpdateGameplayStatus(3);
  EXPECT_EQ(s.anim->CurrentState(), "Player_End");
  // Missing effects are skipped.
  s.director->softLostHp = nullptr;
  s.director->UpdateGameplayStatus(1);
  s.director->UpdateGameplayStatus(0);
}

// The camera goes half-way towards the enemy, so z 40 gives a peak of 20. The loop demands the
// flag up to about 3.6 s and the 0.2 s step after it reaches about 3.8 s, which puts the end at
// 3.71 s between the two checks.
TEST(PlayerSupportController, KillCameraFliesToTheEnemyAndBackIn371Seconds) {
  Assets a({3});
  FlowScene s(a);
  s.Start();
  Node* enemy = s.rt.CreateNode("Enemy");
  enemy->SetPosition({0.f, 0.f, 40.f});
  s.director->WatchDeath(enemy);
  EXPECT_TRUE(s.director->isDeathCam);
  EXPECT_TRUE(s.killCamera->ActiveSelf());
  float furthest = 0.f, highest = 0.f;
  double elapsed = 0.0;
  while (elapsed < 3.6) {
    s.Frame();
    elapsed += kFrame;
    furthest = std::max(furthest, s.killCamera->Position().z);
    highest = std::max(highest, s.killCamera->Position().y);
    ASSERT_TRUE(s.director->isDeathCam) << "at " << elapsed << " s";
  }
  // Half-way to the enemy, 2 above the rig, looking at it.
  EXPECT_NEAR(furthest, 20.f, 1e-3f);
  EXPECT_NEAR(highest, 2.f, 1e-3f);
  s.Seconds(0.2);
  EXPECT_FALSE(s.director->isDeathCam);
  EXPECT_FALSE(s.killCamera->ActiveSelf());
  ExpectNear(s.killCamera->Position(), s.sway->Position(), 1e-3f);
}

// The first watch runs from 0 s to 3.71 s; the second, begun at 1 s, would last until 4.71 s by
// itself. The flag is set at 3.6 s and clear at 3.8 s, so the first run's end clears it, and at
// 4.8 s it is still clear.
TEST(PlayerSupportController, ASecondWatchEndsTheDeathCamWithTheFirst) {
  Assets a({3});
  FlowScene s(a);
  s.Start();
  Node* first = s.rt.CreateNode("First");
  first->SetPosition({0.f, 0.f, 30.f});
  Node* second = s.rt.CreateNode("Second");
  second->SetPosition({10.f, 0.f, 30.f});
  s.director->WatchDeath(first);
  s.Seconds(1.0);
  s.director->WatchDeath(second);
  s.rt.DestroyImmediate(second);  // the watched enemy is taken away mid-flight
  s.Seconds(2.6);
  EXPECT_TRUE(s.director->isDeathCam);
  s.Seconds(0.2);
  EXPECT_FALSE(s.director->isDeathCam) << "the first run ended";
  s.Seconds(1.0);
  EXPECT_FALSE(s.director->isDeathCam);
}

TEST(PlayerSupportController, StartingALevelLeavesARunningKillCamera) {
  Assets a({3});
  FlowScene s(a);
  s.Start();
  Node* enemy = s.rt.CreateNode("Enemy");
  enemy->SetPosition({0.f, 0.f, 30.f});
  s.director->WatchDeath(enemy);
  s.Seconds(1.0);
  s.gc->StartLevel();
  s.Seconds(2.6);
  EXPECT_TRUE(s.director->isDeathCam);
  s.Seconds(0.2);
  EXPECT_FALSE(s.director->isDeathCam);
}

struct AspectCase {
  glm::vec2 screen;
  float expectedY;
};

// The blend is linear in width / height: the references are 0.5625 and about 0.4615, and their
// middle, about 0.512, gives y = 5. Blending by height / width would give about 4.5 there. Ratios
// outside the range, such as 1920 / 1080 = 1.78 or 500 / 2000 = 0.25, are held at the nearer end.
TEST(CameraWinPositionSetup, InterpolatesByAspectAndClampsBeyondTheReferences) {
  Runtime rt;
  Node* n = rt.CreateNode("Setup");
  auto* setup = n->AddComponent<CameraWinPositionSetup>();
  setup->Resolution0 = {1080.f, 1920.f};
  setup->Resolution1 = {1080.f, 2340.f};
  setup->Position0 = {0.f, 0.f, -10.f};
  setup->Position1 = {0.f, 10.f, -10.f};
  const float r0 = 1080.f / 1920.f, r1 = 1080.f / 2340.f;
  const float mid = (r0 + r1) / 2.f;
  const AspectCase cases[] = {
      {{1080.f, 1920.f}, 0.f},
      {{540.f, 960.f}, 0.f},             // the same shape, smaller
      {{1080.f, 2340.f}, 10.f},
      {{mid * 1000.f, 1000.f}, 5.f},
      {{1920.f, 1080.f}, 0.f},           // wider than both: the nearer end
      {{500.f, 2000.f}, 10.f},           // narrower than both
  };
  for (const AspectCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.screen.x << "x" << c.screen.y);
    const glm::vec3 p = setup->PositionFor(c.screen);
    EXPECT_NEAR(p.y, c.expectedY, 1e-3f);
    EXPECT_FLOAT_EQ(p.z, -10.f);
  }
}

// The node stays inactive until both targets are set, so the component wakes with them in place.
// Position1 is the only placement the test sets, so finding it on both nodes shows that this
// screen takes the second end.
TEST(CameraWinPositionSetup, PlacesBothNodesForTheScreenBeforeTheFirstFrame) {
  Runtime rt;
  UiSystem::Of(rt).GetScreen().SetSize(1080, 2340);
  Node* camera = rt.CreateNode("Camera");
  Node* target = rt.CreateNode("Target");
  Node* n = rt.CreateNode("Setup");
  n->SetActive(false);
  auto* setup = n->AddComponent<CameraWinPositionSetup>();
  setup->Position1 = {1.f, 2.f, 3.f};
  setup->CameraTransform = camera;
  setup->CameraPositionTransform = target;
  n->SetActive(true);
  rt.Frame(kFrame);
  ExpectNear(camera->LocalPosition(), {1.f, 2.f, 3.f}, 1e-5f);
  ExpectNear(target->LocalPosition(), {1.f, 2.f, 3.f}, 1e-5f);
}

}  // namespace
}  // namespace cg::flowtest
