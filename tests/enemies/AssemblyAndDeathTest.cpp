/*
 * Follows an enemy unit from the making of its parts to its end. The assembly tests fill in
 * groups, turret and loot box on a dormant unit, then activate it and inspect the part list that
 * comes out. The death tests share one unit of a pilot and seven plates, kill it with a single
 * hit, and step the runtime to watch it sink, get thrown, shed its parts and be hidden. Order
 * matters throughout: what a unit is made of has to be set before it is activated.
 */
#include "EnemyTestSupport.h"

#include "platform/core/Random.h"
#include "platform/physics/RigidBody.h"

#include <gtest/gtest.h>

namespace cg {
namespace {

using test::UnitWorld;

TEST(EnemyAssembly, RandomGroupsComeTogetherOnAboutOneUnitInSixAndModulesOnOneInThree) {
  UnitWorld w;
  // A fixed seed makes the draws repeatable, so the tolerances below cannot fail by chance from
  // one run to the next.
  Random::Seed(12345);
  const int units = 600;
  int withGroups = 0, withTurret = 0, withBox = 0;
  for (int u = 0; u < units; ++u) {
    EnemyObject* unit = w.NewUnit();
    Node& root = unit->GetNode();
    for (int g = 0; g < 2; ++g) {
      EnemyObject::DestuctibleObjectTemplate group;
      group.random = true;
      group.currentHealth = 0.1f;
      group.objects = {w.Piece("R" + std::to_string(g), &root)};
      unit->destructObjectsGrouped.push_back(group);
    }
    EnemyObject::DestuctibleObjectTemplate fixed;
    fixed.objects = {w.Piece("Fixed", &root)};
    unit->destructObjectsGrouped.push_back(fixed);
    unit->turret.mainObject = w.rt.CreateNode("Turret", &root);
    unit->lootBox.mainObject = w.Piece("Box", &root);
    root.SetActive(true);
    // A turret or box that was drawn brings three parts each, so these are taken off. What is left
    // is the fixed part plus the random groups. With a turret and both groups there are 6 parts,
    // and 6 - 3 = 3.
    const size_t groupParts = unit->myDestruct.size() - (unit->turret.mainObject->ActiveSelf() ? 3 : 0) -
                              (unit->lootBox.mainObject->ActiveSelf() ? 3 : 0);
    // A count of 2 would mean that the groups were drawn separately.
    ASSERT_TRUE(groupParts == 1 || groupParts == 3) << "both random groups or neither";
    EXPECT_EQ(root.Find("R0")->ActiveSelf(), groupParts == 3);
    EXPECT_EQ(root.Find("R1")->ActiveSelf(), groupParts == 3);
    EXPECT_TRUE(root.Find("Fixed")->ActiveSelf());
    withGroups += groupParts == 3;
    withTurret += unit->turret.mainObject->ActiveSelf();
    withBox += unit->lootBox.mainObject->ActiveSelf();
    // Removed at once, so that hundreds of units do not pile up in the world.
    w.rt.DestroyImmediate(&root);
  }
  // 600 / 6 = 100 is expected with a standard deviation near 9, so 30 allows for over three of
  // them. For the modules it is 200 with about 11.5, and 45 allows for nearly four.
  EXPECT_NEAR(withGroups, units / 6, 30);
  EXPECT_NEAR(withTurret, units / 3, 45);
  EXPECT_NEAR(withBox, units / 3, 45);
}

TEST(EnemyAssembly, TheLootBoxIsThreePartsAndItsLidTakesTheSecondAlong) {
  UnitWorld w;
  EnemyObject* unit = w.NewUnit();
  Node& root = unit->GetNode();
  Node* box = w.rt.CreateNode("Box", &root);
  unit->lootBox.mainObject = box;
  unit->lootBox.mainMesh = w.Piece("Mesh", box);
  unit->lootBox.partObject1 = w.Piece("Lid", box);
  unit->lootBox.partObject2 = w.Piece("Strap", box);
  // Called directly, so the box does not depend on the draw. The unit is not activated either,
  // which is why the healths below are still fractions and not absolute values.
  unit->SetupLootbox(true);
  ASSERT_EQ(unit->myDestruct.size(), 3u);
  // pickMeUp is an index into myDestruct: when part 0 goes, part 1 goes with it. The -1 ends the
  // chain.
  EXPECT_EQ(unit->myDestruct[0].pickMeUp, 1);
  EXPECT_EQ(unit->myDestruct[1].pickMeUp, -1);
  for (const auto& p : unit->myDestruct) {
    EXPECT_TRUE(p.isLootBox);
    EXPECT_FALSE(p.isVulnerable);
    EXPECT_FLOAT_EQ(p.currentHealth, 0.005f);
    EXPECT_FLOAT_EQ(p.damageMultiplier, 0.25f);
  }
}

TEST(EnemyAssembly, ABonusPlaneLosesItsGunsAndGunnersBeforeItsFirstFrame) {
  UnitWorld w;
  // The flag has to be in the data before Activate, which is where the guns and gunners are
  // removed.
  w.data.isBonusPlane = true;
  EnemyObject* unit = w.NewUnit();
  Node& root = unit->GetNode();
  UnitWorld::AddPart(unit, w.Piece("Pilot", &root), 0.5f).isPilot = true;
  Node* gunner = w.Piece("Gunner", &root);
  UnitWorld::AddPart(unit, gunner, 0.1f).gunnerIndex = 0;
  unit->bulletsStartPositions = {w.rt.CreateNode("Muzzle", &root)};
  w.Activate(unit);
  EXPECT_TRUE(unit->bulletsStartPositions.empty());
  EXPECT_FALSE(gunner->ActiveSelf());
}

// A unit of seven disconnectable plates around a pilot, on the route.
struct Doomed {
  // Declared first and so destroyed last: the pointers below lead into this world.
  UnitWorld w;
  EnemyObject* unit = nullptr;
  std::vector<Node*> plates;
  Doomed() {
    unit = w.NewUnit();
    Node& root = unit->GetNode();
    auto& pilot = UnitWorld::AddPart(unit, w.Piece("Pilot", &root), 0.5f);
    pilot.isPilot = true;
    pilot.isVulnerable = false;
    for (int i = 0; i < 7; ++i) {
      plates.push_back(w.Piece("Plate" + std::to_string(i), &root, {float(i) - 3.f, 0.f, 0.f}));
      UnitWorld::AddPart(unit, plates.back(), 0.05f).canBeDisconnected = true;
    }
    w.Activate(unit);
    w.director->spawnedEnemies = {unit};
  }
  // A plate counts as thrown once it has no parent.
  int Thrown() const {
    int n = 0;
    for (Node* p : plates) n += p->Parent() == nullptr;
    return n;
  }
};

TEST(EnemyDeath, TheUnitSinksIsThrownBreaksUpThreePartsAFrameAndDisappears) {
  Doomed d;
  Node* node = &d.unit->GetNode();
  const glm::vec3 start = node->Position();
  // The pilot holds 0.5 of the unit's 100 health, so a hit of 50 kills the one pilot and the unit
  // with it.
  d.unit->GetDamage(50.f, glm::vec3(0.f), d.w.ColliderOf(node->Find("Pilot")));
  EXPECT_FALSE(d.unit->alive);
  EXPECT_EQ(d.w.host->kills, 1) << "the wave director counted the kill";
  d.w.Run(0.6);
  EXPECT_LT(node->Position().y, start.y - 2.f) << "sinking";
  EXPECT_EQ(node->Parent(), d.w.worldRoot);
  EXPECT_EQ(d.Thrown(), 0);
  // The throw comes 0.7 s after the death; the break-up starts in that frame.
  int frames = 0;
  // The limit of 20 frames turns a throw that does not come into a failed assertion instead of an
  // endless loop.
  while (node->Parent() && frames < 20) {
    d.w.rt.Frame(test::kFrame);
    ++frames;
  }
  ASSERT_EQ(node->Parent(), nullptr) << "thrown off the world root";
  EXPECT_TRUE(node->GetComponent<RigidBody>());
  // Eight parts (the pilot included) are taken three per frame: 3, 3, 2 (in shuffled order).
  std::vector<int> seen{d.Thrown()};
  for (int i = 0; i < 3; ++i) {
    d.w.rt.Frame(test::kFrame);
    seen.push_back(d.Thrown());
  }
  // Four samples are enough for all eight parts. A step may show fewer than three plates, since
  // the pilot takes a place in one of the batches but is not counted.
  EXPECT_EQ(seen.back(), 7);
  EXPECT_LE(seen[0], 3);
  for (size_t i = 1; i < seen.size(); ++i) EXPECT_LE(seen[i] - seen[i - 1], 3);
  d.w.Run(3.0);
  EXPECT_FALSE(node->ActiveSelf()) << "hidden 3 s after the throw";
}

TEST(EnemyDeath, ADeadUnitIgnoresHealthButStillCountsHits) {
  Doomed d;
  // Without a collider this is a body hit: 100 - 200 = -100, with the pilot untouched.
  d.unit->GetDamage(200.f, glm::vec3(0.f), nullptr);
  ASSERT_FALSE(d.unit->alive);
  EXPECT_FLOAT_EQ(d.unit->hp, -100.f) << "no floor while a pilot lives";
  d.unit->GetDamage(5.f, glm::vec3(0.f), nullptr);
  EXPECT_FLOAT_EQ(d.unit->hp, -105.f);
  EXPECT_EQ(d.w.host->kills, 1) << "one death per unit";
}

TEST(EnemyDeath, ADestroyedUnitEndsItsDeathQuietly) {
  Doomed d;
  d.unit->GetDamage(200.f, glm::vec3(0.f), nullptr);
  // The death sequence is already under way when its node goes. Five seconds outlast the 0.7 s to
  // the throw and the 3 s to the hiding, so a routine still running by then would show up in the
  // count.
  d.w.rt.Destroy(&d.unit->GetNode());
  d.w.Run(5.0);
  EXPECT_EQ(d.w.rt.RunningRoutineCount(), 0u);
}

}  // namespace
}  // namespace cg
