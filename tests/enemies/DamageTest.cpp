/*
 * Works through the rules by which a hit becomes lost health, lost parts and a dead unit. Most
 * tests start from Plane, a unit of health 100 with known parts, strike one collider or none
 * through GetDamage or GetDamageRocket, and read back the health of unit and part. Bullet damage
 * lands inside the call, while a rocket's blast is spread over the following frames, so those
 * tests step the runtime before they look. The ring and link tests build their own units, because
 * their part lists depend on groups and on indexes between parts.
 */
#include "EnemyTestSupport.h"

#include "enemies/PartRotator.h"

#include <gtest/gtest.h>

namespace cg {
namespace {

using test::UnitWorld;

// A unit of health 100 with a pilot (0.5), a vulnerable plate (0.125) and an armour plate (0.25).
struct Plane {
  UnitWorld w;
  EnemyObject* unit = nullptr;
  Node* pilot = nullptr;
  Node* weak = nullptr;
  Node* armour = nullptr;
  Node* loose = nullptr;  // a collider of the unit that belongs to no part

  // Part healths are fractions of the unit's 100 and become 50, 12.5 and 25 on activation. Without
  // a pilot part the pilot node still exists but belongs to no part, like the loose one.
  explicit Plane(bool withPilot = true) {
    unit = w.NewUnit();
    Node& root = unit->GetNode();
    pilot = w.Piece("Pilot", &root);
    weak = w.Piece("Weak", &root, {2.f, 0.f, 0.f});
    armour = w.Piece("Armour", &root, {-2.f, 0.f, 0.f});
    loose = w.Piece("Loose", &root);
    if (withPilot) {
      auto& pi = UnitWorld::AddPart(unit, pilot, 0.5f);
      pi.isPilot = true;
      pi.isVulnerable = false;
    }
    auto& v = UnitWorld::AddPart(unit, weak, 0.125f);
    v.isVulnerable = true;
    v.canBeDisconnected = true;
    auto& a = UnitWorld::AddPart(unit, armour, 0.25f);
    a.isVulnerable = false;
    a.canBeDisconnected = true;
    w.Activate(unit);
  }
  // For nodes that carry a part. PartOf gives null for a collider of no part, and this would
  // dereference it.
  EnemyObject::DestuctibleObject& PartOn(Node* n) { return *unit->PartOf(w.ColliderOf(n)); }
};

struct HitCase {
  const char* name;
  const char* struck;  // "", "Weak", "Armour", "Loose"
  float damage;
  float multiplier;
  float expectedUnitLoss;
  float expectedPartLoss;
};

TEST(EnemyDamage, AHitDamagesTheStruckPartAndTheWholeUnit) {
  // The weapon's damage to vulnerable parts is 7 here, so the bullet's 50 counts as 7, and with a
  // multiplier of 1.5 its 1 becomes 10.5. The armour row uses the bullet's own figure, 4 * 2 = 8.
  // Each part loss stays below the part's health, so no part is knocked off and the healths remain
  // comparable.
  const HitCase cases[] = {
      {"body hit", "", 5.f, 1.f, 5.f, 0.f},
      {"body hit, multiplied", "", 5.f, 2.f, 10.f, 0.f},
      {"vulnerable part: the weapon's damage whatever the bullet carried", "Weak", 50.f, 1.f, 7.f, 7.f},
      {"vulnerable part, multiplied", "Weak", 1.f, 1.5f, 10.5f, 10.5f},
      {"armour part", "Armour", 4.f, 2.f, 8.f, 8.f},
      {"collider of no part counts as a body hit", "Loose", 3.f, 1.f, 3.f, 0.f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Plane p;
    UnitWorld::Record().damageMultiplier = c.multiplier;
    // An empty name means a null collider, which is a hit on the body.
    Node* struck = std::string(c.struck).empty() ? nullptr : p.unit->GetNode().Find(c.struck);
    const float weakBefore = p.PartOn(p.weak).currentHealth;
    const float armourBefore = p.PartOn(p.armour).currentHealth;
    p.unit->GetDamage(c.damage, glm::vec3(0.f), struck ? p.w.ColliderOf(struck) : nullptr);
    EXPECT_NEAR(p.unit->hp, 100.f - c.expectedUnitLoss, 1e-4f);
    const float weakLoss = weakBefore - p.PartOn(p.weak).currentHealth;
    const float armourLoss = armourBefore - p.PartOn(p.armour).currentHealth;
    // The losses of both parts are added, so a row with 0 demands that neither was touched.
    EXPECT_NEAR(weakLoss + armourLoss, c.expectedPartLoss, 1e-4f);
  }
}

TEST(EnemyDamage, HealthFractionsBecomeAbsoluteWhenSpawned) {
  Plane p;
  EXPECT_FLOAT_EQ(p.unit->hp, 100.f);
  EXPECT_FLOAT_EQ(p.PartOn(p.pilot).currentHealth, 50.f);
  // 0.125 of 100. The maximum is made absolute along with the current health.
  EXPECT_FLOAT_EQ(p.PartOn(p.weak).maxHealth, 12.5f);
  for (Node* n : {p.pilot, p.weak, p.armour}) {
    EXPECT_EQ(n->Tag(), "Enemy_CriticalPoint");
    EXPECT_EQ(n->Layer(), 0);
  }
  EXPECT_EQ(p.unit->PartOf(p.w.ColliderOf(p.loose)), nullptr);
}

TEST(EnemyDamage, APartAtZeroTakesNoFurtherDamageAndGivesNoFlash) {
  Plane p;
  auto* outliner = p.armour->AddComponent<ModelOutliner>();
  p.PartOn(p.armour).modelOutliner = outliner;
  // Otherwise the emptied plate would be thrown off, and the second shot is meant for a plate
  // still on the unit.
  p.PartOn(p.armour).canBeDisconnected = false;
  // Exactly the plate's 25, which empties it. The hit that does so still flashes, and 0.3 s later
  // the flash is over.
  p.unit->GetDamage(25.f, glm::vec3(0.f), p.w.ColliderOf(p.armour));
  EXPECT_FLOAT_EQ(p.PartOn(p.armour).currentHealth, 0.f);
  EXPECT_TRUE(outliner->IsOutlined());
  p.w.Run(0.3);
  EXPECT_FALSE(outliner->IsOutlined());
  p.unit->GetDamage(30.f, glm::vec3(0.f), p.w.ColliderOf(p.armour));
  EXPECT_FLOAT_EQ(p.PartOn(p.armour).currentHealth, 0.f);
  EXPECT_FALSE(outliner->IsOutlined()) << "no flash on a part that is already gone";
  // 100 - 25 - 30 = 45: an emptied part does not shield the unit.
  EXPECT_FLOAT_EQ(p.unit->hp, 45.f) << "the unit still loses health";
}

TEST(EnemyDamage, APartThatCannotBeDisconnectedStaysOnTheUnit) {
  Plane p;
  auto& armour = p.PartOn(p.armour);
  armour.canBeDisconnected = false;
  p.unit->GetDamage(25.f, glm::vec3(0.f), p.w.ColliderOf(p.armour));
  // The part is marked as finished even though it stays where it is, so done does not imply that
  // it was thrown.
  EXPECT_TRUE(armour.done);
  EXPECT_EQ(p.armour->Parent(), &p.unit->GetNode());
}

TEST(EnemyDamage, KillingTheLastPilotKillsTheUnitOnThatHit) {
  Plane p;
  // Leaves the pilot with 1 and the unit with 51. The next 2 finish the pilot, and although 49
  // would remain by subtraction, the death sets the unit's health to 0.
  p.unit->GetDamage(49.f, glm::vec3(0.f), p.w.ColliderOf(p.pilot));
  EXPECT_TRUE(p.unit->alive);
  EXPECT_FLOAT_EQ(p.unit->hp, 51.f);
  p.unit->GetDamage(2.f, glm::vec3(0.f), p.w.ColliderOf(p.pilot));
  EXPECT_FALSE(p.unit->alive);
  EXPECT_FLOAT_EQ(p.unit->hp, 0.f);
}

TEST(EnemyDamage, AUnitWithoutPilotsDiesOnItsFirstHit) {
  Plane p(false);
  // 99 health would be left, but with no living pilot any hit is the end.
  p.unit->GetDamage(1.f, glm::vec3(0.f), nullptr);
  EXPECT_FALSE(p.unit->alive);
}

TEST(EnemyDamage, SmokeStartsAtHalfHealthAndTheUnitDiesAtZero) {
  Plane p;
  Node* smokeNode = p.w.rt.CreateNode("Smoke", &p.unit->GetNode());
  auto* effect = smokeNode->AddComponent<ParticleSystem>();
  // Keeps the effect from starting by itself, so that running smoke can be put down to the damage.
  effect->playOnAwake = false;
  auto* smoke = smokeNode->AddComponent<ParticleSwitcher>();
  smoke->AllParticles = {effect};
  p.unit->damageSystem = {smoke};
  // Leaves 50.1, just above the threshold. The next 0.1 brings it to half.
  p.unit->GetDamage(49.9f, glm::vec3(0.f), nullptr);
  EXPECT_TRUE(smoke->IsStopped());
  p.unit->GetDamage(0.1f, glm::vec3(0.f), nullptr);
  EXPECT_FLOAT_EQ(p.unit->hp, 50.f);
  EXPECT_FALSE(smoke->IsStopped()) << "exactly half health smokes";
  EXPECT_EQ(effect->simulationSpace, SimulationSpace::Local);
  EXPECT_TRUE(p.unit->alive);
  // The pilot is unhurt here, so health at zero is a cause of death of its own.
  p.unit->GetDamage(50.f, glm::vec3(0.f), nullptr);
  EXPECT_FALSE(p.unit->alive);
  EXPECT_EQ(effect->simulationSpace, SimulationSpace::World) << "a dying unit leaves its smoke behind";
}

TEST(EnemyDamage, ARocketDealsTheUnitsOwnBlastDamageOnePartPerFrame) {
  Plane p;
  p.unit->rocketStrikeHealth = 4;
  Collider* blast[] = {p.w.ColliderOf(p.weak), p.w.ColliderOf(p.armour), p.w.ColliderOf(p.weak),
                       p.w.ColliderOf(p.pilot)};
  // The weak plate is struck twice in the list; the blast damages each part once. The pilot is
  // only reached through the struck collider or a line of sight, not through the blast list.
  p.unit->GetDamageRocket(glm::vec3(0.f, 10.f, 0.f), 4, blast, nullptr);
  EXPECT_FLOAT_EQ(p.unit->hp, 100.f - 27.f) << "100 / 4 + 2";
  EXPECT_FLOAT_EQ(p.PartOn(p.weak).currentHealth, 12.5f) << "nothing in the frame of the hit";
  p.w.rt.Frame(test::kFrame);
  const float weakAfterOne = p.PartOn(p.weak).currentHealth;
  const float armourAfterOne = p.PartOn(p.armour).currentHealth;
  // Which of the two goes first is left open; the sum of the two comparisons only demands that
  // exactly one has been hit.
  EXPECT_EQ((weakAfterOne < 12.5f) + (armourAfterOne < 25.f), 1) << "one part per frame";
  p.w.Run(0.1);
  // 12.5 - 27 = -14.5: the blast is taken off in full and not cut at zero.
  EXPECT_FLOAT_EQ(p.PartOn(p.weak).currentHealth, 12.5f - 27.f);
  EXPECT_FLOAT_EQ(p.PartOn(p.armour).currentHealth, 25.f - 27.f);
  EXPECT_FLOAT_EQ(p.PartOn(p.pilot).currentHealth, 50.f);
}

TEST(EnemyDamage, ARocketCountLargerThanItsListReadsOnlyTheList) {
  Plane p;
  p.unit->rocketStrikeHealth = 4;
  Collider* blast[] = {p.w.ColliderOf(p.armour)};
  // The count claims 40 colliders and the list holds one, so reading has to stop at the end of the
  // list. The plate still gets its single hit, 25 - 27 = -2.
  p.unit->GetDamageRocket(glm::vec3(0.f, 10.f, 0.f), 40, blast, nullptr);
  p.w.Run(0.1);
  EXPECT_FLOAT_EQ(p.PartOn(p.armour).currentHealth, 25.f - 27.f);
}

TEST(EnemyDamage, APartWithoutAMaximumReachesItsStopStateWithoutDividingByZero) {
  EnemyObject::DestuctibleObject part;
  part.stopHealth = 0.5f;
  part.currentHealth = 0.f;
  part.maxHealth = 0.f;
  // With a maximum of 0, an empty part counts as fraction 0, which is below its stop level of 0.5,
  // and one with health left counts as full.
  EXPECT_FLOAT_EQ(part.HealthFraction(), 0.f);
  part.currentHealth = 0.2f;
  EXPECT_FLOAT_EQ(part.HealthFraction(), 1.f);
}

TEST(EnemyDamage, ARocketStrikingThePilotHitsItAtOnce) {
  Plane p;
  p.unit->rocketStrikeHealth = 4;
  // No blast list at all, just the struck collider. No frame is run before the check, so this
  // damage has to land within the call: 50 - 27 = 23.
  p.unit->GetDamageRocket(glm::vec3(0.f), 0, {}, p.w.ColliderOf(p.pilot));
  EXPECT_FLOAT_EQ(p.PartOn(p.pilot).currentHealth, 50.f - 27.f);
}

TEST(EnemyDamage, AStoppedPartLeavesItsSmokeOnTheUnitAndWindsItsPropellerDown) {
  Plane p;
  auto& armour = p.PartOn(p.armour);
  // Half of 25 is 12.5. The first hit of 12 leaves 13, still above it, and the next 1 leaves 12,
  // below it. The plate stops with health left, so it is still attached when its smoke moves over
  // to the unit.
  armour.stopHealth = 0.5f;
  Node* smokeNode = p.w.rt.CreateNode("Smoke", p.armour);
  auto* smoke = smokeNode->AddComponent<ParticleSwitcher>();
  armour.smoke = smoke;
  auto* prop = p.w.rt.CreateNode("Prop", p.armour)->AddComponent<PartRotator>();
  armour.rotator = prop;
  p.unit->GetDamage(12.f, glm::vec3(0.f), p.w.ColliderOf(p.armour));
  EXPECT_FALSE(armour.isHealthStop);
  p.unit->GetDamage(1.f, glm::vec3(0.f), p.w.ColliderOf(p.armour));
  EXPECT_TRUE(armour.isHealthStop);
  EXPECT_TRUE(prop->stop);
  EXPECT_FALSE(smoke->IsStopped());
  EXPECT_EQ(smokeNode->Parent(), &p.unit->GetNode()) << "the smoke stays when the part flies off";
}

// A ring group of four plates, two to a ring.
TEST(EnemyDamage, DestroyingOneMemberOfARingDestroysTheWholeRingAtOnce) {
  UnitWorld w;
  EnemyObject* unit = w.NewUnit();
  UnitWorld::AddPart(unit, w.Piece("Pilot", &unit->GetNode()), 0.5f).isPilot = true;
  EnemyObject::DestuctibleObjectTemplate group;
  std::vector<Node*> plates;
  for (int i = 0; i < 4; ++i) {
    plates.push_back(w.Piece("Plate" + std::to_string(i), &unit->GetNode(), {float(i), 0.f, 0.f}));
    group.objects.emplace_back(plates.back());
  }
  // Each plate gets 0.1 of 100, so 10 health.
  group.currentHealth = 0.1f;
  group.damageMultiplier = 1.5f;
  group.connectEvery = 2;
  unit->destructObjectsGrouped = {group};
  // Activation expands the group behind the pilot, so plate i ends up at index i + 1 of the part
  // list.
  w.Activate(unit);
  ASSERT_EQ(unit->myDestruct.size(), 5u);
  // Each member points at its predecessor, the first of a run at the last of it.
  EXPECT_EQ(unit->myDestruct[1].pickMeUp, 2);
  EXPECT_EQ(unit->myDestruct[2].pickMeUp, 1);
  EXPECT_EQ(unit->myDestruct[3].pickMeUp, 4);
  EXPECT_EQ(unit->myDestruct[4].pickMeUp, 3);
  EXPECT_TRUE(unit->myDestruct[1].isVulnerable) << "a group with a multiplier above 1 is vulnerable";
  UnitWorld::Record().damageMultiplier = 1.f;
  w.weapon.vulnurableWeaponDamage = 10.f;
  // Plate 3 is part 4. It is vulnerable, so the weapon's 10 times the multiplier of 1 applies,
  // which is its whole health. Its partner, part 3, takes no hit of its own and goes through the
  // link.
  unit->GetDamage(10.f, glm::vec3(0.f), w.ColliderOf(plates[3]));
  EXPECT_TRUE(unit->myDestruct[3].done);
  EXPECT_TRUE(unit->myDestruct[4].done) << "its ring partner goes in the same frame";
  EXPECT_FALSE(unit->myDestruct[1].done);
  EXPECT_FALSE(unit->myDestruct[2].done);
  EXPECT_EQ(plates[2]->Parent(), nullptr);
  EXPECT_EQ(plates[3]->Parent(), nullptr);
  EXPECT_EQ(plates[0]->Parent(), &unit->GetNode());
}

TEST(EnemyDamage, AConnectedPartThatCannotBeDisconnectedIsStillThrown) {
  UnitWorld w;
  EnemyObject* unit = w.NewUnit();
  UnitWorld::AddPart(unit, w.Piece("Pilot", &unit->GetNode()), 0.5f).isPilot = true;
  Node* hatch = w.Piece("Hatch", &unit->GetNode());
  Node* hinge = w.Piece("Hinge", &unit->GetNode());
  auto& h = UnitWorld::AddPart(unit, hatch, 0.125f);
  h.canBeDisconnected = true;
  h.isVulnerable = false;
  // Index 2 is the hinge, added after the pilot and the hatch. The link depends on that order, so
  // a part put in between would shift it.
  h.pickMeUp = 2;
  UnitWorld::AddPart(unit, hinge, 0.125f).canBeDisconnected = false;
  w.Activate(unit);
  // 20 is more than the hatch's 12.5. The hinge is not struck, so the link is what throws it, in
  // spite of its own canBeDisconnected being false.
  unit->GetDamage(20.f, glm::vec3(0.f), w.ColliderOf(hatch));
  EXPECT_TRUE(unit->myDestruct[2].done);
  EXPECT_EQ(hinge->Parent(), nullptr) << "the connected part is thrown with the one pointing at it";
}

}  // namespace
}  // namespace cg
