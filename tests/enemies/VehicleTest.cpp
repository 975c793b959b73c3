// Boats and trucks: held on their surface through manoeuvres and jolts, sunk or floored at death,
// rocked by their sway; and the real vehicle types, which arrive on the surface, can be hit from
// the plane's gun and die from its hits.
#include "EnemyTestSupport.h"

#include "app/GameTypes.h"
#include "enemies/SurfaceFollower.h"
#include "enemies/VehicleSway.h"
#include "level/PlaneStartPositioner.h"
#include "platform/anim/AnimationController.h"
#include "platform/content/ContentLibrary.h"
#include "platform/content/Instantiate.h"
#include "platform/core/Random.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/RigidBody.h"
#include "support/GameRun.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace cg {
namespace {

// Away from zero, so a vehicle held at the height of the origin would not pass.
constexpr float kSurface = -8.f;

// A unit with one pilot, a mover whose manoeuvre climbs and a jolt that dips, on a surface.
struct VehicleWorld : test::UnitWorld {
  EnemyObject* unit = nullptr;
  Node* pilot = nullptr;
  SurfaceFollower* follower = nullptr;
  PositionMover* mover = nullptr;

  // NewUnit returns an inactive unit, so components, settings and the pilot are all in place when
  // Activate, which comes last, switches it on and marks it as arrived.
  explicit VehicleWorld(bool sinkOnDeath) {
    unit = NewUnit("Boat");
    Node& root = unit->GetNode();
    root.SetLocalPosition({3.f, kSurface, 40.f});
    Node* roll = rt.CreateNode("Roll", &root);
    auto* rotation = root.AddComponent<PlaneRotation>();
    rotation->RotationObject = roll;
    rotation->RotationPatterns.push_back({});
    rotation->Amplitude = 3.f;
    mover = root.AddComponent<PositionMover>();
    mover->Active = false;
    // The only manoeuvre in the list, so a random choice must take it. It moves out in 0.5 s and
    // stays for 2 s, which leaves the unit at its far point when the test reads x and z at 0.8 s.
    PositionMover::Maneuver climb;
    climb.ManeuverPosition = {4.f, 5.f, 2.f};
    climb.ManeuverMoveDuration = 0.5f;
    climb.ManeuverStayDuration = 2.f;
    mover->Maneuvers.push_back(climb);
    mover->ManeuverMultiplier = 1.f;
    // Straight down, so the jolt cannot disturb the sideways and forward distances that are
    // checked as well.
    mover->ImpactPositionVector3 = {0.f, -2.f, 0.f};
    mover->ImpactDuration = 0.2f;
    mover->RestoreDuration = 0.4f;
    follower = root.AddComponent<SurfaceFollower>();
    follower->surfaceHeight = kSurface;
    follower->sinkOnDeath = sinkOnDeath;
    pilot = Piece("Pilot", roll);
    // Half of the unit's 100 health, far less than the hit of 1000 in the death test.
    auto& part = AddPart(unit, pilot, 0.5f);
    part.isPilot = true;
    part.isVulnerable = false;  // the hits below deal what they say
    Activate(unit);
  }
};

TEST(SurfaceFollower, HoldsAVehicleOnItsSurfaceThroughManoeuvresAndJoltsButLetsItSteer) {
  VehicleWorld w(true);
  Node& root = w.unit->GetNode();
  const glm::vec3 start = root.Position();
  w.mover->DoRandomManeuver({});
  float highest = -1e9f, lowest = 1e9f;
  // 40 frames are 0.8 s. The jolt starts at 0.4 s, while the climb is still going on, and is at
  // its deepest at 0.6 s, so both pull at the height within the loop.
  for (int i = 0; i < 40; ++i) {
    if (i == 20) w.mover->Impact();
    w.rt.Frame(test::kFrame);
    highest = std::max(highest, root.Position().y);
    lowest = std::min(lowest, root.Position().y);
  }
  // Highest and lowest both equal to the surface means that the height held at the end of each
  // frame, not just at the last one.
  EXPECT_FLOAT_EQ(highest, kSurface) << "the climb of the manoeuvre lifted the vehicle off its surface";
  EXPECT_FLOAT_EQ(lowest, kSurface) << "the jolt pushed the vehicle under its surface";
  // The side step and the surge of the same manoeuvre still move it.
  EXPECT_NEAR(root.Position().x, start.x + 4.f, 0.05f);
  EXPECT_NEAR(root.Position().z, start.z + 2.f, 0.05f);
}

struct DeathCase {
  bool sinkOnDeath;
  bool belowSurface;  // half a second into the death, before the wreck is thrown
};

// Runs the same death twice, once for a vehicle that sinks and once for one that stays on the
// ground.
class SurfaceAtDeath : public ::testing::TestWithParam<DeathCase> {};

TEST_P(SurfaceAtDeath, ABoatSinksAndATruckStaysOnTheGround) {
  const DeathCase c = GetParam();
  VehicleWorld w(c.sinkOnDeath);
  Node& root = w.unit->GetNode();
  w.unit->GetDamage(1000.f, w.pilot->Position(), w.ColliderOf(w.pilot));
  ASSERT_FALSE(w.unit->alive);
  w.Run(0.5);
  // Compares two yes-or-no answers, so the truck's case checks that it has not gone down by more
  // than 0.5. With the surface at -8 the line is at -8.5.
  EXPECT_EQ(root.Position().y < kSurface - 0.5f, c.belowSurface) << "y " << root.Position().y;
  // Holds for both cases: half a second after death neither may be below -14.
  EXPECT_GE(root.Position().y, kSurface - 6.f);
  // Once the death throw has made it a falling body, the surface lets go of a truck too.
  w.Run(1.0);
  // Now 1.5 s after death. A body that is not kinematic is moved by the physics, so a follower
  // that still held it would keep the wreck from falling.
  const RigidBody* body = root.GetComponent<RigidBody>();
  ASSERT_TRUE(body) << "the wreck was not thrown";
  EXPECT_FALSE(body->IsKinematic());
  EXPECT_FALSE(w.follower->Holding());
}

INSTANTIATE_TEST_SUITE_P(Vehicles, SurfaceAtDeath, ::testing::Values(DeathCase{true, true}, DeathCase{false, false}));

TEST(VehicleSway, RocksWithinItsAmplitudesAndOutOfStepWithItsNeighbour) {
  test::UnitWorld w;
  // The same draws in each run give the same motion, so the lower limits further down are met
  // either every time or never.
  Random::Seed(7);
  // Builds two vehicles with identical settings, so any difference between them comes from the
  // sway itself and not from its setup.
  auto make = [&](const char* name) {
    Node* n = w.rt.CreateNode(name);
    n->SetLocalPosition({0.f, 1.f, 0.f});
    auto* sway = n->AddComponent<VehicleSway>();
    sway->heave = 0.2f;
    sway->heavePeriod = 2.f;
    sway->pitch = 3.f;
    sway->roll = 4.f;
    sway->rollPeriod = 3.f;
    sway->bumpHeight = 0.3f;
    sway->bumpPitch = 5.f;
    sway->bumpDuration = 0.3f;
    sway->bumpIntervalMin = 0.5f;
    sway->bumpIntervalMax = 1.f;
    return sway;
  };
  VehicleSway* a = make("A");
  VehicleSway* b = make("B");
  w.rt.Frame(test::kFrame);
  float top = -1e9f, bottom = 1e9f, apart = 0.f, rollMax = 0.f;
  // 10 s cover five heaves of 2 s and more than three rolls of 3 s, and leave time for several
  // bumps at intervals of 0.5 to 1 s.
  for (int i = 0; i < 500; ++i) {
    w.rt.Frame(test::kFrame);
    // The node rests at a height of 1, so this is the sway alone.
    const float y = a->GetNode().LocalPosition().y - 1.f;
    top = std::max(top, y);
    bottom = std::min(bottom, y);
    apart = std::max(apart, std::abs(y - (b->GetNode().LocalPosition().y - 1.f)));
    const glm::vec3 angles = a->AnglesAt(a->SwayTime());
    EXPECT_LE(std::abs(angles.z), 4.f + 1e-4f);
    // Pitch and bump can add up, which makes the limit 3 + 5 = 8 degrees; the roll above has no
    // bump part.
    EXPECT_LE(std::abs(angles.x), 3.f + 5.f + 1e-4f);
    rollMax = std::max(rollMax, std::abs(angles.z));
  }
  // A bump only lifts: the top may reach 0.2 + 0.3 = 0.5, while the bottom stays at the heave's
  // own -0.2.
  EXPECT_LE(top, 0.2f + 0.3f + 1e-4f);
  EXPECT_GE(bottom, -0.2f - 1e-4f);
  // The heave alone reaches 0.2, so anything above 0.3 must come from a bump.
  EXPECT_GT(top, 0.3f) << "no bump lifted the body in 10 s";
  EXPECT_LT(bottom, -0.15f) << "the body does not heave";
  EXPECT_GT(rollMax, 3.5f);
  EXPECT_GT(apart, 0.05f) << "two vehicles sway in step";
  // Paused, nothing moves.
  const glm::vec3 held = a->GetNode().LocalPosition();
  // With the time scale at zero a frame still runs but no game time passes, so the position must
  // be exactly the same and not just close.
  w.rt.GetTime().SetTimeScale(0.f);
  w.rt.Frame(test::kFrame);
  EXPECT_EQ(a->GetNode().LocalPosition(), held);
}

// ---- the real vehicle types ---------------------------------------------------------------------

struct VehicleType {
  // Used both as the key of the type in the content library and as the name of the test case, so
  // it has to be unique and made of letters, digits or underscores.
  const char* name;
  const char* pilot;  // one of its pilots
};

class RealVehicle : public ::testing::TestWithParam<VehicleType> {};

// GoogleTest finds this by its name and namespace; without it a failure would print the bytes of
// the struct.
void PrintTo(const VehicleType& v, std::ostream* os) { *os << v.name; }

TEST_P(RealVehicle, ArrivesOnItsSurfaceIsHittableFromThePlaneAndDiesFromItsHits) {
  const VehicleType v = GetParam();
  test::GameRun run;
  ASSERT_TRUE(run.Boot());
  auto* type = run.content->GetAsset<EnemyData>(v.name);
  ASSERT_TRUE(type);
  Node* world = run.rt.FindNode("WorldRoot");
  Node* eye = run.rt.FindNode("CameraNormalPosition");
  ASSERT_TRUE(world && eye);
  Node* n = Instantiate(type->enemyPrefab.Get(), world);
  ASSERT_TRUE(n);
  auto* unit = n->GetComponent<EnemyObject>();
  const auto* follower = n->GetComponent<SurfaceFollower>();
  ASSERT_TRUE(unit && follower) << "a vehicle without a surface follower floats off its surface";
  EXPECT_TRUE(n->FindDescendant("Sway") && n->FindDescendant("Sway")->GetComponent<VehicleSway>());
  // The data is set while the unit is off, so that switching it on happens with its type known.
  // Activate in UnitWorld keeps the same order.
  n->SetActive(false);
  unit->myData = type;
  n->SetActive(true);
  n->GetComponent<PlaneStartPositioner>()->SetPosition(1);
  auto* anim = n->GetComponent<AnimationController>();
  ASSERT_TRUE(anim);
  for (const char* state : {"Spawn_FromAbove", "Spawn_FromBehind"}) EXPECT_TRUE(anim->HasState(state)) << state;
  ASSERT_TRUE(anim->Play("Spawn_FromBehind"));
  float lowest = 1e9f, highest = -1e9f;
  bool arrived = false;
  // Stops at arrival or after 200 frames, so an arrival that never ends fails the check below and
  // does not hang. The height is recorded from the first frame on, so both extremes must match the
  // held height during the drive in, not only at its end.
  for (int i = 0; i < 200 && !arrived; ++i) {
    run.Frames(1);
    lowest = std::min(lowest, n->Position().y);
    highest = std::max(highest, n->Position().y);
    arrived = unit->HasArrived();
  }
  ASSERT_TRUE(arrived) << "the arrival never called SpawnDone";
  EXPECT_FLOAT_EQ(lowest, follower->HeldHeight());
  EXPECT_FLOAT_EQ(highest, follower->HeldHeight());
  run.Run(1.0);

  // From the gunner's seat the vehicle is in the line of fire, and the first thing the line meets
  // belongs to it.
  const glm::vec3 from = eye->Position();
  RaycastHit hit;
  // The line goes a fifth further than the vehicle's origin: for one 50 away it ends at 60. It
  // therefore passes through the vehicle and does not stop inside it.
  ASSERT_TRUE(PhysicsWorld::Of(run.rt).LineCast(from, from + (n->Position() - from) * 1.2f, hit));
  ASSERT_TRUE(hit.node);
  EXPECT_TRUE(hit.node->IsChildOf(n)) << "the line of fire meets " << hit.node->Path() << " first";
  int hits = 0;
  while (unit->alive && hits < 400) {
    // The collider is handed over only for nodes tagged as critical points; a hit anywhere else is
    // reported with its position alone.
    Collider* col = hit.node->CompareTag("Enemy_CriticalPoint") ? hit.collider : nullptr;
    unit->GetDamage(6.f, hit.point, col);
    ++hits;
    run.Frames(1);
    // This cast refills hit for the next round. The node is looked at only after the cast has
    // found something.
    if (!PhysicsWorld::Of(run.rt).LineCast(from, from + (n->Position() - from) * 1.2f, hit) || !hit.node->IsChildOf(n)) {
      // Parts it was aiming at are gone: aim at the pilot, as a player would.
      Node* p = n->FindDescendant(v.pilot);
      ASSERT_TRUE(p);
      // The last hit may have killed the unit, and then a line that meets nothing is accepted
      // because the loop is about to end.
      ASSERT_TRUE(PhysicsWorld::Of(run.rt).LineCast(from, p->Position(), hit) || !unit->alive);
    }
  }
  EXPECT_FALSE(unit->alive) << "still alive after " << hits << " hits";
  EXPECT_GT(hits, 2) << "a vehicle takes more than a couple of hits";
}

INSTANTIATE_TEST_SUITE_P(Real, RealVehicle,
                         ::testing::Values(VehicleType{"LightGunTruck", "Driver"}, VehicleType{"MiddleGunboat", "Helmsman"}),
                         [](const ::testing::TestParamInfo<VehicleType>& i) { return std::string(i.param.name); });

}  // namespace
}  // namespace cg
