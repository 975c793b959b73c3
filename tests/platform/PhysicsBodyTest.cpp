// Rigid bodies against the integration law they document and against hand-worked mass properties.
#include "platform/physics/Physics.h"
#include "platform/scene/Runtime.h"

#include <glm/gtc/quaternion.hpp>
#include <gtest/gtest.h>

#include <cmath>

namespace cg {
namespace {

// The hand-worked values count one physics step of this length per frame, so changing it also
// means changing the numbers written out for 0.02 s.
constexpr double kDt = 0.02;

void ExpectVec(const glm::vec3& actual, const glm::vec3& expected, float eps, const char* what = "") {
  SCOPED_TRACE(what);
  EXPECT_NEAR(actual.x, expected.x, eps);
  EXPECT_NEAR(actual.y, expected.y, eps);
  EXPECT_NEAR(actual.z, expected.z, eps);
}

// Adds the same force in every step, as game code does in FixedUpdate.
class Pusher : public Component {
 public:
  Pusher(Node& n, RigidBody& b, glm::vec3 f) : Component(n), body(b), force(f) {}
  // A force acts for one step only, so a lasting push has to be added again before each step.
  void FixedUpdate() override { body.AddForce(force, ForceMode::Force); }
  // Held by reference: the body must stay alive for as long as FixedUpdate() can run.
  RigidBody& body;
  glm::vec3 force;
};

class PhysicsBodyTest : public ::testing::Test {
 protected:
  // Must stay declared before world, which is initialised from it; members are initialised in
  // order of declaration.
  Runtime rt;
  PhysicsWorld& world = PhysicsWorld::Of(rt);

  // pos is in world space even with a parent. The node has its collider and size before the body
  // is added, and density plays no part because the mass is set directly.
  RigidBody* Crate(const glm::vec3& pos, const glm::vec3& size, float mass, Node* parent = nullptr) {
    Node* n = rt.CreateNode("crate", parent);
    n->SetPosition(pos);
    n->AddComponent<BoxCollider>()->SetSize(size);
    auto* b = n->AddComponent<RigidBody>();
    b->SetMass(mass);
    return b;
  }
  void Step(int n = 1) { rt.RunFrames(n, kDt); }
};

TEST_F(PhysicsBodyTest, ForceWithDragFollowsTheDiscreteLaw) {
  // v(n) = (v(n-1) + F/m dt) / (1 + k dt): from rest, v(n) = a/k (1 - (1 + k dt)^-n) with a = F/m.
  world.SetGravity({0.f, 0.f, 0.f});
  RigidBody* body = Crate({0.f, 0.f, 0.f}, {1.f, 1.f, 1.f}, 2.f);
  body->SetDrag(0.5f);
  body->GetNode().AddComponent<Pusher>(*body, glm::vec3(4.f, 0.f, 0.f));
  const double a = 2.0, k = 0.5;
  double x = 0.0;
  // Position is summed with the velocity just computed, matching the order within a step: velocity
  // first, then position.
  for (int n = 1; n <= 150; ++n) {
    Step();
    const double v = a / k * (1.0 - std::pow(1.0 + k * kDt, -n));
    x += v * kDt;
    if (n % 25 == 0) {
      SCOPED_TRACE(n);
      EXPECT_NEAR(body->Velocity().x, v, 1e-4 * (1 + v));
      EXPECT_NEAR(body->GetNode().Position().x, x, 1e-3);
      EXPECT_NEAR(body->Velocity().y, 0.f, 1e-6f);
    }
  }
  // After 150 steps 1.01^-150 is about 0.225, so v is about 3.1 against the limit of 4.
  EXPECT_LT(body->Velocity().x, a / k) << "approaches the terminal speed a/k from below";
}

TEST_F(PhysicsBodyTest, ForceModesScaleByMassAndTimeAsDocumented) {
  world.SetGravity({0.f, 0.f, 0.f});
  // Force gives 4 / 2 * 0.02 = 0.04, Acceleration leaves out the mass (4 * 0.02), Impulse leaves
  // out the time (4 / 2) and VelocityChange leaves out both.
  struct Case {
    ForceMode mode;
    float expected;  // velocity after one step for 4 units on 2 kg, dt 0.02
  } cases[] = {{ForceMode::Force, 0.04f}, {ForceMode::Acceleration, 0.08f}, {ForceMode::Impulse, 2.f}, {ForceMode::VelocityChange, 4.f}};
  float x = 0.f;
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.mode));
    RigidBody* body = Crate({x, 0.f, 0.f}, {1.f, 1.f, 1.f}, 2.f);
    body->SetAngularDrag(0.f);
    // The crates stay in the world after their case, so each gets its own lane 10 units away and
    // flies along Z without touching the others.
    x += 10.f;
    Step();
    body->AddForce({0.f, 0.f, 4.f}, c.mode);
    EXPECT_EQ(body->Velocity(), glm::vec3(0.f)) << "applied at the next step";
    Step();
    EXPECT_NEAR(body->Velocity().z, c.expected, 1e-5f);
    Step();
    EXPECT_NEAR(body->Velocity().z, c.expected, 1e-5f) << "added once, not every step";
  }
}

