#pragma once
// A small world for the enemy tests: a runtime with the types units are made of, a stand-in for
// the game controller (LevelHost), the wave director that throws parts, a world root and a target,
// and helpers that build units in code.
#include "combat/WeaponData.h"
#include "enemies/EnemyData.h"
#include "enemies/EnemyObject.h"
#include "enemies/EnemyTypes.h"
#include "enemies/Gunner.h"
#include "enemies/ModelOutliner.h"
#include "enemies/ParticleSwitcher.h"
#include "enemies/PlaneRotation.h"
#include "enemies/PositionMover.h"
#include "level/AILevelController.h"
#include "level/LevelData.h"
#include "level/LevelHost.h"
#include "level/LevelTypes.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/RenderTypes.h"
#include "platform/scene/Runtime.h"
#include "progression/PlayerDataSave.h"
#include "progression/StockData.h"

#include <memory>
#include <string>
#include <vector>

namespace cg::test {

inline constexpr double kFrame = 1.0 / 50.0;  // one physics step per frame

class FakeHost final : public Component, public LevelHost {
 public:
  using Component::Component;
  ~FakeHost() override { Withdraw(this); }

  LevelData* level = nullptr;
  Handle<Node> worldRoot;
  int kills = 0;
  std::vector<Handle<Node>> garbage;
  // Units that shoot in every physics step, as the wave director lets living units shoot.
  std::vector<Handle<EnemyObject>> shooters;

  void Awake() override { Publish(this); }
  void FixedUpdate() override {
    for (const auto& h : shooters)
      if (EnemyObject* e = h.Get(); e && e->alive) e->Shoot();
  }
  LevelData* CurrentLevel() const override { return level; }
  Node* WorldRoot() const override { return worldRoot.Get(); }
  float PlayerHealth() const override { return 100.f; }
  void AddEnemyKilled() override { ++kills; }
  void WinLevel() override {}
  void AddObjectToDestroy(Node*) override {}
  void AddToGarbage(Node* node) override { garbage.emplace_back(node); }
  void ShowWaveDone(int) override {}
};

struct UnitWorld {
  // Data outlives the runtime, as the content library's assets outlive the scenes.
  EnemyData data;
  WeaponData weapon;
  LevelData level;
  Runtime rt;
  FakeHost* host = nullptr;
  AILevelController* director = nullptr;
  Node* worldRoot = nullptr;
  Node* player = nullptr;

  UnitWorld() {
    StockData::ResetForTests();
    RegisterLevelTypes(rt.Types());
    RegisterEnemyTypes(rt.Types());
    RegisterRenderTypes(rt.Types());
    RegisterPhysicsTypes(rt.Types());
    data.SetName("TestUnit");
    data.health = 100.f;
    data.shootingSpeed = 1.f;
    weapon.vulnurableWeaponDamage = 7.f;
    Record().SetCurrentWeapon(&weapon);
    Record().damageMultiplier = 1.f;
    host = rt.CreateNode("GameController")->AddComponent<FakeHost>();
    host->level = &level;
    worldRoot = rt.CreateNode("WorldRoot");
    host->worldRoot = worldRoot;
    player = rt.CreateNode("PlayerTarget");
    player->SetPosition({0.f, 0.f, -20.f});
    director = rt.CreateNode("Director")->AddComponent<AILevelController>();
  }
  ~UnitWorld() { StockData::ResetForTests(); }

  static PlayerDataSave& Record() { return StockData::I().Get<PlayerDataSave>(kPlayerDataSaveKey); }

  // An inactive unit under the world root: fill it, then Activate.
  EnemyObject* NewUnit(const std::string& name = "Unit") {
    Node* root = rt.CreateNode(name, worldRoot);
    root->SetActive(false);
    auto* unit = root->AddComponent<EnemyObject>();
    unit->target = player;
    return unit;
  }
  // A piece with a box collider under parent.
  Node* Piece(const std::string& name, Node* parent, glm::vec3 position = glm::vec3(0.f)) {
    Node* n = rt.CreateNode(name, parent);
    n->SetLocalPosition(position);
    n->AddComponent<BoxCollider>();
    return n;
  }
  // A configured part on `obj`.
  static EnemyObject::DestuctibleObject& AddPart(EnemyObject* unit, Node* obj, float fraction) {
    unit->myDestruct.emplace_back();
    auto& part = unit->myDestruct.back();
    part.obj = obj;
    part.currentHealth = fraction;
    return part;
  }
  // Assembles (Awake), spawns (myData) and runs the first frame (Start).
  void Activate(EnemyObject* unit, bool arrived = true) {
    unit->myData = &data;
    unit->GetNode().SetActive(true);
    rt.Frame(kFrame);
    if (arrived) unit->SpawnDone();
  }
  void Run(double seconds) {
    const int frames = static_cast<int>(seconds / kFrame + 0.5);
    for (int i = 0; i < frames; ++i) rt.Frame(kFrame);
  }
  Collider* ColliderOf(Node* n) const { return n->GetComponent<Collider>(); }
};

}  // namespace cg::test
