/*
 * Checks what the player sees on enemies: outlines, coin effects, propellers and smoke, and after
 * them two tools that rearrange model nodes. The timed tests act on a component, run the world to
 * just before and just after a limit, and read its state on both sides. The coin tests share a
 * fixture whose two effect templates live outside the scene and must be destroyed by hand.
 */
#include "EnemyTestSupport.h"

#include "enemies/MetalParticleSpawner.h"
#include "enemies/PartRotator.h"
#include "platform/render/Outline.h"

#include <gtest/gtest.h>

namespace cg {
namespace {

using test::UnitWorld;

TEST(EnemyPresentation, TheOutlineStaysOnUntilAFifthOfASecondAfterTheLastHit) {
  UnitWorld w;
  Node* n = w.rt.CreateNode("Plate");
  auto* outliner = n->AddComponent<ModelOutliner>();
  auto* effect = n->GetComponent<Outline>();
  ASSERT_TRUE(effect) << "the outliner brings its outline effect";
  EXPECT_FALSE(effect->Enabled());
  EXPECT_FLOAT_EQ(effect->width, 4.f);
  // Hits come at 0, 0.1 and 0.2 s. Without a restart by each hit, the first one's 0.2 s would run
  // out while hits are still landing.
  for (int hit = 0; hit < 3; ++hit) {
    outliner->SetOutline(0.2f);
    EXPECT_TRUE(effect->Enabled());
    w.Run(0.1);
    EXPECT_TRUE(outliner->IsOutlined());
  }
  w.Run(0.08);
  EXPECT_TRUE(outliner->IsOutlined()) << "0.18 s after the third hit";
  w.Run(0.04);
  EXPECT_FALSE(outliner->IsOutlined()) << "0.22 s after the third hit";
  EXPECT_FALSE(effect->Enabled());
}

TEST(EnemyPresentation, OnAnInactiveObjectTheOutlineComesOnAndStays) {
  UnitWorld w;
  Node* n = w.rt.CreateNode("Plate");
  auto* outliner = n->AddComponent<ModelOutliner>();
  // Deactivated before the hit, so the wait that would switch the outline off does not run; 1 s is
  // five times the length asked for.
  n->SetActive(false);
  outliner->SetOutline(0.2f);
  w.Run(1.0);
  EXPECT_TRUE(outliner->IsOutlined());
}

struct Coins {
  UnitWorld w;
  Node* coin = nullptr;
  Node* coin2 = nullptr;
  MetalParticleSpawner* spawner = nullptr;
  Coins() {
    // Detached nodes serve as templates to copy from, so they are not part of the running scene.
    coin = w.rt.CreateDetachedNode("Coins");
    coin2 = w.rt.CreateDetachedNode("Coins2");
    spawner = w.rt.CreateNode("Spawner")->AddComponent<MetalParticleSpawner>();
    spawner->MoneyParticlePrefab = TemplateRef(coin, "Coins");
    spawner->MoneyParticlePrefab2 = TemplateRef(coin2, "Coins2");
    w.rt.Frame(test::kFrame);
  }
  // A destructor's body runs before its members are destroyed, so the runtime in w still exists
  // when the templates go.
  ~Coins() {
    w.rt.DestroyImmediate(coin);
    w.rt.DestroyImmediate(coin2);
  }
};

TEST(EnemyPresentation, TheCoinSpawnerKeepsToItsCaps) {
  Coins c;
  int made = 0;
  for (int i = 0; i < 10; ++i) {
    // Spawn reports whether an effect was made, and adding the bools counts the successes. The
    // second call comes at the same moment and must be refused by the 0.1 s spacing, not by the
    // cap.
    made += c.spawner->Spawn(glm::vec3(0.f), nullptr, c.spawner->MoneyParticlePrefab);
    EXPECT_FALSE(c.spawner->Spawn(glm::vec3(0.f), nullptr, c.spawner->MoneyParticlePrefab))
        << "less than 0.1 s after the last";
    c.w.Run(0.1);
  }
  EXPECT_EQ(made, 10);
  EXPECT_EQ(c.spawner->LiveCount(), 10u) << "ten alive at once, not nine";
  EXPECT_FALSE(c.spawner->Spawn(glm::vec3(0.f), nullptr, c.spawner->MoneyParticlePrefab)) << "an eleventh is dropped";
  // The effects appeared at 0, 0.1 and so on up to 0.9 s and it is now 1.0 s. At about 2.05 s the
  // first has gone and the second, due at 2.1 s, has not.
  c.w.Run(1.05);  // the oldest goes 2 s after it appeared
  EXPECT_EQ(c.spawner->LiveCount(), 9u);
  EXPECT_TRUE(c.spawner->Spawn(glm::vec3(0.f), nullptr, c.spawner->MoneyParticlePrefab));
  c.spawner->ClearAll();
  // Also gets past the 0.1 s spacing, which would otherwise refuse the next spawn.
  c.w.Run(0.12);
  EXPECT_EQ(c.spawner->LiveCount(), 0u);
  EXPECT_TRUE(c.spawner->Spawn(glm::vec3(0.f), nullptr, c.spawner->MoneyParticlePrefab));
  // Most of the cleared effects were due to go between 2.1 and 2.9 s, which falls inside this
  // second. The new one, made at about 2.2 s, must outlast those removals.
  c.w.Run(1.0);
  EXPECT_EQ(c.spawner->LiveCount(), 1u) << "removals of cleared effects do not take newer ones";
}

TEST(EnemyPresentation, ArmourGivesCoinsOnlyInBonusLevelsALootBoxAlways) {
  for (const bool bonus : {false, true}) {
    SCOPED_TRACE(bonus ? "bonus level" : "ordinary level");
    Coins c;
    c.w.level.IsBonusLevel = bonus;
    EnemyObject* unit = c.w.NewUnit();
    UnitWorld::AddPart(unit, c.w.Piece("Pilot", &unit->GetNode()), 0.5f).isPilot = true;
    Node* plate = c.w.Piece("Plate", &unit->GetNode());
    Node* box = c.w.Piece("Box", &unit->GetNode());
    // AddPart returns a reference to the last element of myDestruct, and the next call appends
    // another, so this part is filled in before the box is added.
    auto& p = UnitWorld::AddPart(unit, plate, 0.125f);
    p.canBeDisconnected = true;
    p.isVulnerable = false;
    auto& b = UnitWorld::AddPart(unit, box, 0.125f);
    b.canBeDisconnected = true;
    b.isVulnerable = false;
    b.isLootBox = true;
    c.w.Activate(unit);
    // A share of 0.125 of 100 health is 12.5, so one hit of 20 takes the part off.
    unit->GetDamage(20.f, glm::vec3(0.f), c.w.ColliderOf(plate));
    EXPECT_EQ(c.spawner->LiveCount(), bonus ? 1u : 0u);
    // Past the 0.1 s spacing but within the 2 s life of the first coins, so the second count
    // includes them: 1 then 2 in a bonus level, 0 then 1 otherwise.
    c.w.Run(0.2);
    unit->GetDamage(20.f, glm::vec3(0.f), c.w.ColliderOf(box));
    EXPECT_EQ(c.spawner->LiveCount(), bonus ? 2u : 1u);
  }
}

TEST(EnemyPresentation, APropellerWindsDownAndStops) {
  UnitWorld w;
  Node* n = w.rt.CreateNode("Propeller");
  auto* prop = n->AddComponent<PartRotator>();
  prop->rotationAxis = {-10.f, 0.f, 30.f};
  w.rt.Frame(test::kFrame);
  const glm::quat before = n->LocalRotation();
  w.rt.Frame(test::kFrame);
  EXPECT_NE(n->LocalRotation(), before) << "spinning";
  prop->stop = true;
  w.rt.Frame(test::kFrame);
  EXPECT_FLOAT_EQ(prop->rotationAxis.x, 0.f) << "a negative axis stops at once";
  // With the frame before, 5.82 s have passed: 30 - 5 x 5.82 leaves 0.9. After 0.3 s more the axis
  // has reached zero and the component switches itself off.
  w.Run(5.8);
  EXPECT_TRUE(prop->Enabled());
  EXPECT_GT(prop->rotationAxis.z, 0.f);
  w.Run(0.3);
  EXPECT_FALSE(prop->Enabled()) << "30 degrees per frame, less 5 per second: 6 s";
  EXPECT_EQ(prop->rotationAxis, glm::vec3(0.f));
}

TEST(EnemyPresentation, AManualSwitcherShowsOnlyTheEffectOfItsMode) {
  UnitWorld w;
  Node* root = w.rt.CreateNode("Smoke");
  auto* local = w.rt.CreateNode("Local", root)->AddComponent<ParticleSystem>();
  auto* world = w.rt.CreateNode("World", root)->AddComponent<ParticleSystem>();
  // With automatic play off, whatever plays was started by the switcher.
  local->playOnAwake = world->playOnAwake = false;
  auto* s = root->AddComponent<ParticleSwitcher>();
  s->IsManual = true;
  s->Local = local;
  s->World = world;
  s->Play(ParticleSwitcher::ParticlesType::Local);
  EXPECT_TRUE(local->GetNode().ActiveSelf());
  EXPECT_FALSE(world->GetNode().ActiveSelf());
  EXPECT_TRUE(local->IsPlaying());
  s->Play(ParticleSwitcher::ParticlesType::World);
  EXPECT_FALSE(local->GetNode().ActiveSelf());
  EXPECT_TRUE(world->IsPlaying());
  s->Stop();
  EXPECT_TRUE(s->IsStopped());
  EXPECT_FALSE(world->IsPlaying());
}

}  // namespace
}  // namespace cg

