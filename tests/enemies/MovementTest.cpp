/*
 * Moves and turns nodes built in code and checks where they are at chosen moments. Time passes
 * only through whole frames of 0.02 s, so a test names a moment, runs up to it and reads the pose
 * with a tolerance for frame rounding. Each test has its own UnitWorld, but the start counter of
 * PlaneRotation and the global random generator sit outside it. Tests that depend on those two
 * read the counter or seed the generator first, and so do not depend on which tests ran before.
 */
#include "EnemyTestSupport.h"

#include "platform/core/Random.h"
#include "platform/tween/TweenEngine.h"

#include <gtest/gtest.h>

#include <glm/gtx/quaternion.hpp>

namespace cg {
namespace {

using test::UnitWorld;

// Brings an angle given as 0 to 360 into the range above -180 up to 180, so a lean to the other
// side reads as negative: 322.5 becomes -37.5.
float SignedZ(const Node* n) {
  float z = n->LocalEulerAngles().z;
  if (z > 180.f) z -= 360.f;
  return z;
}

// The relative rotation is normalised because rounding could push its w past 1, where an arc
// cosine has no value.
float AngleBetween(const glm::quat& a, const glm::quat& b) {
  return glm::degrees(glm::angle(glm::normalize(glm::inverse(a) * b)));
}

// Moves out for 1 s, stays 0.5 s and returns in 0.8 s, 2.3 s in all. The timings in the tests
// below are sums of these numbers.
PositionMover::Maneuver Sidestep() {
  PositionMover::Maneuver m;
  m.ManeuverPosition = {4.f, 1.f, 0.f};
  m.ManeuverRotation = {0.f, 0.f, 20.f};
  m.ManeuverReturnRotation = {0.f, 0.f, -15.f};
  m.ManeuverMoveDuration = 1.f;
  m.ManeuverMoveRotationReturnTime1 = 0.3f;
  m.ManeuverMoveRotationReturnTime2 = 0.25f;
  m.ManeuverStayDuration = 0.5f;
  m.ManeuverReturnTime = 0.8f;
  return m;
}

TEST(EnemyMovement, AManoeuvreEndsWhereItStartedAndScalesWithItsSpeedMultiplier) {
  for (const float s : {1.f, 2.f}) {
    SCOPED_TRACE(s);
    UnitWorld w;
    Node* n = w.rt.CreateNode("Unit");
    // Position and yaw are both non-zero, so returning to the origin or to no rotation would fail.
    // The far point expected below adds the offset unrotated, so the yaw must not turn the path.
    n->SetLocalPosition({1.f, 2.f, 3.f});
    n->SetLocalEulerAngles({0.f, 30.f, 0.f});
    const glm::quat start = n->LocalRotation();
    PositionMover::Maneuver m = Sidestep();
    m.SpeedMultiplier = s;
    std::vector<std::pair<double, bool>> moving;
    double completed = -1.0;
    m.Do(n, 0.5f, [&] { completed = w.rt.GetTime().GameTime(); },
         [&](bool on) { moving.emplace_back(w.rt.GetTime().GameTime(), on); });
    // The checks fall at 0.5, 1.5 and 3.0 s times the multiplier: halfway out, at the end of the
    // stay, and 0.7 s after the return is over.
    w.Run(0.5 * s);
    EXPECT_GT(glm::length(n->LocalPosition() - glm::vec3(1.f, 2.f, 3.f)), 0.5f) << "moving out";
    w.Run(1.0 * s);
    EXPECT_NEAR(glm::length(n->LocalPosition() - glm::vec3(3.f, 2.5f, 3.f)), 0.f, 1e-3f) << "far point: 0.5 x (4, 1, 0)";
    w.Run(1.5 * s);
    EXPECT_NEAR(glm::length(n->LocalPosition() - glm::vec3(1.f, 2.f, 3.f)), 0.f, 1e-4f);
    EXPECT_LT(AngleBetween(n->LocalRotation(), start), 0.05f);
    ASSERT_EQ(moving.size(), 4u);
    EXPECT_TRUE(moving[0].second);
    EXPECT_NEAR(moving[1].first, 1.0 * s, 0.03) << "the outward move ends after its duration";
    EXPECT_FALSE(moving[1].second);
    EXPECT_NEAR(moving[2].first, 1.5 * s, 0.03) << "after the stay";
    EXPECT_NEAR(completed, 2.3 * s, 0.03);
  }
}

TEST(EnemyMovement, JoltsAddUpAndEachIsUndone) {
  UnitWorld w;
  Node* n = w.rt.CreateNode("Unit");
  auto* mover = n->AddComponent<PositionMover>();
  mover->Active = false;
  mover->ImpactPositionVector3 = {0.f, 1.f, 0.f};
  mover->ImpactRotationVector3 = {0.f, 0.f, 10.f};
  mover->ImpactDuration = 0.1f;
  mover->RestoreDuration = 0.4f;
  w.rt.Frame(test::kFrame);
  mover->Impact();
  w.Run(0.06);
  mover->Impact();
  w.Run(0.08);
  // The second jolt starts 0.06 s after the first and is read 0.08 s later. One jolt is 1 unit
  // high, so a height above 1.2 needs both.
  EXPECT_GT(n->LocalPosition().y, 1.2f) << "two jolts in quick succession add up";
  w.Run(1.0);
  EXPECT_NEAR(n->LocalPosition().y, 0.f, 1e-4f);
  EXPECT_NEAR(SignedZ(n), 0.f, 1e-2f);
}

TEST(EnemyMovement, ManoeuvresKeepComingAfterRestsAndStopWithTheirUnit) {
  UnitWorld w;
  Node* n = w.rt.CreateNode("Unit");
  auto* mover = n->AddComponent<PositionMover>();
  mover->Delay = 0.5f;
  mover->Maneuvers = {Sidestep()};
  w.Run(0.4);
  EXPECT_EQ(n->LocalPosition(), glm::vec3(0.f));
  w.Run(0.6);
  EXPECT_NE(n->LocalPosition(), glm::vec3(0.f)) << "the first manoeuvre after the delay";
  w.Run(2.0 + 5.0);  // return done by 2.8 s, the next starts within 3 to 5 s of it
  // At 8.5 s the second manoeuvre began between 0.7 and 2.7 s ago, so the unit is destroyed while
  // moving, staying, returning or just back at rest.
  w.Run(0.5);
  // A unit destroyed with its next manoeuvre or return leg scheduled: nothing runs on it.
  w.rt.Destroy(n);
  // Longer than the longest rest of 5 s plus a whole manoeuvre, so anything still scheduled would
  // have come due.
  w.Run(10.0);
  EXPECT_EQ(w.rt.Tweens().ActiveCount(), 0u);
}

TEST(EnemyMovement, ADisabledMoverStartsNoFurtherManoeuvre) {
  UnitWorld w;
  Node* n = w.rt.CreateNode("Unit");
  auto* mover = n->AddComponent<PositionMover>();
  mover->Delay = 0.5f;
  mover->Maneuvers = {Sidestep()};
  w.rt.Frame(test::kFrame);
  mover->SetEnabled(false);  // the unit died
  w.Run(3.0);
  EXPECT_EQ(n->LocalPosition(), glm::vec3(0.f));
}

struct Roll {
  UnitWorld w;
  Node* body = nullptr;
  PlaneRotation* roll = nullptr;
  float delay = 0.f;