TEST_F(PhysicsBodyTest, GravityIntegratesSemiImplicitly) {
  RigidBody* body = Crate({0.f, 100.f, 0.f}, {1.f, 1.f, 1.f}, 1.f);
  Step(50);
  const double g = 9.81, n = 50;
  EXPECT_NEAR(body->Velocity().y, -g * n * kDt, 1e-3);
  // Moving with the new velocity makes the drop g dt^2 n(n+1)/2 = 5.003 after one second. The
  // exact parabola gives 4.905, far outside the tolerance, so the test pins the order of
  // integration.
  EXPECT_NEAR(body->GetNode().Position().y, 100.0 - g * kDt * kDt * n * (n + 1) / 2, 1e-3);
  body->SetUseGravity(false);
  const float v = body->Velocity().y;
  Step(5);
  EXPECT_NEAR(body->Velocity().y, v, 1e-5f);
}

TEST_F(PhysicsBodyTest, TorquesChangeAngularVelocityThroughTheInertia) {
  // A 6 kg box of 1 x 2 x 3: I = m/12 (b^2 + c^2) = (6.5, 5, 2.5).
  world.SetGravity({0.f, 0.f, 0.f});
  RigidBody* body = Crate({0.f, 0.f, 0.f}, {1.f, 2.f, 3.f}, 6.f);
  body->SetAngularDrag(0.f);
  // The inertia is worked out from the colliders, and no step has run yet, so the sync has to come
  // before it is read.
  world.SyncTransforms();
  ExpectVec(body->InertiaTensor(), {6.5f, 5.f, 2.5f}, 1e-5f);
  body->AddTorque({0.f, 10.f, 0.f});  // dw = T dt / I = 10 * 0.02 / 5
  Step();
  ExpectVec(body->AngularVelocity(), {0.f, 0.04f, 0.f}, 1e-6f);
  Step(9);
  ExpectVec(body->AngularVelocity(), {0.f, 0.04f, 0.f}, 1e-6f, "no drag: it keeps spinning");
  const glm::quat q = body->GetNode().Rotation();
  // The angle comes from 2 acos(|w|): abs() because q and -q are the same rotation, min() because
  // rounding could push w above 1, where acos gives NaN. Ten steps turn it by 0.008 rad.
  EXPECT_NEAR(2.f * std::acos(std::min(1.f, std::abs(q.w))), 0.04f * 0.02f * 10, 1e-5f) << "turned by w dt per step";

  // Turned 90 degrees about Z, the box's own Y axis lies along world -X: a torque about world X
  // meets the inertia of 5 (not 6.5), and an angular drag of 1 takes its share.
  RigidBody* turned = Crate({10.f, 0.f, 0.f}, {1.f, 2.f, 3.f}, 6.f);
  turned->GetNode().SetRotation(glm::angleAxis(glm::radians(90.f), glm::vec3(0, 0, 1)));
  turned->SetAngularDrag(1.f);
  turned->AddTorque({2.f, 0.f, 0.f}, ForceMode::Impulse);
  Step();
  // An impulse takes no dt: 2 / 5 = 0.4, and one step of drag divides that by 1.02, giving about
  // 0.392.
  EXPECT_NEAR(turned->AngularVelocity().x, 2.f / 5.f / (1.f + 0.02f), 1e-5f);
  EXPECT_NEAR(turned->AngularVelocity().y, 0.f, 1e-5f);
}

