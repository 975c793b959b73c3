// The projectiles: the exact sweep between steps, what stops a single-target and an area bullet,
// the additional weak points of a hit, the launcher's stick and burst, and the pre-hit placeholder.
#include "combat/WeakPointStrike.h"
#include "platform/physics/PhysicsWorld.h"
#include "combat/CombatArena.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>

namespace cg {
namespace {

using combattest::Arena;
using combattest::Unit;

TEST(Projectile, FastBulletFindsAThinWeakPointBetweenTwoSteps) {
  Arena a;
  // 200 units/s over 0.02 s steps: 4 units per step. The weak point (0.2 thick) lies between the
  // positions of two steps.
  Unit u = a.MakeUnit({0, 0, 10}, {{0, 0, 0}}, 0.2f);
  auto& t = a.Template<PlayerBullet>("Fast", 200.f);
  a.Wake();
  PlayerBullet* b = a.Fire(t, {0, 0, 0}, kForward);
  ASSERT_TRUE(b);
  a.Steps(4);
  EXPECT_TRUE(u.Damaged(0));
  EXPECT_LT(u.enemy->hp, a.data->health);
  EXPECT_FALSE(b->GetNode().ActiveInHierarchy()) << "back in its pool after the hit";
  EXPECT_TRUE(b->hit);
}

TEST(Projectile, SingleTargetBulletFliesOnThroughSceneryButAnAreaBulletStops) {
  for (const bool area : {false, true}) {
    SCOPED_TRACE(area ? "area bullet" : "single-target bullet");
    Arena a;
    a.Box("Cloud", {0, 0, 5}, {3, 3, 0.5f});
    Unit u = a.MakeUnit({0, 0, 15}, {{0, 0, 0}}, 1.f);
    auto& t = a.Template<PlayerBullet>("Bullet", 100.f);
    if (area) t.HitRadius = 2.f;
    a.Wake();
    PlayerBullet* b = a.Fire(t, {0, 0, 0}, kForward);
    a.Steps(12);
    EXPECT_EQ(u.Damaged(0), !area);
    EXPECT_LT(u.enemy->hp, area ? 1e9f : a.data->health);
    EXPECT_FALSE(b->GetNode().ActiveInHierarchy());
  }
}

TEST(Projectile, FakeHitBulletIsReturnedWithoutDamage) {
  Arena a;
  Unit u = a.MakeUnit({0, 0, 6}, {{0, 0, 0}}, 1.f);
  auto& t = a.Template<PlayerBullet>("Bullet", 100.f);
  a.Wake();
  PlayerBullet* b = a.Fire(t, {0, 0, 0}, kForward);
  b->fakeHit = true;
  a.Steps(6);
  EXPECT_FALSE(u.Damaged(0));
  EXPECT_FLOAT_EQ(u.enemy->hp, a.data->health);
  EXPECT_FALSE(b->GetNode().ActiveInHierarchy());
}

TEST(Projectile, AreaBulletHandsTheBlastToTheUnit) {
  Arena a;
  Unit u = a.MakeUnit({0, 0, 8}, {{0, 0, 0}, {1, 0, 0}}, 0.6f);
  auto& t = a.Template<PlayerBullet>("Rocket", 40.f);
  t.HitRadius = 3.f;
  a.Wake();
  a.Fire(t, {0, 0, 0}, kForward, /*damage=*/1.f);
  a.Steps(15);
  // The blast is the unit's own (health / rocketStrikeHealth + 2), not the rocket's 1 point.
  EXPECT_LT(u.enemy->hp, a.data->health - 100.f);
}

// A bullet struck weak point 0 of a cluster; how many weak points take damage in all.
struct AdditionalCase {
  int additionalHitsCount;
  int weakPoints;
  int expectedDamaged;
};

class AdditionalHits : public ::testing::TestWithParam<AdditionalCase> {};

TEST_P(AdditionalHits, StrikeTheStruckPointPlusOthersUpToTheCount) {
  const AdditionalCase c = GetParam();
  Arena a;
  std::vector<glm::vec3> offsets{{0, 0, 0}};
  for (int i = 1; i < c.weakPoints; ++i) offsets.push_back({static_cast<float>((i % 3) - 1) * 0.8f, static_cast<float>(i / 3 + 1) * 0.8f, 0.f});
  Unit u = a.MakeUnit({0, 0, 8}, offsets, 0.4f);
  auto& t = a.Template<PlayerBullet>("Piercer", 100.f);
  t.AdditionalHitsCount = c.additionalHitsCount;
  t.AdditionalHitsAoe = 5.f;
  a.Wake();
  a.Fire(t, {0, 0, 0}, kForward);
  a.Steps(8);
  EXPECT_TRUE(u.Damaged(0)) << "the struck weak point";
  EXPECT_EQ(u.DamagedWeakPoints(), c.expectedDamaged);
}

INSTANTIATE_TEST_SUITE_P(Table, AdditionalHits,
                         ::testing::Values(AdditionalCase{0, 3, 1}, AdditionalCase{1, 3, 2}, AdditionalCase{2, 3, 2},
                                           AdditionalCase{3, 3, 3}, AdditionalCase{4, 3, 3}, AdditionalCase{3, 6, 3},
                                           AdditionalCase{6, 6, 6}));

// The launcher shell sticks, waits 0.75 s of real time and bursts: the struck part plus the weak
// points among the first HitMaxTargets colliders of the burst's query (the struck one skipped).
class LauncherBurst : public ::testing::TestWithParam<std::pair<int, int>> {};

TEST_P(LauncherBurst, ConsidersOnlyTheFirstHitMaxTargetsColliders) {
  const auto [maxTargets, weakPoints] = GetParam();
  Arena a;
  std::vector<glm::vec3> offsets{{0, 0, 0}};
  for (int i = 1; i < weakPoints; ++i) offsets.push_back({static_cast<float>(i) * 0.7f - 2.f, 1.2f, 0.5f});
  Unit u = a.MakeUnit({0, 0, 8}, offsets, 0.5f);
  auto& t = a.Template<PlayerLauncherBullet>("Mortar", 30.f);
  t.HitAoe = 6.f;
  t.HitMaxTargets = maxTargets;
  Node* sparks = a.rt.CreateDetachedNode("Burst");
  t.MortalSparks = TemplateRef(sparks);
  a.Wake();
  PlayerLauncherBullet* b = a.Fire(t, {0, 0, 0}, kForward);
  a.Steps(20);
  ASSERT_TRUE(b->IsHit) << "stuck in the struck weak point";
  EXPECT_TRUE(b->GetNode().IsChildOf(u.weakPoints[0]));
  EXPECT_EQ(u.DamagedWeakPoints(), 0) << "nothing before the burst";

  // The independent count: the same query the burst makes, at the shell's place.
  std::array<Collider*, 40> found{};
  const int n = PhysicsWorld::Of(a.rt).OverlapSphere(b->GetNode().Position(), t.HitAoe, found, 1u);
  int expectedExtra = 0;
  for (int i = 0; i < std::min(n, maxTargets); ++i)
    if (found[static_cast<size_t>(i)]->node() != u.weakPoints[0]) ++expectedExtra;

  a.Steps(40);  // 0.8 s
  EXPECT_FALSE(b->GetNode().ActiveInHierarchy()) << "burst and returned";
  EXPECT_TRUE(u.Damaged(0));
  EXPECT_EQ(u.DamagedWeakPoints(), 1 + expectedExtra);
  EXPECT_EQ(a.rt.Pool().InstanceCount(sparks), 1u);
}

INSTANTIATE_TEST_SUITE_P(Table, LauncherBurst,
                         ::testing::Values(std::pair{2, 5}, std::pair{1, 5}, std::pair{8, 5}, std::pair{0, 3}, std::pair{3, 1}));

TEST(Projectile, LauncherWhoseUnitIsClearedBeforeTheBurstDealsNothing) {
  Arena a;
  Unit u = a.MakeUnit({0, 0, 8}, {{0, 0, 0}, {1, 0, 0}}, 0.5f);
  auto& t = a.Template<PlayerLauncherBullet>("Mortar", 30.f);
  t.HitAoe = 4.f;
  t.HitMaxTargets = 8;
  Node* sparks = a.rt.CreateDetachedNode("Burst");
  t.MortalSparks = TemplateRef(sparks);
  Unit bystander = a.MakeUnit({0, 0, 9.5f}, {{0, 0, 0}}, 0.5f);
  a.Wake();
  PlayerLauncherBullet* b = a.Fire(t, {0, 0, 0}, kForward);
  a.Steps(20);
  ASSERT_TRUE(b->IsHit);
  u.enemy->GetNode().SetActive(false);  // the wave director clears the dead unit
  a.Steps(50);
  EXPECT_EQ(a.rt.Pool().InstanceCount(sparks), 0u) << "no burst";
  EXPECT_EQ(bystander.DamagedWeakPoints(), 0);
  EXPECT_TRUE(b->IsHit) << "stays stuck until the level's garbage is cleared";
}

TEST(Projectile, EnemyBulletPassesThroughEnemies) {
  Arena a;
  Unit u = a.MakeUnit({0, 0, 5}, {{0, 0, 0}}, 1.f, glm::vec3(2.f));
  auto& t = a.Template<EnemyBullet>("Tracer", 100.f);
  a.Wake();
  EnemyBullet* b = a.Fire(t, {0, 0, 0}, kForward);
  a.Steps(5);
  EXPECT_TRUE(b->GetNode().ActiveInHierarchy()) << "still flying past the enemy";
  EXPECT_GT(b->GetNode().Position().z, 7.f);
  EXPECT_FALSE(u.Damaged(0));
  a.Steps(100);
  EXPECT_FALSE(b->GetNode().ActiveInHierarchy()) << "its life of 2 s ran out";
}

TEST(WeakPointStrikeTest, NeverStrikesTheFirstNodeAgain) {
  Arena a;
  Unit u = a.MakeUnit({0, 0, 0}, {{0, 0, 0}, {1, 0, 0}}, 0.5f);
  a.Wake();
  std::array<Collider*, 2> found{u.weakPoints[0]->GetComponent<Collider>(), u.weakPoints[1]->GetComponent<Collider>()};
  WeakPointStrike strike(u.weakPoints[0]);
  EXPECT_EQ(strike.Run(*u.enemy, found, {0, 0, 0}, 5.f, 0), 1);
  EXPECT_FALSE(u.Damaged(0));
  EXPECT_TRUE(u.Damaged(1));
}

}  // namespace
}  // namespace cg