  // The unit stays inactive until the pattern is in place. Seeding twice with the same value makes
  // the component's draw in Start equal the one taken here, provided nothing else draws in
  // between.
  explicit Roll(PlaneRotation::RotationPattern pattern) {
    Node* unit = w.rt.CreateNode("Unit");
    unit->SetActive(false);
    body = w.rt.CreateNode("Body", unit);
    roll = unit->AddComponent<PlaneRotation>();
    roll->RotationObject = body;
    roll->RotationPatterns = {pattern};
    // The start delay is 2 s plus a draw of the global generator: seed it to know the draw.
    Random::Seed(7);
    delay = 2.f + Random::Range(0.f, PlaneRotation::kStartDelaySpread);
    Random::Seed(7);
    unit->SetActive(true);
    w.rt.Frame(test::kFrame);  // Start: the roll is scheduled from here
  }
  // Advances to `t` seconds after the first swing began.
  void At(double t) {
    // A moment counted from the first swing, not a duration, so calls must go forward in time: an
    // earlier moment runs no frames. The extra frame is the one that ran Start.
    const double target = delay + t + test::kFrame;
    w.Run(target - w.rt.GetTime().GameTime());
  }
};

TEST(EnemyMovement, AnEmptyCountRollsFromSideToSideWithoutPause) {
  // The 5 s pause in the pattern must be ignored when the count is empty. One side takes 1 s, so
  // the peaks lie at 0.5, 1.5 and 2.5 s.
  Roll r({1.f, {}, 5.f});
  const float d = r.roll->StartDirection();
  r.At(0.5);
  EXPECT_NEAR(SignedZ(r.body), d * 37.5f, 1.5f);
  r.At(1.5);
  EXPECT_NEAR(SignedZ(r.body), -d * 37.5f, 1.5f);
  r.At(2.5);
  EXPECT_NEAR(SignedZ(r.body), d * 37.5f, 1.5f) << "no pause between swings";
}

TEST(EnemyMovement, ACountOfOneIsAHalfSwingOutAndBackThenThePause) {
  Roll r({1.f, {1}, 2.f});
  const float d = r.roll->StartDirection();
  r.At(0.25);
  EXPECT_NEAR(SignedZ(r.body), d * 18.75f, 1.5f);
  r.At(0.5);
  EXPECT_NEAR(SignedZ(r.body), d * 37.5f, 1.5f);
  r.At(1.0);
  EXPECT_NEAR(SignedZ(r.body), 0.f, 1.5f);
  // The swing ends at 1 s and the pause of 2 s lasts until 3 s, so 2.9 is still level and 3.5 is
  // the next peak.
  r.At(2.9);
  EXPECT_NEAR(SignedZ(r.body), 0.f, 0.01f) << "level through the pause";
  r.At(3.5);
  EXPECT_NEAR(SignedZ(r.body), -d * 37.5f, 1.5f) << "the next burst starts on the other side";
}

TEST(EnemyMovement, ConsecutiveUnitsTakeConsecutivePatternsAndAlternateTheirFirstSide) {
  UnitWorld w;
  std::vector<PlaneRotation*> rolls;
  for (int i = 0; i < 2; ++i) {
    Node* unit = w.rt.CreateNode("Unit");
    unit->SetActive(false);
    auto* roll = unit->AddComponent<PlaneRotation>();
    roll->RotationObject = w.rt.CreateNode("Body", unit);
    roll->RotationPatterns = {{1.f, {1}, 1.f}, {2.f, {2}, 1.f}, {3.f, {3}, 1.f}};
    unit->SetActive(true);
    rolls.push_back(roll);
  }
  // The counter is shared by all units, so it is read just before the frame that runs Start. With
  // a count of 4, the times are 4 % 3 + 1 = 2 and then 5 % 3 + 1 = 3.
  const int first = PlaneRotation::StartCounter();
  w.rt.Frame(test::kFrame);
  ASSERT_TRUE(rolls[0]->Pattern() && rolls[1]->Pattern());
  EXPECT_FLOAT_EQ(rolls[0]->Pattern()->Time, static_cast<float>(first % 3 + 1));
  EXPECT_FLOAT_EQ(rolls[1]->Pattern()->Time, static_cast<float>((first + 1) % 3 + 1));
  EXPECT_EQ(rolls[0]->StartDirection(), -rolls[1]->StartDirection());
}

TEST(EnemyMovement, AGlideEndsWithinOneUnitOfItsTarget) {
  UnitWorld w;
  EnemyObject* unit = w.NewUnit();
  UnitWorld::AddPart(unit, w.Piece("Pilot", &unit->GetNode()), 0.5f).isPilot = true;
  w.Activate(unit);
  Node* slot = w.rt.CreateNode("Slot");
  slot->SetPosition({10.f, 0.f, 0.f});
  int frames = 0;
  // The glide is asked for again before each frame until it reports arrival; 500 frames, or 10 s,
  // keep a glide that never arrives from hanging the test.
  while (!unit->ChangePositionMovement("Idle", slot, 10.f) && frames < 500) {
    w.rt.Frame(test::kFrame);
    ++frames;
  }
  EXPECT_LT(frames, 500);
  EXPECT_LE(glm::distance(unit->GetNode().Position(), slot->Position()), 1.f);
  // The margin of 0.2 is one frame's travel at 10 units per second.
  EXPECT_GT(glm::distance(unit->GetNode().Position(), slot->Position()), 0.8f) << "stops at the first frame within 1";
}

}  // namespace
}  // namespace cg