TEST_F(PhysicsBodyTest, MassFromDensityAndCentreOfMassOfSeveralColliders) {
  Node* n = rt.CreateNode("wreck");
  for (float x : {1.f, 3.f}) {
    Node* part = rt.CreateNode("part", n);
    part->SetLocalPosition({x, 0.f, 0.f});
    part->AddComponent<BoxCollider>();
  }
  auto* body = n->AddComponent<RigidBody>();
  // The mass follows from the colliders' volume: 2 * 1 * 3 = 6 kg.
  body->SetDensity(3.f);
  world.SyncTransforms();
  EXPECT_NEAR(body->Mass(), 6.f, 1e-5f) << "two unit boxes at 3 kg per cubic unit";
  ExpectVec(body->WorldCenterOfMass(), {2.f, 0.f, 0.f}, 1e-5f);
  // Each 3 kg box: m/6 about its centre; the parallel axes add m * 1^2 across X.
  ExpectVec(body->InertiaTensor(), {1.f, 1.f + 6.f, 1.f + 6.f}, 1e-4f);
  // Both colliders belong to child nodes, yet they form a single body on the parent.
  EXPECT_EQ(world.BodyCount(), 1u);
  EXPECT_EQ(world.ColliderCount(), 2u);
  // The parts fall with the body, each where the body puts it.
  Step(10);
  const float drop = static_cast<float>(9.81 * kDt * kDt * 10 * 11 / 2);
  ExpectVec(n->Find("part")->Position(), {1.f, -drop, 0.f}, 1e-4f);
  RaycastHit hit;
  // At x = 3 the line meets only the second part; the hit must still name the body on the parent
  // node.
  ASSERT_TRUE(world.LineCast({3.f, 5.f, 0.f}, {3.f, -5.f, 0.f}, hit));
  EXPECT_EQ(hit.body, body);
  EXPECT_NEAR(hit.point.y, 0.5f - drop, 1e-4f);
}

TEST_F(PhysicsBodyTest, PartsFollowHierarchyChangesUnderTheirBody) {
  world.SetGravity({0.f, 0.f, 0.f});
  Node* hull = rt.CreateNode("hull");
  // The body is added before there are any colliders; the parts are picked up as they appear below
  // it.
  auto* body = hull->AddComponent<RigidBody>();
  Node* a = rt.CreateNode("a", hull);
  a->SetLocalPosition({1.f, 0.f, 0.f});
  a->AddComponent<BoxCollider>();
  Node* loose = rt.CreateNode("loose");
  loose->SetPosition({5.f, 0.f, 0.f});
  auto* looseBox = loose->AddComponent<BoxCollider>();
  world.SyncTransforms();
  ExpectVec(body->WorldCenterOfMass(), {1.f, 0.f, 0.f}, 1e-5f, "one part");
  EXPECT_EQ(looseBox->AttachedRigidBody(), nullptr);
  loose->SetParent(hull);  // keeps its place at x = 5
  world.SyncTransforms();
  EXPECT_EQ(looseBox->AttachedRigidBody(), body);
  ExpectVec(body->WorldCenterOfMass(), {3.f, 0.f, 0.f}, 1e-5f, "two equal parts at 1 and 5");
  a->SetLocalPosition({-1.f, 0.f, 0.f});
  world.SyncTransforms();
  // The remaining parts are at -1 and 5, so the centre is at 2: moving a child alone is enough to
  // have the mass properties worked out again.
  ExpectVec(body->WorldCenterOfMass(), {2.f, 0.f, 0.f}, 1e-5f, "a part moved against the body");
  loose->SetParent(nullptr);
  world.SyncTransforms();
  EXPECT_EQ(looseBox->AttachedRigidBody(), nullptr);
  ExpectVec(body->WorldCenterOfMass(), {-1.f, 0.f, 0.f}, 1e-5f);
  body->SetVelocity({0.f, 1.f, 0.f});
  Step(10);
  // Ten steps of 0.02 s at 1 unit per second.
  EXPECT_NEAR(a->Position().y, 0.2f, 1e-5f);
  EXPECT_EQ(loose->Position(), glm::vec3(5.f, 0.f, 0.f)) << "static again";
}

