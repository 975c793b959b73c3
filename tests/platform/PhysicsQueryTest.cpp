// Scene queries against geometry worked out by hand.
#include "platform/core/Log.h"
#include "platform/physics/Physics.h"
#include "platform/scene/Runtime.h"

#include <glm/gtc/quaternion.hpp>
#include <gtest/gtest.h>

#include <array>
#include <cmath>

namespace cg {
namespace {

constexpr float kEps = 1e-4f;

void ExpectVec(const glm::vec3& actual, const glm::vec3& expected, float eps = kEps, const char* what = "") {
  SCOPED_TRACE(what);
  EXPECT_NEAR(actual.x, expected.x, eps);
  EXPECT_NEAR(actual.y, expected.y, eps);
  EXPECT_NEAR(actual.z, expected.z, eps);
}

class PhysicsQueryTest : public ::testing::Test {
 protected:
  Runtime rt;
  PhysicsWorld& world = PhysicsWorld::Of(rt);

  // Returns the collider; tests reach the node through it to turn, move or relayer the box
  // afterwards. pos is in world space, with or without a parent.
  BoxCollider* Box(const glm::vec3& pos, const glm::vec3& size, Node* parent = nullptr) {
    Node* n = rt.CreateNode("box", parent);
    n->SetPosition(pos);
    auto* c = n->AddComponent<BoxCollider>();
    c->SetSize(size);
    return c;
  }
  SphereCollider* Sphere(const glm::vec3& pos, float radius) {
    Node* n = rt.CreateNode("sphere");
    n->SetPosition(pos);
    auto* c = n->AddComponent<SphereCollider>();
    c->SetRadius(radius);
    return c;
  }
  // height covers the round caps too: with height 3 and radius 0.5 the inner segment runs 3 / 2 -
  // 0.5 = 1 either way from the centre.
  CapsuleCollider* Capsule(const glm::vec3& pos, float radius, float height, CapsuleCollider::Axis axis) {
    Node* n = rt.CreateNode("capsule");
    n->SetPosition(pos);
    auto* c = n->AddComponent<CapsuleCollider>();
    c->SetRadius(radius);
    c->SetHeight(height);
    c->SetDirection(axis);
    return c;
  }
};

TEST_F(PhysicsQueryTest, SphereCastOverOneStepFindsAThinBoxBetweenItsEnds) {
  // A bullet at 200 units/s moves 4 units per 0.02 s step; the 0.2-thick plate lies between the
  // two positions, so neither end overlaps it.
  BoxCollider* plate = Box({0.f, 0.f, 2.f}, {1.f, 1.f, 0.2f});
  RaycastHit hit;
  ASSERT_TRUE(world.SphereCast({0.f, 0.f, 0.f}, {0.f, 0.f, 4.f}, 0.1f, hit, kAllLayers));
  EXPECT_EQ(hit.collider, plate);
  EXPECT_EQ(hit.node, plate->node());
  EXPECT_NEAR(hit.distance, 1.8f, kEps);  // the sphere's front reaches the face at z = 1.9
  ExpectVec(hit.point, {0.f, 0.f, 1.9f});
  ExpectVec(hit.normal, {0.f, 0.f, -1.f});
  // The front of the sphere gets to 1.79 + 0.1 = 1.89, just short of the face at 1.9.
  EXPECT_FALSE(world.SphereCast({0.f, 0.f, 0.f}, {0.f, 0.f, 1.79f}, 0.1f, hit)) << "the segment ends before the plate";
}

// distance is how far the sphere's centre travels before contact, point lies on the surface that
// was hit, and normal points from that surface back towards the sphere. A radius of 0 makes the
// cast a ray.
struct SweepCase {
  const char* name;
  glm::vec3 from, to;
  float radius;
  float distance;
  glm::vec3 point, normal;
};

// The shapes stand 10 apart along Z in one world, and each case's segment is kept short enough to
// meet just one of them.
TEST_F(PhysicsQueryTest, SphereCastMeetsFacesEdgesCornersSpheresAndCapsules) {
  // Unit box at the origin, a sphere of radius 1 at (0, 0, 10), a capsule along Y (radius 0.5,
  // segment from y = -1 to 1) at (0, 0, 20), a box turned 45 degrees about Y at (0, 0, 30).
  Box({0.f, 0.f, 0.f}, {1.f, 1.f, 1.f});
  Sphere({0.f, 0.f, 10.f}, 1.f);
  Capsule({0.f, 0.f, 20.f}, 0.5f, 3.f, CapsuleCollider::Axis::Y);
  Box({0.f, 0.f, 30.f}, {1.f, 1.f, 1.f})->GetNode().SetRotation(glm::angleAxis(glm::radians(45.f), glm::vec3(0, 1, 0)));
  // h2 is both the sine and cosine of 45 degrees, used for the turned box's normals, and s3 is the
  // length of the diagonal (1, 1, 1).
  const float s3 = std::sqrt(3.f), h2 = std::sqrt(0.5f);
  // Worked through: "face" is 3 - 0.5 - 0.25 = 2.25. "edge" stops at x = -0.9 after 2.1, and its
  // normal is (-0.4, 0.3) / 0.5. "corner" is 2.5 away on each axis, so 2.5 * s3 less the radius.
  // For "capsule cap" the square root is 0.723, so the distance is about 4.277, and the point lies
  // 0.5 from the cap's centre along the normal.
  const SweepCase cases[] = {
      {"face", {0, 0, -3}, {0, 0, 3}, 0.25f, 2.25f, {0, 0, -0.5f}, {0, 0, -1}},
      // Centre at height 0.8 passes 0.3 above the top face: it meets the edge (x = -0.5, y = 0.5)
      // when (x + 0.5)^2 + 0.3^2 = 0.5^2, at x = -0.9.
      {"edge", {-3, 0.8f, 0}, {3, 0.8f, 0}, 0.5f, 2.1f, {-0.5f, 0.5f, 0}, {-0.8f, 0.6f, 0}},
      // Along the diagonal the first contact is the corner, at distance r from it.
      {"corner", {-3, -3, -3}, {3, 3, 3}, 0.5f, 2.5f * s3 - 0.5f, {-0.5f, -0.5f, -0.5f}, {-1 / s3, -1 / s3, -1 / s3}},
      {"sphere", {0, 0, 5}, {0, 0, 15}, 0.5f, 3.5f, {0, 0, 9}, {0, 0, -1}},
      {"capsule side", {0, 0.5f, 15}, {0, 0.5f, 25}, 0.25f, 4.25f, {0, 0.5f, 19.5f}, {0, 0, -1}},
      // 0.2 above the top sphere centre (y = 1): (dz)^2 + 0.2^2 = 0.75^2.
      {"capsule cap", {0, 1.2f, 15}, {0, 1.2f, 25}, 0.25f, 5.f - std::sqrt(0.5225f),
       {0, 1.f + 0.2f / 0.75f * 0.5f, 20.f - std::sqrt(0.5225f) / 0.75f * 0.5f}, {0, 0.2f / 0.75f, -std::sqrt(0.5225f) / 0.75f}},
      // The ray at x = 0.2 meets the face whose normal is (h2, 0, -h2): h2 * 0.2 - h2 * (z - 30) = 0.5.
      {"turned box ray", {0.2f, 0, 25}, {0.2f, 0, 35}, 0.f, 5.f - (0.5f / h2 - 0.2f), {0.2f, 0, 30.f - (0.5f / h2 - 0.2f)}, {h2, 0, -h2}},
      {"ray face", {0, 0, -3}, {0, 0, 3}, 0.f, 2.5f, {0, 0, -0.5f}, {0, 0, -1}},
  };
  for (const SweepCase& c : cases) {
    SCOPED_TRACE(c.name);
    RaycastHit hit;
    ASSERT_TRUE(world.SphereCast(c.from, c.to, c.radius, hit));
    EXPECT_NEAR(hit.distance, c.distance, kEps);
    ExpectVec(hit.point, c.point);
    ExpectVec(hit.normal, c.normal);
  }
}

TEST_F(PhysicsQueryTest, CastsFindTheNearestAndIgnoreWhatTheyStartIn) {
  BoxCollider* nearBox = Box({0.f, 0.f, 5.f}, {1.f, 1.f, 1.f});
  Box({0.f, 0.f, 8.f}, {1.f, 1.f, 1.f});
  RaycastHit hit;
  ASSERT_TRUE(world.LineCast({0.f, 0.f, 0.f}, {0.f, 0.f, 20.f}, hit));
  EXPECT_EQ(hit.collider, nearBox);
  EXPECT_NEAR(hit.distance, 4.5f, kEps);
  ASSERT_TRUE(world.RayCast({0.f, 0.f, 0.f}, {0.f, 0.f, 2.f}, 100.f, hit)) << "direction need not be unit length";
  // The direction has length 2, yet the distance is still in world units: the face is at 5 - 0.5.
  EXPECT_NEAR(hit.distance, 4.5f, kEps);
  EXPECT_FALSE(world.RayCast({0.f, 0.f, 0.f}, {0.f, 0.f, 1.f}, 4.4f, hit)) << "beyond maxDistance";
  // Starting inside the near box, the ray leaves it and meets the far one.
  ASSERT_TRUE(world.LineCast({0.f, 0.f, 5.f}, {0.f, 0.f, 20.f}, hit));
  EXPECT_NEAR(hit.point.z, 7.5f, kEps);
  // A sphere that starts overlapping the near box is not stopped by it.
  ASSERT_TRUE(world.SphereCast({0.f, 0.f, 4.f}, {0.f, 0.f, 20.f}, 0.6f, hit));
  // The sphere reaches from 3.4 to 4.6 and so overlaps the near box's face at 4.5; the hit is on
  // the far box's face at 7.5.
  EXPECT_NEAR(hit.point.z, 7.5f, kEps);
  EXPECT_FALSE(world.LineCast({0.f, 0.f, 0.f}, {0.f, 0.f, 0.f}, hit)) << "zero-length segment";
  EXPECT_FALSE(world.SphereCast({0.f, 0.f, 0.f}, {0.f, 0.f, 20.f}, -1.f, hit)) << "negative radius";
}

TEST_F(PhysicsQueryTest, MasksAndTriggersAreRespected) {
  // Define() gives the layer's index, which SetLayer() takes; queries take a bit mask, made from
  // names by GetMask().
  const int enemy = rt.Layers().Define("PlaneOuterLayer");
  BoxCollider* shell = Box({0.f, 0.f, 3.f}, {1.f, 1.f, 1.f});
  shell->GetNode().SetLayer(enemy);
  BoxCollider* trigger = Box({0.f, 0.f, 6.f}, {1.f, 1.f, 1.f});
  trigger->SetTrigger(true);
  BoxCollider* wall = Box({0.f, 0.f, 9.f}, {1.f, 1.f, 1.f});
  const uint32_t defaultMask = rt.Layers().GetMask({"Default"});
  const uint32_t shellMask = rt.Layers().GetMask({"PlaneOuterLayer"});
  RaycastHit hit;
  ASSERT_TRUE(world.SphereCast({0, 0, 0}, {0, 0, 20}, 0.1f, hit, defaultMask));
  EXPECT_EQ(hit.collider, wall) << "the shell is on another layer and the trigger is skipped";
  // The same cast with triggers included stops earlier, at the trigger's face at 5.5 instead of
  // the wall's at 8.5.
  ASSERT_TRUE(world.SphereCast({0, 0, 0}, {0, 0, 20}, 0.1f, hit, defaultMask, QueryTriggers::Collide));
  EXPECT_EQ(hit.collider, trigger);
  ASSERT_TRUE(world.LineCast({0, 0, 0}, {0, 0, 20}, hit, shellMask));
  EXPECT_EQ(hit.collider, shell);
  std::array<Collider*, 8> found{};
  // The query spans z from 2 to 10 and so touches all three boxes: the mask drops the shell and
  // the default trigger rule drops the trigger.
  EXPECT_EQ(world.OverlapSphere({0, 0, 6}, 4.f, found, defaultMask), 1) << "the wall only";
  EXPECT_EQ(found[0], wall);
  EXPECT_EQ(world.OverlapSphere({0, 0, 6}, 4.f, found, kAllLayers, QueryTriggers::Collide), 3);
}

TEST_F(PhysicsQueryTest, OverlapSphereCountsTouchingCollidersAndStopsAtTheBufferSize) {
  // Ten spheres of radius 0.5 on a circle of radius 2 touch a query sphere of radius 1.5 exactly
  // (centre distance 2 = 1.5 + 0.5); one a little further out does not.
  for (int i = 0; i < 10; ++i) {
    const float a = glm::radians(36.f * i);
    Sphere({2.f * std::cos(a), 2.f * std::sin(a), 0.f}, 0.5f);
  }
  Sphere({0.f, 0.f, 2.01f}, 0.5f);
  std::array<Collider*, 40> big{};
  // The small margin absorbs the rounding of cos and sin, which may put a centre slightly beyond
  // 2. It is far below the 0.01 that keeps the eleventh sphere out.
  EXPECT_EQ(world.OverlapSphere({0, 0, 0}, 1.5f + 1e-4f, big), 10);
  std::array<Collider*, 4> small{};
  // The result is the number of colliders written, not the number found, so a full buffer may mean
  // that there are more.
  EXPECT_EQ(world.OverlapSphere({0, 0, 0}, 1.5f + 1e-4f, small), 4);
  for (Collider* c : small) EXPECT_NE(c, nullptr);
  EXPECT_EQ(world.OverlapSphere({0, 0, 0}, 1.49f, big), 0);
  // An empty buffer gives 0 although there are spheres in reach.
  EXPECT_EQ(world.OverlapSphere({0, 0, 0}, 1.5f, std::span<Collider*>()), 0);
  // A box whose face is within reach, and one whose corner is not although its bounds are.
  Box({0.f, 10.f, 0.f}, {1.f, 1.f, 1.f});
  Box({0.f, 20.f, 0.f}, {1.f, 1.f, 1.f})->GetNode().SetRotation(glm::angleAxis(glm::radians(45.f), glm::vec3(0, 0, 1)));
  // The face is at x = 0.5, so it is 0.9 away from the query's centre, just inside 0.91.
  EXPECT_EQ(world.OverlapSphere({1.4f, 10.f, 0.f}, 0.91f, big), 1);
  // (0.6, 0.6) from the turned box's centre lies inside its bounds but 0.35 from its face.
  EXPECT_EQ(world.OverlapSphere({0.6f, 20.6f, 0.f}, 0.2f, big), 0) << "inside the bounds, outside the box";
}

TEST_F(PhysicsQueryTest, ClosestPointsOnShapesAndOnBounds) {
  // Box of half extents (1, 0.5, 0.5) turned 90 degrees about Z: it spans x in [-0.5, 0.5], y in [-1, 1].
  BoxCollider* box = Box({0.f, 0.f, 0.f}, {2.f, 1.f, 1.f});
  box->GetNode().SetRotation(glm::angleAxis(glm::radians(90.f), glm::vec3(0, 0, 1)));
  SphereCollider* sphere = Sphere({10.f, 0.f, 0.f}, 2.f);
  CapsuleCollider* capsule = Capsule({20.f, 0.f, 0.f}, 0.5f, 3.f, CapsuleCollider::Axis::Y);
  // Outside points are clamped to the surface; points inside come back unchanged, because the
  // shapes count as solid. For "capsule cap" the nearest spot on the inner segment is its end (20,
  // 1, 0), and from there the offset (3, 3, 0) points diagonally, so the radius adds 0.354 to both
  // x and y.
  struct Case {
    const char* name;
    Collider* c;
    glm::vec3 p, expected;
  } cases[] = {
      {"box outside", box, {3, 5, 0}, {0.5f, 1, 0}},
      {"box face", box, {0, 0, 4}, {0, 0, 0.5f}},
      {"box inside", box, {0.1f, 0.7f, 0.2f}, {0.1f, 0.7f, 0.2f}},
      {"sphere", sphere, {10, 0, 7}, {10, 0, 2}},
      {"sphere inside", sphere, {11, 1, 0}, {11, 1, 0}},
      {"capsule beside", capsule, {22, 0.3f, 0}, {20.5f, 0.3f, 0}},
      {"capsule cap", capsule, {23, 4, 0}, {20.f + 0.5f * std::sqrt(0.5f), 1.f + 0.5f * std::sqrt(0.5f), 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ExpectVec(c.c->ClosestPoint(c.p), c.expected);
  }
  // Bounds of a box turned 45 degrees about Y: +-sqrt(0.5) in x and z.
  BoxCollider* turned = Box({0.f, 10.f, 0.f}, {1.f, 1.f, 1.f});
  turned->GetNode().SetRotation(glm::angleAxis(glm::radians(45.f), glm::vec3(0, 1, 0)));
  const float h2 = std::sqrt(0.5f);
  ExpectVec(turned->GetBounds().Min(), {-h2, 9.5f, -h2});
  // This clamps to the axis-aligned bounds, not the shape, so the answer may lie off the turned
  // box's surface.
  ExpectVec(turned->ClosestPointOnBounds({5, 15, 0}), {h2, 10.5f, 0});
  ExpectVec(turned->ClosestPoint({5, 10, 0}), {h2, 10, 0}, kEps, "the vertical edge");
  // The face towards (5, 5) is 0.5 from the centre along the diagonal, which is 0.354 in x and in
  // z.
  ExpectVec(turned->ClosestPoint({5, 10, 5}), {0.5f * h2, 10, 0.5f * h2}, kEps, "the middle of a face");
  ExpectVec(capsule->ClosestPointOnBounds({30, 30, 30}), {20.5f, 1.5f, 0.5f});
  ExpectVec(sphere->ClosestPointOnBounds({10.5f, 0.5f, 0.f}), {10.5f, 0.5f, 0.f}, kEps, "inside");
}

TEST_F(PhysicsQueryTest, CollidersFollowTheirNodesScaleIncluded) {
  Node* parent = rt.CreateNode("parent");
  parent->SetLocalScale({2.f, 3.f, 1.f});
  BoxCollider* box = Box({0.f, 0.f, 0.f}, {1.f, 1.f, 1.f}, parent);
  // Replaces the position given to Box(); the parent's z scale is 1, so the box ends up at z = 5.
  box->GetNode().SetLocalPosition({0.f, 0.f, 5.f});
  box->SetCenter({0.f, 0.5f, 0.f});  // scaled by 3 in y
  // The centre lands at 0.5 * 3 = 1.5 in y with a half height of 1.5, so y runs from 0 to 3; in x
  // the half width is 1.
  ExpectVec(box->GetBounds().Min(), {-1.f, 0.f, 4.5f});
  ExpectVec(box->GetBounds().Max(), {1.f, 3.f, 5.5f});
  RaycastHit hit;
  // At y = 2.9 the line hits only if both the size and the centre offset are scaled; unscaled, the
  // box would end at y = 1.
  ASSERT_TRUE(world.LineCast({5.f, 2.9f, 5.f}, {-5.f, 2.9f, 5.f}, hit));
  EXPECT_NEAR(hit.point.x, 1.f, kEps);
  // Moved and rescaled between two queries, without a frame in between.
  parent->SetPosition({0.f, 0.f, 10.f});
  parent->SetLocalScale({4.f, 1.f, 1.f});
  EXPECT_FALSE(world.LineCast({5.f, 0.5f, 5.f}, {-5.f, 0.5f, 5.f}, hit));
  // The parent's move puts the box at z = 10 + 5 = 15, and the x scale of 4 makes its half width
  // 2.
  ASSERT_TRUE(world.LineCast({5.f, 0.5f, 15.f}, {-5.f, 0.5f, 15.f}, hit));
  EXPECT_NEAR(hit.point.x, 2.f, kEps);
  // A sphere's radius takes the largest scale.
  Node* s = rt.CreateNode("s");
  s->SetLocalScale({2.f, 3.f, 1.f});
  s->SetPosition({0.f, 50.f, 0.f});
  s->AddComponent<SphereCollider>()->SetRadius(0.5f);
  ASSERT_TRUE(world.LineCast({0.f, 50.f, -5.f}, {0.f, 50.f, 5.f}, hit));
  // 0.5 * 3 = 1.5 also along Z, although the scale there is 1: the sphere stays round.
  EXPECT_NEAR(hit.point.z, -1.5f, kEps);
}

TEST_F(PhysicsQueryTest, WithoutAutoSyncQueriesSeeTheLastSyncOrStep) {
  BoxCollider* box = Box({0.f, 0.f, 5.f}, {1.f, 1.f, 1.f});
  world.SetAutoSyncTransforms(false);
  // With automatic syncing off, this puts the box into the world at z = 5 before it is moved.
  world.SyncTransforms();
  box->GetNode().SetPosition({0.f, 0.f, 8.f});
  RaycastHit hit;
  ASSERT_TRUE(world.LineCast({0, 0, 0}, {0, 0, 20}, hit));
  EXPECT_NEAR(hit.point.z, 4.5f, kEps) << "where it was at the last sync";
  world.SyncTransforms();
  ASSERT_TRUE(world.LineCast({0, 0, 0}, {0, 0, 20}, hit));
  EXPECT_NEAR(hit.point.z, 7.5f, kEps);
  box->GetNode().SetPosition({0.f, 0.f, 10.f});
  rt.Frame(0.02);
  ASSERT_TRUE(world.LineCast({0, 0, 0}, {0, 0, 20}, hit));
  EXPECT_NEAR(hit.point.z, 9.5f, kEps) << "every step syncs first";
}

TEST_F(PhysicsQueryTest, InactiveNodesAndDisabledCollidersAreNotHit) {
  Node* parent = rt.CreateNode("unit");
  BoxCollider* box = Box({0.f, 0.f, 5.f}, {1.f, 1.f, 1.f}, parent);
  RaycastHit hit;
  // Each call runs a fresh query, so a change made by SetActive() or SetEnabled() must show at
  // once, with no frame between.
  auto hits = [&] { return world.LineCast({0, 0, 0}, {0, 0, 10}, hit); };
  auto overlaps = [&] {
    std::array<Collider*, 4> out{};
    return world.OverlapSphere({0, 0, 5}, 1.f, out);
  };
  ASSERT_TRUE(hits());
  box->GetNode().SetActive(false);
  EXPECT_FALSE(hits());
  EXPECT_EQ(overlaps(), 0);
  box->GetNode().SetActive(true);
  EXPECT_TRUE(hits());
  parent->SetActive(false);
  EXPECT_FALSE(hits()) << "an inactive ancestor";
  // A ray against the collider itself obeys the active state as well, not just queries through the
  // world.
  EXPECT_FALSE(box->RayCast({0, 0, 0}, {0, 0, 1}, 10.f, hit));
  parent->SetActive(true);
  box->SetEnabled(false);
  EXPECT_FALSE(hits());
  EXPECT_EQ(overlaps(), 0);
  box->SetEnabled(true);
  EXPECT_TRUE(hits());
  // The node and its collider are gone when this returns, so box must not be used below.
  rt.DestroyImmediate(&box->GetNode());
  EXPECT_FALSE(hits());
  EXPECT_EQ(world.ColliderCount(), 0u);
}

// The target is a trigger on another layer and stands behind another box, three things that hide
// it from a world query; a ray against the collider itself is bound by none of them.
TEST_F(PhysicsQueryTest, RayCastAgainstOneColliderIgnoresTheOthers) {
  Box({0.f, 0.f, 3.f}, {1.f, 1.f, 1.f});
  BoxCollider* far = Box({0.f, 0.f, 8.f}, {1.f, 1.f, 1.f});
  far->SetTrigger(true);
  far->GetNode().SetLayer(rt.Layers().Define("RenderTexture"));
  RaycastHit hit;
  ASSERT_TRUE(far->RayCast({0, 0, 0}, {0, 0, 1}, 25.f, hit));
  EXPECT_EQ(hit.collider, far);
  EXPECT_NEAR(hit.distance, 7.5f, kEps);
  ExpectVec(hit.normal, {0, 0, -1});
  EXPECT_FALSE(far->RayCast({0, 0, 0}, {0, 0, 1}, 7.f, hit)) << "out of reach";
  EXPECT_FALSE(far->RayCast({0, 5, 0}, {0, 0, 1}, 25.f, hit)) << "passes beside it";
  ASSERT_TRUE(world.RayCast({0, 0, 0}, {0, 0, 1}, 25.f, hit));
  // The world query stops at the nearer box instead.
  EXPECT_NE(hit.collider, far);
}

// A flat sheet without thickness, for the tests of open, non-convex meshes.
PhysicsMeshPtr Quad(float z) {
  // Two triangles covering x, y in [-1, 1] at depth z.
  auto m = std::make_shared<PhysicsMeshData>();
  m->positions = {{-1, -1, z}, {1, -1, z}, {1, 1, z}, {-1, 1, z}};
  // Both triangles wind so that they face +Z and share the diagonal from corner 0 to corner 2.
  m->indices = {0, 1, 2, 0, 2, 3};
  return m;
}

// The bits of i choose the sign on each axis: i = 5 sets bits 1 and 4 and gives (0.5, -0.5, 0.5).
// There are no indices, so only a convex hull can be built from it.
PhysicsMeshPtr Cube() {
  auto m = std::make_shared<PhysicsMeshData>();
  for (int i = 0; i < 8; ++i) m->positions.push_back({i & 1 ? 0.5f : -0.5f, i & 2 ? 0.5f : -0.5f, i & 4 ? 0.5f : -0.5f});
  return m;
}

TEST_F(PhysicsQueryTest, MeshCollidersAnswerRaysCastsOverlapsAndClosestPoints) {
  Node* shell = rt.CreateNode("shell");
  shell->SetPosition({0.f, 0.f, 5.f});
  auto* mesh = shell->AddComponent<MeshCollider>();
  mesh->SetMesh(Quad(0.f));
  RaycastHit hit;
  ASSERT_TRUE(mesh->RayCast({0.3f, 0.2f, 0.f}, {0, 0, 1}, 25.f, hit));
  EXPECT_NEAR(hit.distance, 5.f, kEps);
  ExpectVec(hit.point, {0.3f, 0.2f, 5.f});
  // The sheet faces +Z and this ray strikes it from behind; the normal is still turned against the
  // ray.
  ExpectVec(hit.normal, {0, 0, -1}, kEps, "facing the ray");
  ASSERT_TRUE(mesh->RayCast({0.3f, 0.2f, 10.f}, {0, 0, -1}, 25.f, hit)) << "both sides";
  ExpectVec(hit.normal, {0, 0, 1});
  ASSERT_TRUE(world.SphereCast({0, 0, 0}, {0, 0, 10}, 0.1f, hit));
  EXPECT_NEAR(hit.distance, 4.9f, 2e-3f);
  std::array<Collider*, 4> out{};
  // The sheet is 0.3 away, between the two radii tried. The nearest point lies on the diagonal
  // shared by both triangles, yet the collider is counted once.
  EXPECT_EQ(world.OverlapSphere({0.5f, 0.5f, 5.3f}, 0.31f, out), 1);
  EXPECT_EQ(world.OverlapSphere({0.5f, 0.5f, 5.3f}, 0.29f, out), 0);
  // The foot of the perpendicular would be at x = 3, off the sheet, so the answer is on its edge
  // at x = 1.
  ExpectVec(mesh->ClosestPoint({3.f, 0.5f, 7.f}), {1.f, 0.5f, 5.f});

  Node* hullNode = rt.CreateNode("hull");
  hullNode->SetPosition({10.f, 0.f, 5.f});
  hullNode->SetLocalScale({2.f, 1.f, 1.f});
  auto* hull = hullNode->AddComponent<MeshCollider>();
  hull->SetMesh(Cube());
  // Makes a solid from the eight points alone. From here on it behaves like the primitive shapes:
  // inside points are returned unchanged, and a cast that starts inside does not hit it.
  hull->SetConvex(true);
  ASSERT_TRUE(world.LineCast({10.f, 0.f, 0.f}, {10.f, 0.f, 10.f}, hit));
  EXPECT_EQ(hit.collider, hull);
  EXPECT_NEAR(hit.distance, 4.5f, 2e-3f);
  ASSERT_TRUE(world.LineCast({5.f, 0.2f, 5.f}, {20.f, 0.2f, 5.f}, hit));
  EXPECT_NEAR(hit.point.x, 9.f, 2e-3f) << "scaled by 2 in x";
  ExpectVec(hull->ClosestPoint({10.f, 3.f, 5.f}), {10.f, 0.5f, 5.f}, 1e-3f);
  ExpectVec(hull->ClosestPoint({10.2f, 0.1f, 5.1f}), {10.2f, 0.1f, 5.1f}, kEps, "inside");
  EXPECT_FALSE(world.LineCast({10.f, 0.f, 5.f}, {10.f, 0.f, 5.4f}, hit)) << "starts inside the hull";
  // Scaled by 2, the hull ends at x = 11, which is 0.5 from the query's centre, between the two
  // radii.
  EXPECT_EQ(world.OverlapSphere({11.5f, 0.f, 5.f}, 0.6f, out), 1);
  EXPECT_EQ(world.OverlapSphere({11.5f, 0.f, 5.f}, 0.4f, out), 0);
}

TEST_F(PhysicsQueryTest, MeshCollidersWithoutUsableGeometryStayOutWithAWarning) {
  // Has to exist before the mesh is looked at, so that the warning is captured.
  LogCapture log;
  Node* n = rt.CreateNode("bad");
  auto* mesh = n->AddComponent<MeshCollider>();
  auto broken = std::make_shared<PhysicsMeshData>();
  broken->positions = {{0, 0, 0}, {1, 0, 0}};
  // Index 5 points past the two positions, so the triangle cannot be built.
  broken->indices = {0, 1, 5};
  mesh->SetMesh(broken);
  RaycastHit hit;
  // The line passes through the segment between the two valid points; the mesh must be turned away
  // without a crash and without a hit.
  EXPECT_FALSE(world.LineCast({0.5f, 0.f, -1.f}, {0.5f, 0.f, 1.f}, hit));
  EXPECT_FALSE(mesh->IsInWorld());
  EXPECT_TRUE(log.Contains(LogLevel::Warning, "stays out of the physics world"));
  // A rejected mesh is not final: setting a usable one brings the same collider into the world by
  // the next query.
  mesh->SetMesh(Quad(0.f));
  EXPECT_TRUE(world.LineCast({0.5f, 0.f, -1.f}, {0.5f, 0.f, 1.f}, hit));
  EXPECT_TRUE(mesh->IsInWorld());
}

}  // namespace
}  // namespace cg
