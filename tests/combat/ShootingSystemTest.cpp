// Aiming and firing through the real input path: a scripted finger, the press edges of the frame
// and of the physics steps, the drag gains, the bounds around the drifting plane, the aim ray, the
// pacing of shots, rounds, ray heat and the pre-hit of fast bullets.
#include "combat/CombatScene.h"
#include "combat/InputHelper.h"
#include "combat/MortarLauncherWarmUp.h"
#include "combat/SimpleRotator.h"
#include "platform/render/ParticleSystem.h"
#include "flow/GarbageManager.h"
#include "platform/pool/ObjectPool.h"

#include <gtest/gtest.h>

#include <cmath>

namespace cg {
namespace {

using combattest::CombatScene;

constexpr glm::vec2 kPress{300.f, 300.f};

// A drag of the finger (pixels), with the plane drifting sideways during the press, and where the
// world target (which starts at (0, 0, 30)) must end up.
struct AimCase {
  const char* name;
  glm::vec2 drag;
  float drift;
  glm::vec2 expected;
};

class DragToAim : public ::testing::TestWithParam<AimCase> {};

TEST_P(DragToAim, TargetFollowsTheFingerInsideTheBoundsAroundTheDriftedPlane) {
  const AimCase c = GetParam();
  CombatScene s;
  s.Play();
  ASSERT_FALSE(InputHelper::IsPointerOverControl(s.scene->rt));
  s.finger->Press(kPress);
  s.Frames(2);
  ASSERT_TRUE(s.Shooting().fixedPressed);
  // The plane drifts as its mover puts it (the mover pulls a node moved any other way back).
  s.scene->director->playerMover->SetPosition(s.scene->plane->Position() + glm::vec3(c.drift, 0.f, 0.f));
  s.finger->Drag({kPress, kPress + c.drag}, 4);
  s.Frames(6);
  const glm::vec3 t = s.target->Position();
  EXPECT_NEAR(t.x, c.expected.x, 1e-3f) << c.name;
  EXPECT_NEAR(t.y, c.expected.y, 1e-3f) << c.name;
  EXPECT_NEAR(t.z, 30.f, 1e-4f) << "the drag moves the target in x and y only";
  EXPECT_NEAR(s.Shooting().aimPos.x, c.expected.x, 1e-3f) << "nothing under the aim: the aim is the target";
  EXPECT_NEAR(s.Shooting().aimPos.y, c.expected.y, 1e-3f);
}

INSTANTIATE_TEST_SUITE_P(
    Table, DragToAim,
    ::testing::Values(AimCase{"right", {100.f, 0.f}, 0.f, {3.f, 0.f}},
                      AimCase{"down", {0.f, -200.f}, 0.f, {0.f, -6.f}},
                      AimCase{"far right stops at the bound", {1000.f, 0.f}, 0.f, {10.f, 0.f}},
                      AimCase{"far up-left stops at both bounds", {-1000.f, 1000.f}, 0.f, {-10.f, 10.f}},
                      AimCase{"the target keeps its place by the drifting plane", {100.f, 0.f}, 4.f, {7.f, 0.f}},
                      AimCase{"the bounds drift with the plane", {1000.f, 0.f}, 4.f, {14.f, 0.f}},
                      AimCase{"drift alone", {0.f, 0.f}, -3.f, {-3.f, 0.f}}));

TEST(ShootingSystem, AimSnapsOntoAnEnemyUnderTheRayWhileTheTargetFollowsTheFinger) {
  CombatScene s;
  EnemyObject* enemy = s.MakeEnemy({0.f, 0.f, 20.f}, 4.f);
  s.Play();
  s.finger->Press(kPress);
  s.Frames(3);
  EXPECT_TRUE(s.Shooting().lastAttackWasHit);
  EXPECT_LT(s.Shooting().aimPos.z, 20.f) << "the aim rests on the enemy's surface";
  EXPECT_NEAR(s.target->Position().z, 30.f, 1e-4f);
  // Scenery in front keeps the verdict; open sky clears it.
  Node* cloud = s.scene->rt.CreateNode("Cloud", s.scene->root);
  cloud->SetPosition({0.f, 0.f, 10.f});
  cloud->AddComponent<BoxCollider>()->SetSize({30.f, 30.f, 0.2f});
  s.Frames(2);
  EXPECT_TRUE(s.Shooting().lastAttackWasHit);
  s.scene->rt.DestroyImmediate(cloud);
  enemy->GetNode().SetActive(false);
  s.Frames(2);
  EXPECT_FALSE(s.Shooting().lastAttackWasHit);
}

TEST(ShootingSystem, HoldingFiresAtTheWeaponsPaceAndTheTurretTurnsToTheAim) {
  CombatScene s;
  s.Play();
  s.finger->Press(kPress);
  s.finger->Drag({kPress, kPress + glm::vec2(200.f, 100.f)}, 3);
  s.Seconds(1.0);
  EXPECT_GE(s.Shots(), 9);
  EXPECT_LE(s.Shots(), 11) << "one shot per 0.1 s";
  const glm::vec3 toAim = glm::normalize(s.Shooting().aimPos - s.scene->turret->Position());
  EXPECT_GT(glm::dot(s.scene->turret->Forward(), toAim), 0.999f) << "the turret looks at the aim";
  s.finger->Release();
  s.Frames(3);  // the lift reaches the frame view, then the end of the press in the steps
  const int shots = s.Shots();
  s.Seconds(0.5);
  EXPECT_EQ(s.Shots(), shots) << "no firing without the finger";
}

TEST(ShootingSystem, ANewPressWithinTheDelayFiresOnlyWhenTheDelayHasPassed) {
  CombatScene s;
  s.assets.weapon->shootTime = 1.f;
  s.Play();
  s.finger->Press(kPress);
  s.Frames(2);
  ASSERT_EQ(s.Shots(), 1);
  s.finger->Release();
  s.Frames(2);
  s.finger->Press(kPress);
  s.Seconds(0.5);
  EXPECT_EQ(s.Shots(), 1) << "still waiting for the delay";
  s.Seconds(0.6);
  EXPECT_EQ(s.Shots(), 2);
}

TEST(ShootingSystem, AWeaponChangeSuppressesFiringForATenthOfASecond) {
  CombatScene s;
  s.Play();
  s.Seconds(1.0);  // the delay of the start has passed
  s.finger->Press(kPress);
  s.Bar().SelectWeapon(0);
  s.Frames(3);  // 0.06 s
  EXPECT_EQ(s.Shots(), 0);
  s.Frames(4);
  EXPECT_EQ(s.Shots(), 1);
}

TEST(ShootingSystem, FiveProjectilesWithoutSpreadShareOriginAndDirectionAndOneShotsEffects) {
  CombatScene s;
  s.assets.weapon->numberOfProjectiles = 5;
  s.assets.weapon->shootingOffset = 0.f;
  s.Play();
  s.finger->Press(kPress);
  s.Frames(2);
  ASSERT_EQ(s.Shots(), 1) << "one haptic impact for the shot";
  EXPECT_EQ(s.scene->rt.Pool().InstanceCount(&s.casingEffect->GetNode()), 1u) << "one casing";
  std::vector<Node*> shots;
  for (const Handle<Node>& h : s.scene->garbage->garbage)
    if (Node* n = h.Get(); n && n->GetComponent<PlayerBullet>() && n->ActiveInHierarchy()) shots.push_back(n);
  ASSERT_EQ(shots.size(), 5u);
  for (Node* n : shots) {
    EXPECT_LT(glm::distance(n->Position(), shots[0]->Position()), 1e-4f);
    EXPECT_GT(glm::dot(n->Forward(), shots[0]->Forward()), 0.99999f);
  }
}

// GetRoundCooldown: the delay after the n-th shot since the reload.
struct RoundCase {
  const char* name;
  bool rounds;
  int roundSize;
  float roundShootTime, shootTime, fireRate;
  std::vector<float> delays;
};

class RoundCooldown : public ::testing::TestWithParam<RoundCase> {};

TEST_P(RoundCooldown, InsideARoundThenAfterIt) {
  const RoundCase& c = GetParam();
  CombatScene s;
  s.Play();
  WeaponData w;
  w.IsRoundFiring = c.rounds;
  w.RoundSize = c.roundSize;
  w.RoundShootTime = c.roundShootTime;
  w.shootTime = c.shootTime;
  s.Game().playerData().fireRateMultiplier = c.fireRate;
  s.Shooting().Reload(true);
  for (size_t n = 0; n < c.delays.size(); ++n) {
    if (c.rounds) ++s.Shooting().bulletsShot;  // as ShootController counts a shot
    EXPECT_NEAR(s.Shooting().GetRoundCooldown(w), c.delays[n], 1e-5f) << c.name << ", shot " << n + 1;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Table, RoundCooldown,
    ::testing::Values(RoundCase{"rounds of 3", true, 3, 0.1f, 1.f, 1.f, {0.1f, 0.1f, 1.f, 0.1f, 0.1f, 1.f, 0.1f}},
                      RoundCase{"rounds of 1", true, 1, 0.1f, 1.f, 1.f, {1.f, 1.f, 1.f}},
                      RoundCase{"rounds of 2, twice the fire rate", true, 2, 0.2f, 0.8f, 2.f, {0.1f, 0.4f, 0.1f, 0.4f}},
                      RoundCase{"no rounds", false, 0, 0.1f, 0.5f, 1.f, {0.5f, 0.5f, 0.5f}},
                      RoundCase{"no rounds, fire-rate upgrade 25 %", false, 0, 0.f, 0.5f, 1.25f, {0.4f, 0.4f}}));

TEST(ShootingSystem, RoundFiringPacesShotsInRoundsAndAReloadStartsANewRound) {
  CombatScene s;
  s.assets.weapon->IsRoundFiring = true;
  s.assets.weapon->RoundSize = 3;
  s.assets.weapon->RoundShootTime = 0.1f;
  s.assets.weapon->shootTime = 1.f;
  s.Play();
  s.finger->Press(kPress);
  s.Seconds(0.35);
  EXPECT_EQ(s.Shots(), 3) << "a round of three, 0.1 s apart";
  s.Seconds(0.8);
  EXPECT_EQ(s.Shots(), 3) << "the pause after the round";
  s.Seconds(0.2);
  EXPECT_EQ(s.Shots(), 5) << "the next round has begun";
}

TEST(ShootingSystem, FireRateBoosterShortensTheDelay) {
  CombatScene s;
  s.assets.weapon->shootTime = 0.2f;
  s.Play();
  s.Game().AddFireRatePercent(100.f);  // x2
  s.finger->Press(kPress);
  s.Seconds(1.0);
  EXPECT_NEAR(s.Shots(), 10, 1);
}

// Ray weapon held for 8 s (HeatTime 2, PeakTime 5, MaxDamageMultiplier 2): the damage factor rises
// from 1 to 3 over 2 s, stays at 3 until 7 s, then starts again at 1; the beam's width follows.
TEST(ShootingSystem, RayWeaponHeatsPeaksAndCoolsAsItIsHeld) {
  CombatScene s;
  WeaponData& w = *s.assets.weapon;
  w.IsRay = true;
  w.HeatTime = 2.f;
  w.PeakTime = 5.f;
  w.MaxDamageMultiplier = 2.f;
  Node* ray = s.scene->rt.CreateDetachedNode("Ray");
  ray->AddComponent<LineRenderer>();
  ray->AddComponent<LaserBeam>();
  s.Shooting().RayPrefab = TemplateRef(ray);
  s.Play();
  s.Seconds(0.2);
  s.finger->Press(kPress);
  s.Frames(1);  // the press reaches the steps
  const double start = s.scene->rt.GetTime().GameTime();
  auto factorAt = [](double t) {
    const double cycle = std::fmod(t, 7.0);
    return 1.0 + 2.0 * std::min(cycle / 2.0, 1.0);
  };
  for (double at : {0.5, 1.0, 1.5, 2.5, 4.0, 6.5, 7.5, 7.9}) {
    while (s.scene->rt.GetTime().GameTime() - start < at - 1e-6) s.Frames(1);
    const double held = s.scene->rt.GetTime().GameTime() - start;
    const float factor = s.Shooting().RayDamageFactor(w);
    EXPECT_NEAR(factor, factorAt(held), 0.05) << "held " << held << " s";
    LaserBeam* beam = s.Shooting().RayInstance();
    ASSERT_NE(beam, nullptr) << "the beam shows while the ray fires";
    EXPECT_NEAR(beam->Line()->widthMultiplier, 0.1 + 0.5 * (factorAt(held) - 1.0) / 2.0, 0.03) << "held " << held << " s";
  }
  // The newest projectile carries the heated damage.
  PlayerBullet* newest = nullptr;
  for (const Handle<Node>& h : s.scene->garbage->garbage)
    if (Node* n = h.Get(); n && n->ActiveInHierarchy() && n->GetComponent<PlayerBullet>())
      newest = n->GetComponent<PlayerBullet>();
  ASSERT_NE(newest, nullptr);
  // Within the heat gained since that shot (at most one delay of 0.1 s: a factor of 0.1).
  EXPECT_NEAR(newest->damage, w.weaponDamage * s.Shooting().RayDamageFactor(w), w.weaponDamage * 0.11f);
  EXPECT_GT(newest->damage, w.weaponDamage * 1.5f);
  LaserBeam* beam = s.Shooting().RayInstance();
  s.finger->Release();
  s.Frames(3);
  EXPECT_EQ(s.Shooting().RayInstance(), nullptr);
  EXPECT_FLOAT_EQ(s.Shooting().RayDamageFactor(w), 1.f) << "cold again";
  EXPECT_TRUE(beam->Line()->IsFading());
  s.Seconds(1.1);
  EXPECT_FALSE(beam->GetNode().ActiveInHierarchy()) << "the faded beam went back to its pool";
}

// The pre-hit: a fast player bullet fired while the aim rests on an enemy strikes at once.
struct PreHitCase {
  const char* name;
  float speed;
  bool launcher;
  bool aimOnEnemy;
  bool preHit;
};

class PreHit : public ::testing::TestWithParam<PreHitCase> {};

TEST_P(PreHit, OnlyForFastPlayerBulletsAimedAtAnEnemy) {
  const PreHitCase c = GetParam();
  CombatScene s;
  if (c.launcher) {
    auto* shell = s.MakeBullet<PlayerLauncherBullet>("Shell", c.speed);
    s.assets.weapon->bulletPrefab = TemplateRef(&shell->GetNode());
  } else {
    s.bullet->speed = c.speed;
  }
  EnemyObject* enemy = s.MakeEnemy({0.f, 0.f, 20.f}, 4.f);
  if (!c.aimOnEnemy) s.target->SetPosition({9.f, 9.f, 30.f});
  s.Play();
  s.Seconds(0.2);
  s.finger->Press(kPress);
  // Hold until the aim ray has had its say, then watch the first shot.
  s.Frames(2);
  const float before = enemy->hp;
  const int shotsBefore = s.Shots();
  while (s.Shots() == shotsBefore) s.Frames(1);
  EXPECT_EQ(enemy->hp < before, c.preHit) << c.name << ": damage in the step of the shot";
  if (c.preHit) {
    const float afterPreHit = enemy->hp;
    s.finger->Release();
    s.Seconds(1.0);
    EXPECT_FLOAT_EQ(enemy->hp, afterPreHit) << "the bullet arriving later deals nothing";
  }
}

INSTANTIATE_TEST_SUITE_P(Table, PreHit,
                         ::testing::Values(PreHitCase{"fast bullet", 120.f, false, true, true},
                                           PreHitCase{"just over 40", 41.f, false, true, true},
                                           PreHitCase{"exactly 40", 40.f, false, true, false},
                                           PreHitCase{"slow bullet", 20.f, false, true, false},
                                           PreHitCase{"fast launcher shell", 120.f, true, true, false},
                                           PreHitCase{"aim off the enemy", 120.f, false, false, false}));

TEST(ShootingSystem, ContinuousEffectsAndSpinningPartFollowThePress) {
  CombatScene s;
  Node* barrels = s.scene->rt.CreateNode("Barrels", s.scene->turret);
  auto* rotator = barrels->AddComponent<SimpleRotator>();
  rotator->active = false;
  auto* flame = s.scene->rt.CreateNode("Flame", s.scene->turret)->AddComponent<ParticleSystem>();
  flame->playOnAwake = false;
  Node* tube = s.scene->rt.CreateNode("Tube", s.scene->turret);
  auto* warmUp = tube->AddComponent<MortarLauncherWarmUp>();
  warmUp->StartPosition = {0.f, 0.f, -1.f};
  warmUp->ReadyPosition = {0.f, 0.f, 0.f};
  ShootingSystem::Turret& mount = s.Game().existedTurretsInScene[1];
  mount.simpleRotator = rotator;
  mount.activeParticleSystems.push_back(flame);
  mount.mortarLauncherWarmUp = warmUp;
  s.assets.weapon->shootTime = 1.f;
  s.Play();
  s.finger->Press(kPress);
  s.Frames(3);  // the press, the shot, one step of the cooldown
  EXPECT_TRUE(rotator->active);
  EXPECT_TRUE(flame->IsPlaying());
  EXPECT_NEAR(tube->LocalPosition().z, -1.f, 0.05f) << "right after the shot the part is at its start";
  s.Seconds(0.5);
  EXPECT_NEAR(tube->LocalPosition().z, -0.5f, 0.05f) << "half way to ready";
  s.finger->Release();
  s.Frames(3);
  EXPECT_FALSE(rotator->active);
  EXPECT_FALSE(flame->IsPlaying());
}

TEST(ShootingSystem, AWinStopsTheFiringEffects) {
  CombatScene s;
  s.Play();
  s.finger->Press(kPress);
  s.Frames(3);
  ASSERT_TRUE(s.Shooting().fixedPressed);
  s.Game().StartWinAnimation.Invoke();
  EXPECT_FALSE(s.Shooting().fixedPressed);
}

}  // namespace
}  // namespace cg

namespace cg {
namespace {

// A lifted finger pressed again somewhere else starts a new drag from there: the world target does
// not jump by the distance between the two places.
TEST(ShootingSystem, ANewPressElsewhereStartsItsDragThere) {
  CombatScene s;
  ScriptedInput& finger = *s.finger;
  s.Play();
  finger.Press({540.f, 1000.f});
  finger.Drag({{540.f, 1000.f}, {900.f, 1000.f}}, 6);
  s.Frames(10);
  const float afterDrag = s.target->Position().x;
  EXPECT_GT(afterDrag, 8.f) << "the drag moved the target right";
  // Lifted at the right and pressed at once in the middle, as a quick player does.
  finger.Release();
  finger.Press({540.f, 1000.f});
  for (int i = 0; i < 6; ++i) {
    s.Frames(1);
    EXPECT_NEAR(s.target->Position().x, afterDrag, 1e-3f) << "frame " << i << " of the new press";
  }
}

}  // namespace
}  // namespace cg
