// What the cheaper step and the skipped syncs must not change: queries between two moves see the
// moves, free bodies keep their spin, fast bodies still land.
#include "platform/physics/Physics.h"
#include "platform/scene/Runtime.h"

#include <glm/gtc/quaternion.hpp>
#include <gtest/gtest.h>

#include <cmath>

namespace cg {
namespace {

constexpr double kDt = 0.02;

class PhysicsStepTest : public ::testing::Test {
 protected:
  Runtime rt;
  PhysicsWorld& world = PhysicsWorld::Of(rt);

  Node* BoxNode(const char* name, const glm::vec3& pos, const glm::vec3& size, Node* parent = nullptr) {
    Node* n = rt.CreateNode(name, parent);
    n->SetPosition(pos);
    n->AddComponent<BoxCollider>()->SetSize(size);
    return n;
  }
  // The height where a ray straight down at x hits, or -100 when it hits nothing.
  float GroundAt(float x) {
    RaycastHit hit;
    if (!world.LineCast({x, 50.f, 0.f}, {x, -50.f, 0.f}, hit)) return -100.f;
    return hit.point.y;
  }
};

TEST_F(PhysicsStepTest, QueriesBetweenMovesWithoutAFrameSeeEachMove) {
  // Every kind of collider the sync scans: static (moved through its parent), a kinematic body's
  // own part, and a part on a child node of that body.
  Node* root = rt.CreateNode("root");
  BoxNode("static", {0.f, 0.f, 0.f}, {1.f, 1.f, 1.f}, root);
  Node* unit = BoxNode("unit", {10.f, 0.f, 0.f}, {1.f, 1.f, 1.f});
  unit->AddComponent<RigidBody>()->SetKinematic(true);
  Node* turret = BoxNode("turret", {20.f, 0.f, 0.f}, {1.f, 1.f, 1.f}, unit);
  rt.RunFrames(1, kDt);

  struct Case {
    const char* what;
    Node* moved;
    float x;
  };
  const Case cases[] = {{"static through its parent", root, 0.f}, {"body", unit, 10.f}, {"part below a body", turret, 20.f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_NEAR(GroundAt(c.x), 0.5f, 1e-4f);
    EXPECT_NEAR(GroundAt(c.x), 0.5f, 1e-4f) << "a second query with nothing moved sees the same";
    c.moved->SetPosition(c.moved->Position() + glm::vec3(0.f, 3.f, 0.f));
    EXPECT_NEAR(GroundAt(c.x), 3.5f, 1e-4f) << "moved between two queries";
    c.moved->SetPosition(c.moved->Position() - glm::vec3(0.f, 3.f, 0.f));
    EXPECT_NEAR(GroundAt(c.x), 0.5f, 1e-4f) << "and back";
  }
}

TEST_F(PhysicsStepTest, QueriesBetweenChangesOfShapeOrMembershipSeeEachChange) {
  Node* box = BoxNode("box", {0.f, 0.f, 0.f}, {1.f, 1.f, 1.f});
  EXPECT_NEAR(GroundAt(0.f), 0.5f, 1e-4f);
  box->GetComponent<BoxCollider>()->SetSize({1.f, 4.f, 1.f});
  EXPECT_NEAR(GroundAt(0.f), 2.f, 1e-4f) << "a new size, nothing moved";
  BoxNode("added", {0.f, 5.f, 0.f}, {1.f, 1.f, 1.f});
  EXPECT_NEAR(GroundAt(0.f), 5.5f, 1e-4f) << "a collider added between two queries";
  box->SetActive(false);
  EXPECT_NEAR(GroundAt(3.f), -100.f, 1e-4f);
  EXPECT_NEAR(GroundAt(0.f), 5.5f, 1e-4f);
}

TEST_F(PhysicsStepTest, OnlyWatchedNodesCountTheirChanges) {
  Node* watched = BoxNode("watched", {0.f, 0.f, 0.f}, {1.f, 1.f, 1.f});
  Node* child = rt.CreateNode("child", watched);
  Node* plain = rt.CreateNode("plain");
  rt.RunFrames(1, kDt);
  EXPECT_TRUE(watched->countsChanges) << "a collider's node is watched once placed";
  const uint64_t before = Node::CountedChanges();
  plain->SetPosition({1.f, 2.f, 3.f});
  child->SetPosition({1.f, 2.f, 3.f});
  EXPECT_EQ(Node::CountedChanges(), before) << "nodes nobody watches";
  watched->SetPosition({0.f, 1.f, 0.f});
  EXPECT_GT(Node::CountedChanges(), before);
}

TEST_F(PhysicsStepTest, AFreeTumblingBodyKeepsItsSpin) {
  // A long thin part spun about an axis off its principal axes: nothing touches it, nothing slows
  // it, so it turns as it was thrown.
  Node* n = BoxNode("shard", {0.f, 0.f, 0.f}, {0.2f, 2.f, 0.6f});
  auto* body = n->AddComponent<RigidBody>();
  body->SetUseGravity(false);
  body->SetAngularDrag(0.f);
  rt.RunFrames(1, kDt);
  const glm::vec3 spin(3.f, 2.f, -1.f);
  body->SetAngularVelocity(spin);
  rt.RunFrames(50, kDt);
  const glm::vec3 now = body->AngularVelocity();
  EXPECT_NEAR(now.x, spin.x, 1e-3f);
  EXPECT_NEAR(now.y, spin.y, 1e-3f);
  EXPECT_NEAR(now.z, spin.z, 1e-3f);
  EXPECT_LT(glm::length(n->Position()), 1e-4f) << "spinning in place";
  EXPECT_LT(std::abs(glm::dot(n->Rotation(), glm::quat(1.f, 0.f, 0.f, 0.f))), 0.999f) << "it did turn";
}

TEST_F(PhysicsStepTest, AFastFallingBodyStillLandsOnAThickFloor) {
  // 25 units/s: half a unit per step against a floor one unit thick.
  BoxNode("floor", {0.f, -0.5f, 0.f}, {20.f, 1.f, 20.f});
  Node* n = BoxNode("debris", {0.f, 3.f, 0.f}, {0.5f, 0.5f, 0.5f});
  auto* body = n->AddComponent<RigidBody>();
  rt.RunFrames(1, kDt);
  body->SetVelocity({0.f, -25.f, 0.f});
  rt.RunFrames(150, kDt);
  EXPECT_NEAR(n->Position().y, 0.25f, 0.05f) << "resting on the floor's top at 0";
}

}  // namespace
}  // namespace cg