TEST_F(PhysicsBodyTest, DetachedBodiesKeepTheNodeInSyncBothWays) {
  Node* unit = rt.CreateNode("unit");
  unit->SetPosition({10.f, 0.f, 0.f});
  Node* part = rt.CreateNode("plate", unit);
  part->SetLocalPosition({1.f, 0.f, 0.f});
  part->AddComponent<BoxCollider>()->SetSize({0.5f, 0.5f, 0.5f});
  Step();
  EXPECT_EQ(part->Position(), glm::vec3(11.f, 0.f, 0.f)) << "static while it has no body";
  part->SetParent(nullptr);
  auto* body = part->AddComponent<RigidBody>();
  Step(20);
  const double g = 9.81;
  // The same sum as in the free fall test: 9.81 * 0.0004 * 210 = 0.824.
  const double y = -g * kDt * kDt * 20 * 21 / 2;
  ExpectVec(part->Position(), {11.f, static_cast<float>(y), 0.f}, 1e-4f, "the node follows the body");
  ExpectVec(body->WorldCenterOfMass(), part->Position(), 1e-5f);
  unit->SetPosition({-10.f, 0.f, 0.f});
  Step();
  EXPECT_NEAR(part->Position().x, 11.f, 1e-4f) << "no longer moves with the unit";
  // The node moves the body: a teleport that keeps the velocity.
  const float v = body->Velocity().y;
  part->SetPosition({0.f, 20.f, 0.f});
  RaycastHit hit;
  ASSERT_TRUE(world.LineCast({0.f, 30.f, 0.f}, {0.f, 0.f, 0.f}, hit)) << "queries see it at once";
  // The plate is 0.5 high, so its top is 0.25 above the new position.
  EXPECT_NEAR(hit.point.y, 20.25f, 1e-4f);
  Step();
  const float v2 = v - static_cast<float>(g * kDt);
  EXPECT_NEAR(body->Velocity().y, v2, 1e-4f);
  // Velocity is updated before position, so the first step after the teleport already moves by the
  // new speed v2.
  EXPECT_NEAR(part->Position().y, 20.f + v2 * static_cast<float>(kDt), 1e-4f);
}

TEST_F(PhysicsBodyTest, BodiesBelowBodiesAreWrittenBackInTheirParentsNewFrame) {
  RigidBody* parent = Crate({0.f, 50.f, 0.f}, {1.f, 1.f, 1.f}, 1.f);
  RigidBody* child = Crate({0.f, 0.f, 0.f}, {1.f, 1.f, 1.f}, 1.f, &parent->GetNode());
  // Puts the child at (3, 50, 0) in the world, beside its parent, so the two can fall without
  // touching.
  child->GetNode().SetLocalPosition({3.f, 0.f, 0.f});
  Step(10);
  const float drop = static_cast<float>(9.81 * kDt * kDt * 10 * 11 / 2);
  ExpectVec(parent->GetNode().Position(), {0.f, 50.f - drop, 0.f}, 1e-4f);
  // If the child's pose were written relative to the parent's old frame, it would also be carried
  // down by the parent and drop twice the distance, about 0.43 instead of 0.216.
  ExpectVec(child->GetNode().Position(), {3.f, 50.f - drop, 0.f}, 1e-4f, "each body falls once, not with its parent too");
}

// Asks for the body's removal in Update and looks again in LateUpdate, later in the same frame.
class DestroyBodyOnce : public Component {
 public:
  DestroyBodyOnce(Node& n, RigidBody* b) : Component(n), body(b) {}
  void Update() override {
    if (!body) return;
    GetRuntime().Destroy(body);
    body = nullptr;
    asked = true;
    yAtDestroy = GetNode().Position().y;
  }
  void LateUpdate() override {
    // Only the LateUpdate() of the frame that asked is of interest; in the next one the body is
    // gone, and looking again would overwrite the result.
    if (asked && !looked) {
      looked = true;
      bodyInWorldLater = GetNode().GetComponent<RigidBody>() != nullptr && PhysicsWorld::Of(GetRuntime()).BodyCount() == 1;
    }
  }
  RigidBody* body;
  bool asked = false, looked = false, bodyInWorldLater = false;
  float yAtDestroy = 0.f;
};

