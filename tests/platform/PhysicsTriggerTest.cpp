// Trigger entries: after the physics step, once per entry, to both sides.
#include "platform/physics/Physics.h"
#include "platform/scene/Runtime.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace cg {
namespace {

using Journal = std::vector<std::string>;

// Writes "<own node><<other collider's node>" for every trigger entry it hears.
class Listener : public Component {
 public:
  Listener(Node& n, Journal& j) : Component(n), journal(j) {}
  void OnTriggerEnter(Collider& other) override {
    // Written before the node may be switched off below, so the entry that causes the switch is in
    // the journal too.
    journal.push_back(GetNode().Name() + "<" + other.GetNode().Name());
    if (deactivateOnEnter) GetNode().SetActive(false);
  }
  // A reference to the one journal that listeners, movers and the probe share; the order of its
  // lines is the order of the calls across them.
  Journal& journal;
  bool deactivateOnEnter = false;
};

// Moves its node by a fixed amount in every step, and notes that it did.
class Mover : public Component {
 public:
  Mover(Node& n, Journal& j, glm::vec3 step) : Component(n), journal(j), delta(step) {}
  void FixedUpdate() override {
    // Placed directly, without a rigid body. The step that follows in the same frame must already
    // see the new position.
    GetNode().SetPosition(GetNode().Position() + delta);
    journal.push_back("move");
  }
  Journal& journal;
  glm::vec3 delta;
};

// A system added after the world: its hooks show where the world's own hooks ran.
class StepProbe : public RuntimeSystem {
 public:
  explicit StepProbe(Journal& j) : journal(j) {}
  void OnPhysicsStep(Runtime&, float) override { journal.push_back("step"); }
  void OnAfterPhysicsStep(Runtime&) override { journal.push_back("after"); }
  Journal& journal;
};

class PhysicsTriggerTest : public ::testing::Test {
 protected:
  Runtime rt;
  // Bound after rt, which it needs, and before a test can add a StepProbe, so the probe's hooks
  // come after the world's.
  PhysicsWorld& world = PhysicsWorld::Of(rt);
  Journal journal;

