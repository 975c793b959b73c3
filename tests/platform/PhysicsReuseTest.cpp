// The world keeps what it built between steps: bodies rebuilt where they are, records and blocks
// reused, room made in advance. What a game sees must not change because of it.
#include "platform/physics/Physics.h"
#include "platform/scene/Runtime.h"

#include <glm/gtc/quaternion.hpp>
#include <gtest/gtest.h>

#include <vector>

namespace cg {
namespace {

constexpr double kDt = 0.02;

class PhysicsReuseTest : public ::testing::Test {
 protected:
  Runtime rt;
  PhysicsWorld& world = PhysicsWorld::Of(rt);

  void Step(int n = 1) { rt.RunFrames(n, kDt); }

  // A kinematic unit with box parts on child nodes, as the enemies are built.
  Node* Unit(const glm::vec3& pos, const std::vector<glm::vec3>& parts, const glm::vec3& partSize = glm::vec3(1.f)) {
    Node* root = rt.CreateNode("unit");
    root->SetPosition(pos);
    root->AddComponent<RigidBody>()->SetKinematic(true);
    for (const glm::vec3& p : parts) {
      Node* part = rt.CreateNode("part", root);
      part->SetLocalPosition(p);
      part->AddComponent<BoxCollider>()->SetSize(partSize);
    }
    return root;
  }

  RigidBody* Crate(const glm::vec3& pos, float size = 0.5f) {
    Node* n = rt.CreateNode("crate");
    n->SetPosition(pos);
    n->AddComponent<BoxCollider>()->SetSize(glm::vec3(size));
    auto* b = n->AddComponent<RigidBody>();
    b->SetMass(1.f);
    return b;
  }

