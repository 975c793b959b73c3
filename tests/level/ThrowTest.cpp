#include "LevelTestSupport.h"

#include "platform/physics/BoxCollider.h"
#include "platform/physics/MeshCollider.h"
#include "platform/physics/RigidBody.h"
#include "platform/tween/TweenEngine.h"

#include <gtest/gtest.h>

#include <glm/gtx/norm.hpp>

namespace cg {
namespace {

using test::LevelWorld;

constexpr double kFrame = 1.0 / 30.0;
constexpr float kDt = 0.02f;  // the physics step

// A world whose level scrolls at `speed`, with the throw settings spelled out so the physics can
// be checked by hand: forces and torques change the velocity directly.
struct ThrowWorld : LevelWorld {
  explicit ThrowWorld(float speed = 0.f) {
    world.speed = speed;
    host->level = FixedLevel({});
    director->force = 2.f;
    director->forceMode = ForceMode::VelocityChange;
    director->torqueForceMode = ForceMode::VelocityChange;
    director->drag = 5.f;
    director->angularDrag = 5.f;
    rt.Frame(kFrame);  // the director wakes up and starts
  }
  Node* Piece(const std::string& name, Node* parent = nullptr) {
    Node* n = rt.CreateNode(name, parent);
    n->AddComponent<BoxCollider>();
    return n;
  }
};

bool Has(const std::vector<Handle<Node>>& list, const Node* n) {
  for (const auto& h : list)
    if (h.Get() == n) return true;
  return false;
}

TEST(Throw, ADetachedObjectLeavesItsParentWhereItIsAndIsThrown) {
  ThrowWorld w;
  Node* unit = w.rt.CreateNode("Unit");
  unit->SetPosition({10.f, 0.f, 0.f});
  Node* piece = w.Piece("Piece", unit);
  piece->SetLocalPosition({1.f, 2.f, 0.f});
  auto* shell = w.rt.CreateNode("Shell", piece)->AddComponent<MeshCollider>();
  auto* hull = w.rt.CreateNode("Hull", piece)->AddComponent<MeshCollider>();
  hull->SetConvex(true);
  w.director->DetachObject({0.f, 0.f, 1.f}, {0.f, 0.f}, piece, false, true);
  EXPECT_EQ(piece->Parent(), nullptr);
  EXPECT_EQ(piece->Position(), glm::vec3(11.f, 2.f, 0.f));
  EXPECT_FALSE(shell->Enabled()) << "a non-convex shell cannot fly with a body";
  EXPECT_TRUE(hull->Enabled());
  EXPECT_TRUE(Has(w.host->toDestroy, piece));
  EXPECT_TRUE(Has(w.host->garbage, piece));
  auto* body = piece->GetComponent<RigidBody>();
  ASSERT_TRUE(body);
  EXPECT_FLOAT_EQ(body->Drag(), 5.f);
  EXPECT_FLOAT_EQ(body->AngularDrag(), 0.5f);
  w.rt.Frame(kDt);
  // One step: v = (dv + g dt) / (1 + drag dt), with dv = detachVector x force.
  EXPECT_NEAR(body->Velocity().z, 2.f / (1.f + 5.f * kDt), 1e-3f);
  EXPECT_NEAR(body->Velocity().x, 0.f, 1e-4f);
  EXPECT_NEAR(glm::length(body->AngularVelocity()), 0.f, 1e-5f) << "no spin asked for";

  Node* other = w.Piece("Other");
  w.director->DetachObject({0.f, 0.f, 0.f}, {10.f, 10.f}, other, false, false);
  EXPECT_FALSE(Has(w.host->garbage, other));
  w.rt.Frame(kDt);
  // A spin of 2 r = 20 rad/s about a random axis, less the step's angular drag.
  EXPECT_NEAR(glm::length(other->GetComponent<RigidBody>()->AngularVelocity()), 20.f / (1.f + 0.5f * kDt), 1e-2f);
}

TEST(Throw, APiecePreparedWithASwitchedOffBodyIsThrownWithThatBodyAsIfItWereNew) {
  ThrowWorld w;
  // Two pieces alike, one with the body the preload gives it, switched off, one without.
  Node* prepared = w.Piece("Prepared");
  prepared->SetPosition({0.f, 0.f, 0.f});
  RigidBody* made = prepared->AddComponent<RigidBody>();
  made->SetEnabled(false);
  Node* fresh = w.Piece("Fresh");
  fresh->SetPosition({0.f, 0.f, 20.f});
  w.rt.Frame(kDt);
  EXPECT_EQ(prepared->GetComponent<BoxCollider>()->AttachedRigidBody(), nullptr) << "off until thrown";

  w.director->DetachObject({0.f, 0.f, 1.f}, {0.f, 0.f}, prepared, false, false);
  w.director->DetachObject({0.f, 0.f, 1.f}, {0.f, 0.f}, fresh, false, false);
  EXPECT_EQ(prepared->GetComponent<RigidBody>(), made) << "no second body";
  EXPECT_TRUE(made->Enabled());
  RigidBody* added = fresh->GetComponent<RigidBody>();
  ASSERT_TRUE(added);
  for (int i = 0; i < 10; ++i) w.rt.Frame(kDt);
  EXPECT_EQ(prepared->GetComponent<BoxCollider>()->AttachedRigidBody(), made);
  EXPECT_NEAR(made->Velocity().z, added->Velocity().z, 1e-5f);
  EXPECT_NEAR(made->Velocity().y, added->Velocity().y, 1e-5f);
  EXPECT_NEAR(prepared->Position().y, fresh->Position().y, 1e-5f) << "falls the same way";
  EXPECT_GT(made->Velocity().z, 0.5f);
}

TEST(Throw, APartGlidesTheShorterTheLaterItIsThrownInABreakUp) {
  struct Case {
    double startedAgo;  // < 0: startTime 0 (no break-up)
    float distance;     // of the glide; 0: thrown at once
    int framesBefore;   // frames after which the glide is surely still running
    int framesAfter;    // frames after which it has surely ended
  };
  const std::vector<Case> cases = {
      {-1.0, 0.5f, 20, 22},   // a = 1: 0.5 units over 0.7 s
      {0.35, 0.25f, 10, 11},  // a = 0.5: 0.25 units over 0.35 s
      {0.7, 0.f, 0, 0},       // a = 0: no move, the throw at once
      {2.0, 0.f, 0, 0},       // a < 0: the same
  };
  for (const Case& c : cases) {
    ThrowWorld w;
    Node* piece = w.Piece("Piece");
    piece->SetPosition({3.f, 1.f, 0.f});
    const double start = c.startedAgo < 0 ? 0.0 : w.rt.GetTime().GameTime() - c.startedAgo;
    w.director->ThrowRigidbody({0.f, 0.f, 1.f}, {0.f, 0.f}, piece, true, start);
    auto* body = piece->GetComponent<RigidBody>();
    ASSERT_TRUE(body);
    if (c.distance == 0.f) {
      EXPECT_FALSE(w.rt.Tweens().IsTweening(piece)) << c.startedAgo;
      EXPECT_FLOAT_EQ(body->Drag(), 5.f) << "thrown at once";
      continue;
    }
    EXPECT_FLOAT_EQ(body->Drag(), 0.f);
    EXPECT_GT(body->Density(), 0.f);
    w.rt.RunFrames(c.framesBefore, kFrame);
    EXPECT_GT(3.f + c.distance - piece->Position().x, 1e-4f) << c.startedAgo;
    EXPECT_GT(piece->Position().x, 3.f + c.distance * 0.9f) << "out-quad: most of the way already";
    EXPECT_FLOAT_EQ(body->Drag(), 0.f) << "not thrown before the glide ends";
    w.rt.RunFrames(c.framesAfter - c.framesBefore, kFrame);
    EXPECT_NEAR(piece->Position().x, 3.f + c.distance, 1e-4f) << c.startedAgo;
    EXPECT_FLOAT_EQ(body->Drag(), 5.f) << "thrown when the glide completes";
    w.rt.Frame(kDt);
    EXPECT_GT(body->Velocity().z, 1.f);
  }
}

TEST(Throw, AUnitRidingOnAKinematicBodyIsThrownWithThatBody) {
  ThrowWorld w;
  Node* unit = w.Piece("Unit");
  auto* body = unit->AddComponent<RigidBody>();
  body->SetKinematic(true);
  body->SetUseGravity(false);
  w.director->DetachObject({1.f, 0.f, 0.f}, {0.f, 0.f}, unit, false, true);
  EXPECT_EQ(unit->GetComponent<RigidBody>(), body);
  EXPECT_FALSE(body->IsKinematic());
  EXPECT_TRUE(body->UseGravity());
  w.rt.Frame(kDt);
  EXPECT_NEAR(body->Velocity().x, 2.f / (1.f + 5.f * kDt), 1e-3f);
  EXPECT_LT(body->Velocity().y, 0.f);
}

TEST(Throw, AGlidingPartCarriesTheWorldSpeed) {
  ThrowWorld w(/*speed=*/5.f);
  Node* piece = w.Piece("Piece");
  w.director->ThrowRigidbody({0.f, 0.f, 0.f}, {0.f, 0.f}, piece, true, 0.0);
  EXPECT_EQ(piece->GetComponent<RigidBody>()->Velocity(), glm::vec3(5.f, 0.f, 0.f));
}

// Regression: delayed work on a thrown part must not touch it once it is gone.
TEST(Throw, DelayedWorkOnAPartThatIsGoneDoesNothing) {
  ThrowWorld w;
  EnemyObject::DestuctibleObject part;
  Node* piece = w.Piece("Piece");
  part.obj = piece;
  w.director->BlowElement(part, 0.0, true);  // glide and a deactivation 4 s later
  w.rt.RunFrames(3, kFrame);
  w.rt.DestroyImmediate(piece);
  // A newcomer may well take the freed memory; a call that kept a bare pointer would hit it.
  Node* newcomer = w.Piece("Newcomer");
  w.rt.RunFrames(150, kFrame);
  EXPECT_TRUE(newcomer->ActiveSelf());
  EXPECT_EQ(newcomer->Position(), glm::vec3(0.f)) << "nor may the glide move it";
  EXPECT_EQ(w.rt.Tweens().ActiveCount(), 0u);
  // And the same part blown again, now without an object, is ignored.
  w.director->BlowElement(part, 0.0, true);
  EXPECT_EQ(w.rt.Tweens().ActiveCount(), 0u);
}

TEST(Throw, ABlownPartIsDeactivatedFourSecondsLaterWhenAskedTo) {
  for (bool autoDisable : {true, false}) {
    ThrowWorld w;
    Node* unit = w.rt.CreateNode("Unit");
    EnemyObject::DestuctibleObject part;
    Node* piece = w.Piece("Plate", unit);
    part.obj = piece;
    part.detachVector3 = {0.f, 1.f, 0.f};
    w.director->BlowElement(part, 0.0, autoDisable);
    EXPECT_EQ(piece->Parent(), nullptr);
    EXPECT_TRUE(Has(w.host->garbage, piece));
    EXPECT_TRUE(Has(w.host->toDestroy, piece));
    w.rt.RunFrames(117, kFrame);  // 3.9 s
    EXPECT_TRUE(piece->ActiveSelf());
    w.rt.RunFrames(6, kFrame);  // 4.1 s
    EXPECT_EQ(piece->ActiveSelf(), !autoDisable);
  }
}

TEST(Throw, AUnitsPartDisablesItsShellAndAPilotOnlyDropsOff) {
  ThrowWorld w;
  Node* unit = w.rt.CreateNode("Unit");
  unit->SetActive(false);
  Node* plate = w.Piece("Plate", unit);
  auto* shell = w.rt.CreateNode("Shell", plate)->AddComponent<MeshCollider>();
  Node* pilot = w.Piece("Pilot", unit);
  auto* e = unit->AddComponent<EnemyObject>();
  e->myDestruct.resize(2);
  e->myDestruct[0].obj = plate;
  e->myDestruct[1].obj = pilot;
  e->myDestruct[1].isPilot = true;
  // Waking up, the unit lists its parts' colliders (the shell included).
  unit->SetActive(true);
  ASSERT_EQ(e->myDestruct[0].meshColliders.size(), 1u);
  EXPECT_EQ(plate->GetComponent<BoxCollider>()->GetNode().Tag(), "Enemy_CriticalPoint");
  w.director->DetachObject2(e->myDestruct[0], false, 0.0);
  EXPECT_FALSE(shell->Enabled());
  EXPECT_TRUE(plate->GetComponent<RigidBody>());
  EXPECT_FALSE(Has(w.host->garbage, plate));
  w.director->DetachObject2(e->myDestruct[1], true, 0.0);
  EXPECT_EQ(pilot->Parent(), nullptr);
  EXPECT_FALSE(pilot->GetComponent<RigidBody>()) << "a human without a ragdoll is not thrown";
  EXPECT_TRUE(Has(w.host->garbage, pilot));
}

TEST(Throw, AGunnersRagdollIsPushedAMomentLaterInRealTime) {
  ThrowWorld w(/*speed=*/4.f);
  Node* unit = w.rt.CreateNode("Unit");
  Node* gunner = w.rt.CreateNode("Gunner", unit);
  Node* torso = w.Piece("Torso", gunner);
  auto* body = torso->AddComponent<RigidBody>();
  body->SetUseGravity(false);
  EnemyObject::DestuctibleObject part;
  part.obj = gunner;
  part.gunnerIndex = 0;
  part.detachVector3 = {0.f, 0.f, 1.f};
  ASSERT_TRUE(part.IsHuman());
  w.rt.GetTime().SetTimeScale(0.f);  // the push waits in real time
  w.director->DetachObject2(part, true, 0.0);
  EXPECT_FALSE(gunner->GetComponent<RigidBody>()) << "the ragdoll's own bodies move, not a new one";
  w.rt.Frame(0.03);
  EXPECT_FLOAT_EQ(body->Mass(), 1.f);
  w.rt.Frame(0.03);
  EXPECT_FLOAT_EQ(body->Mass(), 0.5f);
  EXPECT_FLOAT_EQ(body->Drag(), 0.f);
  EXPECT_FLOAT_EQ(body->AngularDrag(), 0.5f);
  w.rt.GetTime().SetTimeScale(1.f);
  w.rt.Frame(kDt);
  // The world's speed along x and the push (2 units/s) along z.
  EXPECT_NEAR(body->Velocity().x, 4.f, 1e-3f);
  EXPECT_NEAR(body->Velocity().z, 2.f, 1e-3f);
}

}  // namespace
}  // namespace cg