TEST_F(PhysicsBodyTest, RemovingABodyTakesEffectAtTheEndOfTheFrameAndLeavesAStaticCollider) {
  RigidBody* body = Crate({0.f, 10.f, 0.f}, {1.f, 1.f, 1.f}, 1.f);
  // Taken now because body may not be used once the frame that destroys it has ended, while the
  // node lives on.
  Node& crate = body->GetNode();
  Step(5);
  auto* killer = crate.AddComponent<DestroyBodyOnce>(body);
  Step();
  EXPECT_LT(killer->yAtDestroy, 10.f);
  EXPECT_TRUE(killer->bodyInWorldLater) << "still a body for the rest of the frame";
  EXPECT_EQ(crate.GetComponent<RigidBody>(), nullptr);
  const glm::vec3 at = crate.Position();
  Step(10);
  EXPECT_EQ(crate.Position(), at) << "static now";
  RaycastHit hit;
  ASSERT_TRUE(world.LineCast(at + glm::vec3(0, 5, 0), at, hit));
  EXPECT_NEAR(hit.point.y, at.y + 0.5f, 1e-4f);
  // The collider still answers the query but no longer names a body.
  EXPECT_EQ(hit.body, nullptr);
  EXPECT_EQ(world.BodyCount(), 0u);
}

TEST_F(PhysicsBodyTest, ABodyComesToRestOnAFloorAndWakesWhenTheFloorMovesAway) {
  Node* floor = rt.CreateNode("floor");
  floor->AddComponent<BoxCollider>()->SetSize({10.f, 1.f, 10.f});
  RigidBody* body = Crate({0.f, 2.f, 0.f}, {1.f, 1.f, 1.f}, 1.f);
  // Five seconds: the 1 unit fall takes under half a second, and the rest leaves time to settle
  // and fall asleep. At rest the centre is at 0.5 + 0.5 = 1.
  Step(250);
  EXPECT_NEAR(body->GetNode().Position().y, 1.f, 0.05f) << "on top of the floor";
  EXPECT_TRUE(body->IsSleeping());
  // The floor has no body, so only its node's move can tell the world that the sleeping crate has
  // lost its support.
  floor->SetPosition({0.f, -20.f, 0.f});
  Step(30);
  EXPECT_FALSE(body->IsSleeping());
  // 0.6 s of fall is about 1.8 units, which takes the crate from 1 to about -0.8, well above the
  // floor's new place.
  EXPECT_LT(body->GetNode().Position().y, 0.f) << "falls once the floor is gone";
}

TEST_F(PhysicsBodyTest, KinematicBodiesFollowTheirNodesAndIgnoreForces) {
  RigidBody* lift = Crate({0.f, 0.f, 0.f}, {4.f, 0.5f, 4.f}, 1.f);
  lift->SetKinematic(true);
  lift->AddForce({0.f, 100.f, 0.f});
  Step(10);
  EXPECT_EQ(lift->GetNode().Position(), glm::vec3(0.f)) << "neither gravity nor forces move it";
  // The lift's top is at 0.25 and the crate's half height is 0.5, so it starts 0.01 above contact
  // and settles in the next 20 steps.
  RigidBody* rider = Crate({0.f, 0.76f, 0.f}, {1.f, 1.f, 1.f}, 1.f);
  Step(20);
  for (int i = 1; i <= 50; ++i) {
    // The rise is spread over steps of 0.02, a speed of 1 unit per second, so the rider is pushed
    // up by contact.
    lift->GetNode().SetPosition({0.f, 0.02f * i, 0.f});
    Step();
  }
  EXPECT_NEAR(rider->GetNode().Position().y, 1.75f, 0.06f) << "carried up by one unit, on the lift's top at 1.25";
  RaycastHit hit;
  // x = 1.5 is beyond the rider's half width of 0.5 but within the lift's 2, so the line reaches
  // the lift itself.
  ASSERT_TRUE(world.LineCast({1.5f, 5.f, 0.f}, {1.5f, -5.f, 0.f}, hit));
  EXPECT_EQ(hit.body, lift);
  EXPECT_NEAR(hit.point.y, 1.25f, 1e-4f);
}

}  // namespace
}  // namespace cg