  // Where a ray straight down at (x, z) first meets a collider, or -1e9.
  float HitY(float x, float z) {
    RaycastHit hit;
    return world.LineCast({x, 20.f, z}, {x, -20.f, z}, hit) ? hit.point.y : -1e9f;
  }
};

TEST_F(PhysicsReuseTest, AUnitWhosePartSwingsEveryStepStillCarriesWhatRestsOnIt) {
  // The first piece is a floor; the second swings to and fro, so the unit is rebuilt in every step.
  Node* unit = Unit({0.f, 0.f, 0.f}, {{0.f, 0.f, 0.f}, {4.f, 0.f, 0.f}}, {3.f, 1.f, 3.f});
  Node* swinging = unit->Children()[1];
  RigidBody* crate = Crate({0.f, 2.f, 0.f});
  for (int i = 0; i < 150; ++i) {
    swinging->SetLocalPosition({4.f, 0.5f * std::sin(0.2f * static_cast<float>(i)), 0.f});
    Step();
    // The swinging part is found where it is now, not where the unit was last built.
    ASSERT_NEAR(HitY(4.f, 0.f), swinging->Position().y + 0.5f, 1e-3f) << "step " << i;
  }
  EXPECT_NEAR(crate->GetNode().Position().y, 0.5f + 0.25f, 0.05f) << "rests on the floor part, not through it";
}

TEST_F(PhysicsReuseTest, PartsSwitchedOffResizedAndBackAreFoundAsTheyAreNow) {
  Node* unit = Unit({0.f, 0.f, 0.f}, {{-3.f, 0.f, 0.f}, {0.f, 0.f, 0.f}, {3.f, 0.f, 0.f}});
  auto* middle = unit->Children()[1]->GetComponent<BoxCollider>();
  Step();
  EXPECT_NEAR(HitY(0.f, 0.f), 0.5f, 1e-4f);

  middle->SetEnabled(false);
  Step();
  EXPECT_LT(HitY(0.f, 0.f), -1e8f) << "switched off";
  EXPECT_NEAR(HitY(3.f, 0.f), 0.5f, 1e-4f) << "the others stay";

  middle->SetEnabled(true);
  Step();
  EXPECT_NEAR(HitY(0.f, 0.f), 0.5f, 1e-4f) << "back";

  // A new shape may take the old one's memory: the body must use the new one all the same.
  middle->SetSize({1.f, 4.f, 1.f});
  Step();
  EXPECT_NEAR(HitY(0.f, 0.f), 2.f, 1e-4f) << "taller";
  auto* sphere = unit->Children()[2]->AddComponent<SphereCollider>();
  unit->Children()[2]->GetComponent<BoxCollider>()->SetEnabled(false);
  sphere->SetRadius(1.5f);
  RigidBody* crate = Crate({0.f, 3.f, 0.f});
  Step(100);
  EXPECT_NEAR(HitY(3.f, 0.f), 1.5f, 1e-3f) << "the ball's top";
  EXPECT_NEAR(HitY(3.f, 1.2f), 0.9f, 1e-3f) << "the ball's side";
  EXPECT_NEAR(crate->GetNode().Position().y, 2.f + 0.25f, 0.05f) << "a crate rests on the taller part";
}

TEST_F(PhysicsReuseTest, BodiesComingAndGoingAlwaysOwnTheirOwnParts) {
  // Many bodies, switched off and on in changing orders: each part must find its own body.
  constexpr int kCount = 150;
  std::vector<RigidBody*> bodies;
  std::vector<Collider*> parts;
  for (int i = 0; i < kCount; ++i) {
    Node* n = rt.CreateNode("holder");
    n->SetPosition({static_cast<float>(i) * 3.f, 0.f, 0.f});
    auto* b = n->AddComponent<RigidBody>();
    b->SetKinematic(true);
    Node* child = rt.CreateNode("part", n);
    parts.push_back(child->AddComponent<BoxCollider>());
    bodies.push_back(b);
  }
  for (int round = 0; round < 6; ++round) {
    const int stride = 2 + round % 3;
    for (int i = round % stride; i < kCount; i += stride) bodies[static_cast<size_t>(i)]->SetEnabled(false);
    Step();
    size_t on = 0;
    for (int i = 0; i < kCount; ++i) {
      SCOPED_TRACE(testing::Message() << "round " << round << ", body " << i);
      const bool enabled = bodies[static_cast<size_t>(i)]->Enabled();
      on += enabled;
      EXPECT_EQ(parts[static_cast<size_t>(i)]->AttachedRigidBody(), enabled ? bodies[static_cast<size_t>(i)] : nullptr);
    }
    EXPECT_EQ(world.BodyCount(), on);
    EXPECT_EQ(world.ColliderCount(), static_cast<size_t>(kCount));
    for (RigidBody* b : bodies) b->SetEnabled(true);
    Step();
  }
  for (int i = 0; i < kCount; ++i) EXPECT_EQ(parts[static_cast<size_t>(i)]->AttachedRigidBody(), bodies[static_cast<size_t>(i)]);
}

TEST_F(PhysicsReuseTest, RoomMadeInAdvanceChangesNothingThatIsThere) {
  Node* floor = rt.CreateNode("floor");
  floor->SetPosition({0.f, -1.f, 0.f});
  floor->AddComponent<BoxCollider>()->SetSize({20.f, 1.f, 20.f});
  RigidBody* crate = Crate({0.f, 3.f, 0.f});
  Step();
  const size_t colliders = world.ColliderCount(), bodyCount = world.BodyCount();

  world.Reserve(300, 300);
  EXPECT_EQ(world.ColliderCount(), colliders);
  EXPECT_EQ(world.BodyCount(), bodyCount);
  EXPECT_NEAR(HitY(5.f, 5.f), -0.5f, 1e-4f);
  Collider* near[8];
  EXPECT_EQ(world.OverlapSphere({0.f, 0.f, 0.f}, 30.f, near), 2) << "the floor and the crate, nothing left over";

  // What comes afterwards behaves as ever: it falls and lands.
  RigidBody* late = Crate({4.f, 3.f, 0.f});
  Step(120);
  EXPECT_NEAR(crate->GetNode().Position().y, -0.25f, 0.05f);
  EXPECT_NEAR(late->GetNode().Position().y, -0.25f, 0.05f);
  world.Reserve(0, 0);  // nothing to do
  EXPECT_EQ(world.BodyCount(), bodyCount + 1);
}

}  // namespace
}  // namespace cg
