/*
 * Runs an enemy unit's guns through simulated time and checks which muzzle fired, when and in what
 * direction. Guns builds the world, the unit and a bullet template that carries a ShotLog, so a
 * fired bullet writes its x into the fixture's shots vector. The link is one static pointer, set
 * by the constructor and cleared by the destructor, so two Guns must not be alive at once. A test
 * first adds muzzles, gunners or a turret module, then wakes the unit, runs frames and reads the
 * shots or the unit's parts. Guns fire only once the unit has arrived, which some tests trigger
 * themselves through SpawnDone.
 */
#include "EnemyTestSupport.h"

#include "combat/CombatTypes.h"
#include "combat/EnemyBullet.h"
#include "platform/content/Instantiate.h"
#include "platform/content/TypeRegistry.h"
#include "platform/core/Random.h"
#include "platform/pool/ObjectPool.h"

#include <gtest/gtest.h>

#include <cmath>

namespace cg {
namespace {

using test::UnitWorld;

// Notes, in the frame a bullet is fired, which gun fired it (the x of its muzzle).
class ShotLog final : public Component {
 public:
  using Component::Component;
  // Static because the bullets are copies made by the unit, which knows nothing of the fixture.
  // Null switches the recording off.
  static inline std::vector<int>* log = nullptr;
  // A bullet object that is enabled again counts as a new shot, so the flag is cleared here and
  // not just at construction.
  void OnEnable() override { _recorded = false; }
  void Update() override {
    if (_recorded || !log) return;
    _recorded = true;
    // Rounding to the nearest whole number turns an x such as 1.02 back into gun 1, so a sideways
    // drift of less than half a unit does not change the result.
    log->push_back(static_cast<int>(std::lround(GetNode().Position().x)));
  }
  static void Reflect(Reflector<ShotLog>&) {}

 private:
  bool _recorded = false;
};

// A unit with fire positions at x = 0, 1, 2, ... and a bullet template; shots are told apart by
// where their bullet appeared.
struct Guns {
  UnitWorld w;
  EnemyObject* unit = nullptr;
  Node* bullet = nullptr;       // the bullet template
  Node* gunnerTemplate = nullptr;
  std::vector<Node*> muzzles;
  std::vector<Node*> posts;

  Guns() {
    RegisterCombatTypes(w.rt.Types());
    w.rt.Types().RegisterComponent<ShotLog>("ShotLog");
    ShotLog::log = &shots;
    bullet = w.rt.CreateDetachedNode("Bullet");
    bullet->AddComponent<EnemyBullet>();
    bullet->AddComponent<ShotLog>();
    w.data.bulletPrefab = TemplateRef(bullet, "Bullet");
    w.data.damage = 10.f;
    // With an interval of 1 s the turns fall on whole seconds, which the run times in the tests
    // below rely on.
    w.data.shootingSpeed = 1.f;
    unit = w.NewUnit();
    UnitWorld::AddPart(unit, w.Piece("Pilot", &unit->GetNode()), 0.5f).isPilot = true;
    w.host->shooters.emplace_back(unit);
  }
  ~Guns() {
    // Members are destroyed in reverse order, so shots is gone before the world w. Clearing the
    // pointer first keeps a bullet that still updates or dies with the world from reaching a dead
    // vector.
    ShotLog::log = nullptr;
    // The templates are detached nodes, so they are destroyed by hand while the runtime still
    // exists.
    w.rt.DestroyImmediate(bullet);
    if (gunnerTemplate) w.rt.DestroyImmediate(gunnerTemplate);
  }