  Node* Zone(const std::string& name, const glm::vec3& pos, float radius) {
    Node* n = rt.CreateNode(name);
    n->SetPosition(pos);
    auto* c = n->AddComponent<SphereCollider>();
    c->SetRadius(radius);
    c->SetTrigger(true);
    n->AddComponent<Listener>(journal);
    return n;
  }
  // A solid box without a rigid body: an entry needs a trigger on one side, not a body on either.
  Node* Crate(const std::string& name, const glm::vec3& pos, float size) {
    Node* n = rt.CreateNode(name);
    n->SetPosition(pos);
    n->AddComponent<BoxCollider>()->SetSize(glm::vec3(size));
    n->AddComponent<Listener>(journal);
    return n;
  }
  Journal Frame() {
    // Cleared first, so the returned copy holds what this one frame wrote. A frame of 0.02 s runs
    // one fixed step, which is why the tests expect a single "move" per call.
    journal.clear();
    rt.Frame(0.02);
    return journal;
  }
};

TEST_F(PhysicsTriggerTest, EntryIsToldAfterTheStepOncePerEntryToBothSides) {
  Zone("zone", {0.f, 0.f, 0.f}, 1.f);
  // The front face is 0.1 ahead of the centre: at z = -2 it is at -1.9, still outside the sphere,
  // and the next move brings it in.
  Node* bullet = Crate("bullet", {0.f, 0.f, -5.f}, 0.2f);
  bullet->AddComponent<Mover>(journal, glm::vec3(0.f, 0.f, 1.f));
  rt.AddSystem(std::make_unique<StepProbe>(journal));
  const Journal quiet = {"move", "step", "after"};
  EXPECT_EQ(Frame(), quiet);  // z = -4
  EXPECT_EQ(Frame(), quiet);  // -3
  EXPECT_EQ(Frame(), quiet);  // -2
  // At z = -1 the box reaches z = -0.9, inside the sphere of radius 1: told after the simulation
  // of the step and before the step's other after-step hooks.
  EXPECT_EQ(Frame(), (Journal{"move", "step", "zone<bullet", "bullet<zone", "after"}));
  EXPECT_EQ(Frame(), quiet) << "still inside: not told again";  // 0
  // At z = 1 the near face is at 0.9, so the two still overlap; at z = 2 it is at 1.9 and the
  // overlap has ended. Leaving writes nothing to the journal.
  EXPECT_EQ(Frame(), quiet);  // 1
  EXPECT_EQ(Frame(), quiet);  // 2: out
  // Put back outside the sphere; the mover adds 1 in each frame, so the first frame ends at -2 and
  // the second at -1, where the entry is told again.
  bullet->SetPosition({0.f, 0.f, -3.f});
  EXPECT_EQ(Frame(), quiet);  // -2
  EXPECT_EQ(Frame(), (Journal{"move", "step", "zone<bullet", "bullet<zone", "after"})) << "a new entry";
}

TEST_F(PhysicsTriggerTest, ABodyFallingThroughATriggerIsToldOnce) {
  Node* zone = rt.CreateNode("zone");
  auto* box = zone->AddComponent<BoxCollider>();
  box->SetSize({4.f, 1.f, 4.f});
  box->SetTrigger(true);
  zone->AddComponent<Listener>(journal);
  Node* rock = rt.CreateNode("rock");
  rock->SetPosition({0.f, 3.f, 0.f});
  rock->AddComponent<SphereCollider>()->SetRadius(0.25f);
  rock->AddComponent<RigidBody>();
  rock->AddComponent<Listener>(journal);
  // Frame() clears the journal, so the lines of all 100 frames are gathered here. The rock is
  // inside the box for more than one step, and a repeated entry would show up as extra lines.
  Journal all;
  for (int i = 0; i < 100; ++i) {
    const Journal j = Frame();
    all.insert(all.end(), j.begin(), j.end());
  }
  EXPECT_EQ(all, (Journal{"zone<rock", "rock<zone"}));
  EXPECT_LT(rock->Position().y, -5.f) << "a trigger does not stop it";
}

TEST_F(PhysicsTriggerTest, DisabledTriggersHearNothingAndHearOnceWhenEnabledAgain) {
  Node* zone = Zone("zone", {0.f, 0.f, 0.f}, 1.f);
  auto* trigger = zone->GetComponent<SphereCollider>();
  trigger->SetEnabled(false);
  // From z = 0.4 to 0.6, well inside the radius of 1. Nothing moves in this test, so each entry
  // comes from the trigger being switched, not from motion.
  Crate("crate", {0.f, 0.f, 0.5f}, 0.2f);
  EXPECT_TRUE(Frame().empty());
  EXPECT_TRUE(Frame().empty());
  // Enabling starts a fresh overlap: the crate was there all along, yet it counts as entering.
  trigger->SetEnabled(true);
  EXPECT_EQ(Frame(), (Journal{"zone<crate", "crate<zone"}));
  EXPECT_TRUE(Frame().empty());
  zone->SetActive(false);
  EXPECT_TRUE(Frame().empty());
  zone->SetActive(true);
  EXPECT_EQ(Frame(), (Journal{"zone<crate", "crate<zone"})) << "leaving the world ends the overlap";
}

TEST_F(PhysicsTriggerTest, ATriggerDeactivatedByAnEntryHearsNoMoreInThatStep) {
  Node* zone = Zone("zone", {0.f, 0.f, 0.f}, 1.f);
  zone->GetComponent<Listener>()->deactivateOnEnter = true;
  // Both crates overlap the zone in the same step, so without the switch-off four lines would be
  // written.
  Crate("a", {0.f, 0.f, 0.5f}, 0.2f);
  Crate("b", {0.f, 0.5f, 0.f}, 0.2f);
  // The pair being told is finished: "a" still hears of the zone although the zone's listener has
  // just deactivated it. The pair with "b" is then dropped for both sides.
  EXPECT_EQ(Frame(), (Journal{"zone<a", "a<zone"}));
  EXPECT_TRUE(Frame().empty());
}

TEST_F(PhysicsTriggerTest, TriggersRespectTheLayerCollisionTable) {
  const int ghosts = rt.Layers().Define("Ghosts");
  // Set as (0, ghosts) and asked as (ghosts, 0): the table holds for a pair of layers in either
  // order.
  world.SetLayerCollision(0, ghosts, false);
  EXPECT_FALSE(world.LayersCollide(ghosts, 0));
  Zone("zone", {0.f, 0.f, 0.f}, 1.f);
  // As near to the centre as the crate below, so its silence comes from the layer and not from the
  // distance.
  Node* ghost = Crate("ghost", {0.f, 0.f, 0.5f}, 0.2f);
  ghost->SetLayer(ghosts);
  Crate("crate", {0.5f, 0.f, 0.f}, 0.2f);
  EXPECT_EQ(Frame(), (Journal{"zone<crate", "crate<zone"}));
}

TEST_F(PhysicsTriggerTest, TriggerShapesOtherThanSpheres) {
  // A capsule trigger against a box, and a box trigger against a convex mesh.
  Node* pill = rt.CreateNode("pill");
  auto* capsule = pill->AddComponent<CapsuleCollider>();
  capsule->SetRadius(0.5f);
  capsule->SetHeight(3.f);
  capsule->SetTrigger(true);
  pill->AddComponent<Listener>(journal);
  Crate("near", {0.f, 1.8f, 0.f}, 0.2f);  // its bottom at 1.7, above the capsule's top at 1.5
  // Spans x from 0.45 to 0.65, while the capsule's side is at 0.5: an overlap of 0.05.
  Crate("touching", {0.55f, 0.f, 0.f}, 0.2f);
  Node* gate = rt.CreateNode("gate");
  gate->SetPosition({10.f, 0.f, 0.f});
  auto* gateBox = gate->AddComponent<BoxCollider>();
  gateBox->SetTrigger(true);
  gate->AddComponent<Listener>(journal);
  Node* hullNode = rt.CreateNode("hull");
  // The mesh's foremost point is at local z = -0.5, so it stands at z = 0.9 - 0.5 = 0.4 and
  // reaches into the gate's box, which keeps its default size.
  hullNode->SetPosition({10.f, 0.f, 0.9f});
  auto mesh = std::make_shared<PhysicsMeshData>();
  // No indices are given: the convex shape has to come from the four positions alone.
  mesh->positions = {{0, 0, -0.5f}, {0.5f, 0, 0.5f}, {-0.5f, 0, 0.5f}, {0, 0.5f, 0}};
  auto* hull = hullNode->AddComponent<MeshCollider>();
  hull->SetMesh(mesh);
  hull->SetConvex(true);
  hullNode->AddComponent<Listener>(journal);
  EXPECT_EQ(Frame(), (Journal{"pill<touching", "touching<pill", "gate<hull", "hull<gate"}));
}

}  // namespace
}  // namespace cg
