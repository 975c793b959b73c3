/*
 * Checks that the shipped enemy assets produce working units. Two tests put prefabs into a bare
 * world through RealUnits, which loads the content library and does by hand what a spawner would
 * do, and inspect the parts that come out. The other two boot the whole game, place a unit in it
 * and kill it, then look at the wreck, the pilots, the camera, the scroll delay and the vibration.
 * In both settings the unit is switched off while its data is assigned and switched on again
 * afterwards.
 */
#include "EnemyTestSupport.h"

#include "app/GameTypes.h"
#include "flow/GameController.h"
#include "flow/PlayerSupportController.h"
#include "platform/services/DeviceServices.h"
#include "platform/content/ContentLibrary.h"
#include "platform/content/Instantiate.h"
#include "platform/core/Random.h"
#include "support/GameRun.h"

#include <gtest/gtest.h>

#include <set>

namespace cg {
namespace {

// The real content in a small world: a unit of each type is made, spawned, shot to death.
struct RealUnits : test::UnitWorld {
  std::unique_ptr<ContentLibrary> content;
  // The types are registered before the library is made, because content can be turned into
  // components only for types the runtime knows.
  RealUnits() {
    RegisterGameTypes(rt.Types());
    content = std::make_unique<ContentLibrary>(rt, CG_SOURCE_CONTENT_DIR);
  }
  // The library was built on the base class's runtime, so it is released while that runtime still
  // exists.
  ~RealUnits() { content.reset(); }
  // Returns null if the prefab cannot be instantiated. Otherwise the unit is switched off so that
  // data and target are in place when it wakes, and one frame is run to let its first update
  // happen.
  EnemyObject* Make(const EnemyData& type) {
    Node* n = Instantiate(type.enemyPrefab.Get(), worldRoot);
    if (!n) return nullptr;
    auto* unit = n->GetComponent<EnemyObject>();
    n->SetActive(false);
    unit->myData = &type;
    unit->target = player;
    n->SetActive(true);
    rt.Frame(test::kFrame);
    return unit;
  }
};

const char* const kTypes[] = {"LightScout", "LightFighter", "MiddleGunship", "HeavyBomber", "BonusCargo"};

TEST(EnemyContent, EveryTypeAssemblesWithMovementRollSmokeAndHitVolumes) {
  RealUnits w;
  for (const char* name : kTypes) {
    SCOPED_TRACE(name);
    auto* type = w.content->GetAsset<EnemyData>(name);
    ASSERT_TRUE(type);
    EnemyObject* unit = w.Make(*type);
    ASSERT_TRUE(unit);
    Node& root = unit->GetNode();
    EXPECT_TRUE(root.GetComponent<PositionMover>());
    ASSERT_TRUE(unit->GetPlaneRotation());
    EXPECT_TRUE(unit->GetPlaneRotation()->RotationObject);
    EXPECT_FALSE(unit->GetPlaneRotation()->RotationPatterns.empty());
    EXPECT_FALSE(unit->damageSystem.empty());
    // Taken from the asset on activation, with no damage from the frame that has run since.
    EXPECT_FLOAT_EQ(unit->hp, type->health);
    int pilots = 0;
    for (const auto& part : unit->myDestruct) {
      pilots += part.isPilot;
      EXPECT_FALSE(part.myCols.empty()) << part.obj->Name();
      EXPECT_TRUE(part.modelOutliner) << part.obj->Name() << " flashes when hit";
    }
    // A unit with no living pilot dies on whatever hits it first, so a type without one would be
    // gone after a single shot.
    EXPECT_GE(pilots, 1) << "every type takes more than one hit";
    // Bonus planes are left out because they lose their guns on activation.
    if (!type->isBonusPlane) {
      EXPECT_TRUE(type->bulletPrefab);
      EXPECT_FALSE(unit->bulletsStartPositions.empty());
    }
  }
}

TEST(EnemyContent, TheGunshipCarriesEveryKindOfPart) {
  RealUnits w;
  auto* type = w.content->GetAsset<EnemyData>("MiddleGunship");
  ASSERT_TRUE(type);
  bool turret = false, box = false, randomGroup = false;
  // Draw units until both modules and the random group have been seen on some unit.
  Random::Seed(99);
  // Each unit has a one in three chance for each module and one in six for the group. Missing the
  // group 60 times in a row has a chance of about 0.00002, and the loop stops as soon as
  // everything has been seen.
  for (int i = 0; i < 60 && !(turret && box && randomGroup); ++i) {
    EnemyObject* unit = w.Make(*type);
    ASSERT_TRUE(unit);
    int gunners = 0, rings = 0;
    for (const auto& part : unit->myDestruct) {
      gunners += part.IsHuman() && !part.isPilot;
      turret |= part.isTurrent;
      box |= part.isLootBox;
      // Turret and loot box parts can be linked through pickMeUp as well, so they are excluded to
      // leave the plates.
      rings += part.pickMeUp >= 0 && !part.isTurrent && !part.isLootBox;
      // Searching backwards from position 0 can match at the start only, which makes this a prefix
      // test.
      randomGroup |= part.obj && part.obj->Name().rfind("NoseArmour", 0) == 0;
    }
    EXPECT_EQ(gunners, 2);
    EXPECT_GE(rings, 4) << "the side plates are rings of two";
    EXPECT_TRUE(unit->gunnerRessurection);
    w.rt.DestroyImmediate(&unit->GetNode());
  }
  EXPECT_TRUE(turret);
  EXPECT_TRUE(box);
  EXPECT_TRUE(randomGroup);
}

TEST(EnemyContent, AUnitOfTheRealGameIsShotDownAndBreaksUp) {
  test::GameRun run;
  ASSERT_TRUE(run.Boot());
  auto* type = run.content->GetAsset<EnemyData>("MiddleGunship");
  ASSERT_TRUE(type);
  Node* world = run.rt.FindNode("WorldRoot");
  ASSERT_TRUE(world);
  Node* n = Instantiate(type->enemyPrefab.Get(), world);
  ASSERT_TRUE(n);
  auto* unit = n->GetComponent<EnemyObject>();
  // Switched off and on around the assignment, as in RealUnits::Make, so that the unit wakes with
  // its data.
  n->SetActive(false);
  unit->myData = type;
  n->SetActive(true);
  run.Frames(2);
  unit->SpawnDone();
  run.Run(1.0);
  // Shoot the pilots: the unit dies on the hit that kills the second.
  for (const char* pilot : {"PilotLeft", "PilotRight"}) {
    Node* p = n->FindDescendant(pilot);
    ASSERT_TRUE(p);
    // At most 40 shots of 10 for each pilot, one a frame. The alive test comes before the part
    // lookup, so a dead unit's parts are not queried. The loop ends when this pilot is at zero or
    // the unit is dead.
    for (int i = 0; i < 40 && unit->alive && unit->PartOf(p->GetComponent<Collider>())->currentHealth > 0.f; ++i) {
      unit->GetDamage(10.f, p->Position(), p->GetComponent<Collider>());
      run.Frames(1);
    }
  }
  EXPECT_FALSE(unit->alive);
  // The death by pilots puts the health at exactly zero, however much the shots had left.
  EXPECT_FLOAT_EQ(unit->hp, 0.f);
  for (const char* pilot : {"PilotLeft", "PilotRight"}) {
    // Searched in the whole runtime and not under the unit, since the pilots no longer hang from
    // it.
    auto* figure = run.rt.FindNode(pilot) ? run.rt.FindNode(pilot)->GetComponent<Gunner>() : nullptr;
    ASSERT_TRUE(figure) << pilot << " is thrown off the unit";
    EXPECT_TRUE(figure->IsRagdoll()) << pilot << " falls as a ragdoll";
  }
  run.Run(1.0);
  EXPECT_EQ(n->Parent(), nullptr) << "thrown";
  int thrown = 0;
  for (const auto& part : unit->myDestruct) thrown += part.canBeDisconnected && part.done;
  EXPECT_GT(thrown, 4);
  // With the second before it this makes 4.5 s since the death, past the 0.7 s to the throw plus
  // the 3 s to the hiding.
  run.Run(3.5);
  EXPECT_FALSE(n->ActiveSelf());
}

TEST(EnemyContent, AWatchedDeathHoldsTheWorldLongerAndEveryDeathIsFelt) {
  struct Case {
    const char* type;
    double hold;
    bool watched;
  };
  // Each case boots its own game, so the hold and the camera of one death do not carry over to the
  // next.
  for (const Case& c : {Case{"HeavyBomber", 4.6, true}, Case{"LightScout", 3.5, false}}) {
    SCOPED_TRACE(c.type);
    test::GameRun run;
    ASSERT_TRUE(run.Boot());
    auto* type = run.content->GetAsset<EnemyData>(c.type);
    ASSERT_TRUE(type);
    Node* n = Instantiate(type->enemyPrefab.Get(), run.rt.FindNode("WorldRoot"));
    ASSERT_TRUE(n);
    auto* unit = n->GetComponent<EnemyObject>();
    n->SetActive(false);
    unit->myData = type;
    n->SetActive(true);
    run.Frames(2);
    auto* haptics = dynamic_cast<LocalHaptics*>(run.rt.Services().haptics.get());
    ASSERT_TRUE(haptics);
    // The count before the hit is kept and the difference checked, so vibrations from the boot do
    // not matter.
    const int felt = haptics->heavyCount;
    const double now = run.rt.GetTime().GameTime();
    for (auto& part : unit->myDestruct)
      if (part.isPilot) part.currentHealth = 0.f;
    unit->GetDamage(1.f, n->Position(), nullptr);
    ASSERT_FALSE(unit->alive);
    GameController* gc = GameController::instance.Get();
    ASSERT_TRUE(gc);
    // No frame has run since now was read, so the hold can be compared almost exactly.
    EXPECT_NEAR(gc->delayWorldScrollBack - now, c.hold, 1e-6);
    EXPECT_EQ(haptics->heavyCount, felt + 1) << "vibration is on by default";
    run.Frames(2);
    PlayerSupportController* camera = PlayerSupportController::instance.Get();
    ASSERT_TRUE(camera);
    EXPECT_EQ(camera->isDeathCam, c.watched);
  }
}

}  // namespace
}  // namespace cg
