#pragma once
// Shared pieces of the level tests: a stand-in for the game controller that records what the
// level director reports to it, and enemy types, levels and templates made in code.
#include "enemies/EnemyData.h"
#include "enemies/EnemyObject.h"
#include "level/AILevelController.h"
#include "level/LevelData.h"
#include "level/LevelHost.h"
#include "level/LevelTypes.h"
#include "level/PlaneStartPositioner.h"
#include "level/WaveData.h"
#include "level/WorldInfo.h"
#include "platform/anim/AnimationClip.h"
#include "platform/anim/AnimationController.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/RenderTypes.h"
#include "platform/scene/Runtime.h"

#include <memory>
#include <string>
#include <vector>

namespace cg::test {

// Records every report of the director, in the order it came.
class FakeHost final : public Component, public LevelHost {
 public:
  using Component::Component;
  ~FakeHost() override { Withdraw(this); }

  LevelData* level = nullptr;
  Handle<Node> worldRoot;
  float health = 100.f;
  int kills = 0;
  int wins = 0;
  std::vector<int> wavesDone;
  std::vector<Handle<Node>> toDestroy;
  std::vector<Handle<Node>> garbage;
  // When set, every fixed step drives the director as the game controller's combat tick does.
  AILevelController* tick = nullptr;

  void Awake() override { Publish(this); }
  void FixedUpdate() override {
    if (tick) tick->AILogic();
  }

  LevelData* CurrentLevel() const override { return level; }
  Node* WorldRoot() const override { return worldRoot.Get(); }
  float PlayerHealth() const override { return health; }
  void AddEnemyKilled() override { ++kills; }
  void WinLevel() override { ++wins; }
  void AddObjectToDestroy(Node* node) override { toDestroy.emplace_back(node); }
  void AddToGarbage(Node* node) override { garbage.emplace_back(node); }
  void ShowWaveDone(int waveIndex) override { wavesDone.push_back(waveIndex); }
};

// A runtime with the types the level director clones, a world root and a published host.
struct LevelWorld {
  // The data outlives the runtime, as the content library's assets outlive the scenes.
  WorldInfo world;
  std::vector<std::unique_ptr<EnemyData>> types;
  std::vector<std::unique_ptr<WaveData>> waves;
  std::vector<std::unique_ptr<LevelData>> levels;
  std::unique_ptr<AnimationClip> arrival;
  std::unique_ptr<AnimationGraph> graph;
  Runtime rt;
  FakeHost* host = nullptr;
  Node* worldRoot = nullptr;
  Node* player = nullptr;
  AILevelController* director = nullptr;

  LevelWorld() {
    RegisterLevelTypes(rt.Types());
    RegisterRenderTypes(rt.Types());
    RegisterPhysicsTypes(rt.Types());
    world.SetName("TestWorld");
    world.speed = 5.f;
    // The arrival: the body drops in from 10 units up over one second, then the unit may fire.
    arrival = std::make_unique<AnimationClip>();
    arrival->SetName("Arrive");
    arrival->tracks.push_back({"Body", AnimatedProperty::LocalPosition, KeyInterpolation::Linear,
                               {{0.f, {0.f, 10.f, 0.f}}, {1.f, {0.f, 0.f, 0.f}}}, {}});
    AnimationEvent done;
    done.time = 1.f;
    done.function = "SpawnDone";
    arrival->events.push_back(done);
    arrival->Prepare();
    graph = std::make_unique<AnimationGraph>();
    graph->SetName("EnemyGraph");
    AnimationState idle;
    idle.name = "Idle";
    AnimationState arrive;
    arrive.name = "Arrive";
    arrive.clip = arrival.get();
    graph->states = {idle, arrive};

    Node* hostNode = rt.CreateNode("GameController");
    host = hostNode->AddComponent<FakeHost>();
    worldRoot = rt.CreateNode("WorldRoot");
    host->worldRoot = worldRoot;
    player = rt.CreateNode("PlayerTarget");
    Node* d = rt.CreateNode("Director");
    director = d->AddComponent<AILevelController>();
    director->playerTarget = player;
    director->spawnAnimation = {"Arrive"};
  }

  // An enemy type named `name` whose unit takes `slots` of the route.
  EnemyData* Type(const std::string& name, int slots = 1, float health = 100.f, bool bonus = false) {
    Node* root = rt.CreateDetachedNode(name);
    Node* body = rt.CreateDetachedNode("Body");
    body->SetParent(root, false);
    auto* mesh = body->AddComponent<MeshRenderer>();
    mesh->parts.push_back({});
    auto* unit = root->AddComponent<EnemyObject>();
    unit->myBody = body;
    auto* pos = root->AddComponent<PlaneStartPositioner>();
    pos->TakesSlots = slots;
    pos->FirstPosition = {-3.f, 0.f, 20.f};
    pos->SecondPosition = {3.f, 0.f, 20.f};
    auto* anim = root->AddComponent<AnimationController>();
    anim->graph = graph.get();
    auto t = std::make_unique<EnemyData>();
    t->SetName(name);
    t->enemyPrefab = TemplateRef(root, name);
    t->health = health;
    t->isBonusPlane = bonus;
    types.push_back(std::move(t));
    return types.back().get();
  }

  // A bonus level: one authored wave with exactly these types in this order.
  LevelData* FixedLevel(const std::vector<EnemyData*>& order, int roads = 2, int tableSize = 2) {
    auto w = std::make_unique<WaveData>();
    w->SetName("Wave" + std::to_string(waves.size()));
    for (EnemyData* e : order) w->enemiesOnWave.emplace_back(e);
    auto l = std::make_unique<LevelData>();
    l->SetName("Level" + std::to_string(levels.size()));
    l->IsBonusLevel = true;
    l->BonusLevelWaveData = w.get();
    l->currentWorld = &world;
    l->fixedRoadsPositions2.resize(static_cast<size_t>(roads));
    l->maxEnemiesPerTime = tableSize;
    waves.push_back(std::move(w));
    levels.push_back(std::move(l));
    return levels.back().get();
  }

  // An ordinary level from a recipe.
  LevelData* RecipeLevel(const std::vector<LevelData::Wave>& recipe, EnemyData* light, EnemyData* middle,
                         EnemyData* heavy) {
    auto l = std::make_unique<LevelData>();
    l->SetName("Recipe" + std::to_string(levels.size()));
    l->Waves = recipe;
    if (light) l->PlaneGroup.LightPlaneData.emplace_back(light);
    if (middle) l->PlaneGroup.MiddlePlaneData.emplace_back(middle);
    if (heavy) l->PlaneGroup.HeavyPlaneData.emplace_back(heavy);
    l->currentWorld = &world;
    levels.push_back(std::move(l));
    return levels.back().get();
  }

  // The level becomes the host's current one and is started.
  void Start(LevelData* level) {
    host->level = level;
    director->StartAILogic();
  }

  // The enemies on the route, in table order.
  std::vector<EnemyObject*> OnRoute() const {
    std::vector<EnemyObject*> out;
    for (const auto& s : director->spawnedEnemies)
      if (EnemyObject* e = s.Get()) out.push_back(e);
    return out;
  }

  // What the enemy's death reports, as the unit does when its health runs out.
  void Kill(EnemyObject* e) {
    e->alive = false;
    director->EnemyWasKilled(e);
  }
};

}  // namespace cg::test