#include "enemies/CollidersTransfer.h"
#include "platform/core/Log.h"

namespace cg {
namespace {

TEST(EnemyTools, FixPivotPutsTheNodeUnderANewPivotAtItsFirstChildAndRenamesThePart) {
  test::UnitWorld w;
  EnemyObject* unit = w.NewUnit();
  Node* first = w.rt.CreateNode("First", &unit->GetNode());
  Node* wing = w.rt.CreateNode("Wing", &unit->GetNode());
  wing->SetLocalPosition({1.f, 0.f, 0.f});
  Node* tip = w.rt.CreateNode("Tip", wing);
  tip->SetLocalPosition({2.f, 0.f, 0.f});
  test::UnitWorld::AddPart(unit, wing, 0.1f);
  auto* outliner = wing->AddComponent<ModelOutliner>();
  // The wing is at 1 and its child at 2 from it, so the pivot goes to 3 while the wing keeps its
  // place in the world. The pivot also takes over the wing's name, its place among its siblings
  // and its entry in the unit's parts.
  Node* pivot = outliner->FixPivotWithChildPos();
  ASSERT_TRUE(pivot);
  EXPECT_EQ(pivot->Name(), "Wing");
  EXPECT_EQ(pivot->Position(), glm::vec3(3.f, 0.f, 0.f));
  EXPECT_EQ(wing->Parent(), pivot);
  EXPECT_EQ(wing->Position(), glm::vec3(1.f, 0.f, 0.f)) << "the model stays where it was";
  EXPECT_EQ(pivot->SiblingIndex(), 1);
  EXPECT_EQ(first->SiblingIndex(), 0);
  EXPECT_EQ(unit->myDestruct[0].obj.Get(), pivot);

  // This node belongs to no unit, so there is no part to redirect and an error is logged. The
  // capture must exist before the call.
  Node* loose = w.rt.CreateNode("Loose");
  w.rt.CreateNode("Child", loose);
  LogCapture log;
  loose->AddComponent<ModelOutliner>()->FixPivotWithChildPos();
  EXPECT_TRUE(log.Contains(LogLevel::Error, "thisDistruct NOT FOUND"));
}

TEST(EnemyTools, CollidersMoveToTheSameNamedPieceOfTheModel) {
  test::UnitWorld w;
  Node* model = w.rt.CreateNode("Model");
  Node* wing = w.rt.CreateNode("Wing", model);
  Node* wingMesh = w.rt.CreateNode("Mesh", wing);
  Node* source = w.rt.CreateNode("Source");
  Node* srcWing = w.rt.CreateNode("Wing", source);
  Node* srcMesh = w.rt.CreateNode("Mesh", srcWing);
  // The other nodes all sit at the origin, so this local offset is also the world position the
  // collider must keep after it changes parent.
  Node* hit = w.Piece("Hit", srcMesh, {0.f, 2.f, 0.f});
  auto* transfer = model->AddComponent<CollidersTransfer>();
  transfer->From = source;
  EXPECT_EQ(transfer->Transfer(), 1);
  EXPECT_EQ(hit->Parent(), wingMesh);
  EXPECT_EQ(hit->Position(), glm::vec3(0.f, 2.f, 0.f));
}

}  // namespace
}  // namespace cg