  // The size is read before the push, so the third muzzle gets the name Muzzle2 and x = 2, the
  // same number as its index. The x is local: under another parent it counts from that parent.
  Node* Muzzle(Node* parent = nullptr) {
    Node* m = w.rt.CreateNode("Muzzle" + std::to_string(muzzles.size()), parent ? parent : &unit->GetNode());
    m->SetLocalPosition({static_cast<float>(muzzles.size()), 0.f, 0.f});
    muzzles.push_back(m);
    unit->bulletsStartPositions.emplace_back(m);
    return m;
  }
  // Manned guns: a gunner figure (body and head colliders) per post, replaced when the unit says so.
  void Manned(int count, bool resurrect) {
    gunnerTemplate = w.rt.CreateDetachedNode("Gunner");
    auto* g = gunnerTemplate->AddComponent<Gunner>();
    g->DestuctibleObject.currentHealth = 0.125f;
    g->DestuctibleObject.canBeDisconnected = true;
    g->DestuctibleObject.isVulnerable = false;
    Node* body = w.rt.CreateDetachedNode("Body");
    body->SetParent(gunnerTemplate, false);
    body->AddComponent<BoxCollider>();
    unit->gunnerPrefab = TemplateRef(gunnerTemplate, "Gunner");
    unit->gunnerRessurection = resurrect;
    for (int i = 0; i < count; ++i) {
      // One muzzle per post, added in the same pass, so that gunner i and gun i share an index.
      Muzzle();
      Node* post = w.rt.CreateNode("Post" + std::to_string(i), &unit->GetNode());
      post->SetLocalPosition({static_cast<float>(i), 1.f, 0.f});
      posts.push_back(post);
      unit->gunnerPositions.emplace_back(post);
      Node* spawn = w.rt.CreateNode("Spawn" + std::to_string(i), &unit->GetNode());
      // The spawn point lies 5 units along z from its post at (i, 1, 0), so a replacement has a
      // distance to cover before it can man the gun.
      spawn->SetLocalPosition({static_cast<float>(i), 1.f, 5.f});
      unit->gunnerSpawnPositions.emplace_back(spawn);
    }
  }
  std::vector<int> shots;  // guns that fired so far, in order
  const std::vector<int>& Shots() const { return shots; }
  // A dead gunner's part can stay in the list with the same gun index, so the health test is what
  // picks the living one. The pointer leads into the unit's own list: fetch it again after parts
  // were added or removed.
  EnemyObject::DestuctibleObject* GunnerPart(int gun) {
    for (auto& p : unit->myDestruct)
      if (p.gunnerIndex == gun && p.currentHealth > 0.f) return &p;
    return nullptr;
  }
  // The assertions leave only this helper, not the calling test, which goes on after a failure
  // here.
  void KillGunner(int gun) {
    auto* part = GunnerPart(gun);
    ASSERT_TRUE(part);
    ASSERT_FALSE(part->myCols.empty());
    // The hit is addressed by collider, so the damage goes to the gunner's part and not to the
    // unit as a whole.
    unit->GetDamage(20.f, glm::vec3(0.f), part->myCols.front().Get());
  }
};

TEST(EnemyWeapons, NothingIsFiredBeforeTheUnitHasArrivedThenAtOnce) {
  Guns g;
  g.Muzzle();
  // Passing false leaves the unit awake but not arrived; the test announces the arrival itself
  // below.
  g.w.Activate(g.unit, false);
  // Two full intervals pass, so a timer that ignored the arrival would have fired by now.
  g.w.Run(2.0);
  EXPECT_TRUE(g.Shots().empty());
  g.unit->SpawnDone();
  g.w.rt.Frame(test::kFrame);
  EXPECT_EQ(g.Shots().size(), 1u) << "the timer starts at 0";
  // The newest child of the world root is the bullet just fired.
  auto* bullet = g.w.worldRoot->Children().back()->GetComponent<EnemyBullet>();
  ASSERT_TRUE(bullet);
  EXPECT_FLOAT_EQ(bullet->damage, 0.85f * 10.f);
}

TEST(EnemyWeapons, GunsFireOneAtATimeInIndexOrder) {
  Guns g;
  for (int i = 0; i < 3; ++i) g.Muzzle();
  g.w.Activate(g.unit);
  // Turns come at 0, 1, 2, 3 and 4 s. Stopping half an interval before the sixth keeps frame
  // rounding from changing the count.
  g.w.Run(4.5);
  EXPECT_EQ(g.Shots(), (std::vector<int>{0, 1, 2, 0, 1}));
}

TEST(EnemyWeapons, ABulletIsAimedAtTheTarget) {
  Guns g;
  g.Muzzle();
  g.w.Activate(g.unit);
  g.w.rt.Frame(test::kFrame);
  Node* b = g.w.worldRoot->Children().back();
  const glm::vec3 want = glm::normalize(g.w.player->Position() - b->Position());
  // For unit vectors a dot product of 0.9999 is an angle of about 0.8 degrees.
  EXPECT_GT(glm::dot(b->Forward(), want), 0.9999f) << "no aim deviation configured";
}

struct IntervalCase {
  int fixed;
  float expected;  // times the configured interval
};

TEST(EnemyWeapons, TheTurretModuleSharesTheIntervalOverMoreGuns) {
  // The expected factors fit 2n / (n + 2) for n fixed guns: 8 / 6 for four, 4 / 4 for two and 0 /
  // 2 for none.
  const IntervalCase cases[] = {{4, 4.f / 3.f}, {2, 1.f}, {0, 0.f}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fixed);
    Guns g;
    for (int i = 0; i < c.fixed; ++i) g.Muzzle();
    Node& root = g.unit->GetNode();
    Node* mount = g.w.rt.CreateNode("Mount", &root);
    mount->SetLocalEulerAngles({0.f, 0.f, 30.f});
    Node* module = g.w.rt.CreateNode("Turret", &root);
    g.unit->turret.SpawnPositions = {mount};
    g.unit->turret.mainObject = module;
    g.unit->turret.turretPiece1 = g.w.Piece("Piece1", module);
    g.unit->turret.turretPiece2 = g.w.Piece("Piece2", module);
    g.unit->turret.turretArmorPiece = g.w.Piece("Armor", module);
    g.unit->turret.firePosition1 = g.w.rt.CreateNode("Fire1", module);
    g.unit->turret.firePosition2 = g.w.rt.CreateNode("Fire2", module);
    g.unit->myData = &g.w.data;
    root.SetActive(true);  // assembled: the draw may or may not have given it the module
    const bool drawn = module->Parent() == mount;
    // Waking the unit draws at random whether it gets the module. If it did not, the module is
    // fitted by hand, so the checks below hold for either draw.
    if (!drawn) {
      module->SetActive(true);
      g.unit->SetupTurret(true);
    }
    g.w.rt.Frame(test::kFrame);
    EXPECT_EQ(module->Parent(), mount);
    EXPECT_NEAR(module->LocalEulerAngles().z, 30.f, 1e-3f);
    EXPECT_EQ(g.unit->bulletsStartPositions.size(), static_cast<size_t>(c.fixed + 2));
    EXPECT_NEAR(g.unit->ShootingInterval(), c.expected, 1e-6f);
    // The module's three parts: its main part carries the second gun's piece with it.
    const size_t base = g.unit->myDestruct.size() - 3;
    // The module's parts are the last three in the list: main at base, the second gun's piece at
    // base + 1, which pickMeUp names, and the armour at base + 2.
    const auto& main = g.unit->myDestruct[base];
    EXPECT_TRUE(main.isTurrent);
    EXPECT_EQ(main.pickMeUp, static_cast<int>(base + 1));
    EXPECT_EQ(main.gunnerIndex, static_cast<int>(g.unit->gunRotationObject.size()) - 1);
    EXPECT_FALSE(main.isVulnerable);
    EXPECT_FALSE(g.unit->myDestruct[base + 2].isTurrent);
    EXPECT_EQ(g.unit->myDestruct[base + 2].gunnerIndex, -1);
  }
}

TEST(EnemyWeapons, ATornOffTurretExplodesAndTakesItsSecondGunAlong) {
  Guns g;
  Node& root = g.unit->GetNode();
  Node* blast = g.w.rt.CreateDetachedNode("Blast");
  g.w.director->turrentExplosionParticles = {TemplateRef(blast, "Blast")};
  Node* smokeHolder = g.w.rt.CreateNode("Smokes", &root);
  g.unit->damageSystem = {g.w.rt.CreateNode("Smoke", smokeHolder)->AddComponent<ParticleSwitcher>()};
  Node* mount = g.w.rt.CreateNode("Mount", &root);
  Node* module = g.w.rt.CreateNode("Turret", &root);
  g.unit->turret.SpawnPositions = {mount};
  g.unit->turret.mainObject = module;
  Node* piece1 = g.w.Piece("Piece1", module);
  Node* piece2 = g.w.Piece("Piece2", module);
  g.unit->turret.turretPiece1 = piece1;
  g.unit->turret.turretPiece2 = piece2;
  g.unit->turret.turretArmorPiece = g.w.Piece("Armor", module);
  // Each fire position hangs under its own gun piece here, so it belongs to the piece that is hit
  // or carried along.
  g.unit->turret.firePosition1 = g.w.rt.CreateNode("Fire1", piece1);
  g.unit->turret.firePosition2 = g.w.rt.CreateNode("Fire2", piece2);
  // The module's parts must be in the collider map, so the assembly's own draw has to fit it.
  Random::Seed(1);
  g.unit->myData = &g.w.data;
  root.SetActive(true);
  ASSERT_EQ(module->Parent(), mount) << "seed 1 fits the module; pick another seed if the draws change";
  g.w.rt.Frame(test::kFrame);
  // The holder already has the unit's own smoke, so the explosions are counted as a difference.
  const size_t before = smokeHolder->ChildCount();
  // Only the first piece is hit; whatever happens to the second must come through the link between
  // the parts.
  g.unit->GetDamage(5.f, glm::vec3(0.f), g.w.ColliderOf(piece1));
  EXPECT_EQ(module->Parent(), nullptr) << "the module is torn off";
  EXPECT_TRUE(g.unit->PartOf(g.w.ColliderOf(piece2))->done) << "its second gun goes with it";
  EXPECT_EQ(smokeHolder->ChildCount(), before + 2) << "each gun piece explodes under the unit's smoke";
  EXPECT_FALSE(g.unit->IsGunner(0));
  g.w.rt.DestroyImmediate(blast);
}

TEST(EnemyWeapons, ATurretOnlyUnitTriesToShootInEveryStep) {
  Guns g;
  g.unit->myData = &g.w.data;
  g.w.data.shootingSpeed = 1.f;
  Node* module = g.w.rt.CreateNode("Turret", &g.unit->GetNode());
  g.unit->turret.mainObject = module;
  g.unit->turret.firePosition1 = g.w.rt.CreateNode("Fire1", module);
  g.unit->turret.firePosition2 = g.w.rt.CreateNode("Fire2", module);
  g.unit->GetNode().SetActive(true);
  // An empty list of fire positions means that the draw left the module out, so it is fitted here.
  if (g.unit->bulletsStartPositions.empty()) g.unit->SetupTurret(true);
  g.w.rt.Frame(test::kFrame);
  g.unit->SpawnDone();
  // 0.1 s holds five physics steps of 0.02 s. With no fixed guns the interval is 0, so the timer
  // never holds a shot back.
  g.w.Run(0.1);
  EXPECT_FLOAT_EQ(g.unit->ShootingInterval(), 0.f);
  EXPECT_EQ(g.Shots().size(), 5u) << "one shot attempt per physics step";
}

TEST(EnemyWeapons, ADeadGunnersGunSkipsItsTurnAndTheOthersDoNotFireFaster) {
  Guns g;
  g.Manned(2, false);
  g.w.Activate(g.unit);
  ASSERT_TRUE(g.GunnerPart(0));
  g.KillGunner(0);
  EXPECT_FALSE(g.unit->IsGunner(0));
  // Half a second past the last turn at 5 s, so that turn is included and the one at 6 s is not.
  g.w.Run(5.5);
  // Turns at 0, 1, 2, 3, 4, 5 s: gun 0's turns pass unused.
  EXPECT_EQ(g.Shots(), (std::vector<int>{1, 1, 1}));
}

TEST(EnemyWeapons, AReplacementGunnerFiresOnlyAfterItsRun) {
  Guns g;
  g.Manned(1, true);
  g.w.Activate(g.unit);
  g.KillGunner(0);
  // The replacement is still on its way at 3.5 s and in place by 4.1 s, so its arrival is pinned
  // to that window.
  g.w.Run(3.5);
  EXPECT_FALSE(g.unit->IsGunner(0)) << "running in";
  EXPECT_TRUE(g.Shots().empty());
  g.w.Run(0.6);
  EXPECT_TRUE(g.unit->IsGunner(0));
  // An exact comparison: the figure must end on the post itself, not merely near it.
  EXPECT_EQ(g.GunnerPart(0)->obj->LocalPosition(), g.posts[0]->LocalPosition());
  // The replacement keeps the template's fraction as it is; that fraction is also its maximum, so
  // its stop state compares against a real number.
  EXPECT_FLOAT_EQ(g.GunnerPart(0)->currentHealth, 0.125f);
  EXPECT_FLOAT_EQ(g.GunnerPart(0)->HealthFraction(), 1.f);
  // One whole interval, so at least one turn of the only gun falls into it.
  g.w.Run(1.0);
  EXPECT_FALSE(g.Shots().empty());
}

TEST(EnemyWeapons, NoReplacementComesForADestroyedOrDeadUnit) {
  // The unit can go in two ways, by destruction of its node or by deadly damage, and neither may
  // leave a pending replacement behind.
  for (const bool destroy : {true, false}) {
    SCOPED_TRACE(destroy ? "destroyed" : "dead");
    Guns g;
    g.Manned(1, true);
    g.w.Activate(g.unit);
    g.KillGunner(0);
    Node* unitNode = &g.unit->GetNode();
    if (destroy) g.w.rt.Destroy(unitNode);
    else g.unit->GetDamage(1000.f, glm::vec3(0.f), nullptr);
    // Longer than the roughly 4 s a replacement needs, so one that was still coming would be there
    // to count.
    g.w.Run(5.0);
    std::vector<Gunner*> figures;
    // The dead gunner no longer hangs under the unit, so the roots of every scene are searched,
    // inactive nodes included. The detached template is in no scene and does not count.
    for (size_t i = 0; i < g.w.rt.SceneCount(); ++i)
      for (Node* root : g.w.rt.SceneAt(i)->Roots()) root->GetComponentsInChildren(figures, true);
    EXPECT_EQ(figures.size(), 1u) << "only the dead gunner, thrown off before, is left";
  }
}

TEST(EnemyWeapons, DestroyingThePartOfAFixedGunRemovesTheGun) {
  Guns g;
  Node* wing = g.w.Piece("Wing", &g.unit->GetNode());
  auto& part = UnitWorld::AddPart(g.unit, wing, 0.125f);
  part.canBeDisconnected = true;
  part.isVulnerable = false;
  g.Muzzle();
  // The second muzzle is a child of the wing, so its gun has to leave the list when the wing is
  // destroyed.
  g.Muzzle(wing);
  g.w.Activate(g.unit);
  g.unit->GetDamage(50.f, glm::vec3(0.f), g.w.ColliderOf(wing));
  ASSERT_EQ(g.unit->bulletsStartPositions.size(), 1u);
  EXPECT_EQ(g.unit->bulletsStartPositions[0].Get(), g.muzzles[0]);
}

TEST(EnemyWeapons, ADeadGunnerBecomesARagdoll) {
  Guns g;
  g.Manned(1, false);
  auto* tpl = g.gunnerTemplate->GetComponent<Gunner>();
  Node* animated = g.w.rt.CreateDetachedNode("Animated");
  animated->SetParent(g.gunnerTemplate, false);
  Node* ragdoll = g.w.rt.CreateDetachedNode("Ragdoll");
  ragdoll->SetParent(g.gunnerTemplate, false);
  // The ragdoll starts hidden, so finding it active later proves that the death switched the two
  // figures over.
  ragdoll->SetActive(false);
  tpl->AnimatedTransform = animated;
  tpl->RagdollTransform = ragdoll;
  g.w.Activate(g.unit);
  // Taken before the kill, because GunnerPart returns null once the gunner has no health left.
  Gunner* figure = g.GunnerPart(0)->obj->GetComponent<Gunner>();
  ASSERT_TRUE(figure);
  g.KillGunner(0);
  EXPECT_TRUE(figure->IsRagdoll());
  EXPECT_TRUE(figure->RagdollTransform->ActiveSelf());
  EXPECT_FALSE(figure->AnimatedTransform->ActiveSelf());
}

}  // namespace
}  // namespace cg
