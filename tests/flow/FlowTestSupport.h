#pragma once
// A gameplay scene made in code for the game-flow tests: the progression components, the garbage
// register, a HUD, a camera director with its rig and effects, the shooting system, the weapon bar,
// the drops and the game controller, over worlds and levels made in code. Everything is created
// under one inactive root and woken together, in the order the real scene uses.
#include "combat/GameWeaponSelection.h"
#include "combat/PlayerPlaneDestroyer.h"
#include "combat/ShootingSystem.h"
#include "combat/WeaponData.h"
#include "flow/GameController.h"
#include "flow/GarbageManager.h"
#include "flow/PlayerSupportController.h"
#include "level/AILevelController.h"
#include "level/GlobalWorldData.h"
#include "level/LevelData.h"
#include "level/WorldInfo.h"
#include "level/ZMovementPusherUpdate.h"
#include "platform/anim/AnimationController.h"
#include "platform/render/Camera.h"
#include "platform/render/ParticleSystem.h"
#include "platform/scene/Runtime.h"
#include "platform/services/DeviceServices.h"
#include "platform/store/KeyValueStore.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasScaler.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "progression/DataManager.h"
#include "progression/PlaneUpgradeManager.h"
#include "progression/PlayerDataSave.h"
#include "progression/PlayerPlaneData.h"
#include "progression/PlayerWeaponStockManager.h"
#include "progression/SaveManager.h"
#include "progression/StockData.h"
#include "rewards/DropSystem.h"
#include "services/GameplayAnalytics.h"
#include "ui/UIController.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace cg::flowtest {

inline constexpr double kFrame = 1.0 / 50.0;  // one physics step per frame

// Whole frames covering `seconds` of real time.
inline void RunSeconds(Runtime& rt, double seconds) {
  const int frames = static_cast<int>(seconds / kFrame + 0.5);
  for (int i = 0; i < frames; ++i) rt.Frame(kFrame);
}

// The data assets of a test: worlds of the given sizes, each level with `wavesPerLevel` empty
// waves, one weapon and the planes. They outlive the runtime that points at them.
struct Assets {
  explicit Assets(std::vector<int> levelsPerWorld, int wavesPerLevel = 1, std::vector<std::string> planeKeys = {"PlaneA"}) {
    world = std::make_unique<WorldInfo>();
    world->SetName("Sky");
    world->speed = 5.f;
    for (size_t w = 0; w < levelsPerWorld.size(); ++w) {
      auto g = std::make_unique<GlobalWorldData>();
      g->SetName("World" + std::to_string(w));
      g->worldName = "World " + std::to_string(w);
      for (int l = 0; l < levelsPerWorld[w]; ++l) {
        auto level = std::make_unique<LevelData>();
        level->SetName("W" + std::to_string(w) + "L" + std::to_string(l));
        level->Waves.resize(static_cast<size_t>(wavesPerLevel));
        level->currentWorld = world.get();
        g->levelsInWorld.push_back(level.get());
        levels.push_back(std::move(level));
      }
      worlds.push_back(std::move(g));
    }
    weapon = std::make_unique<WeaponData>();
    weapon->SetName("MinigunAsset");
    weapon->IdName = "Minigun";
    weapon->bulletCount = 30;
    for (const std::string& key : planeKeys) {
      auto p = std::make_unique<PlayerPlaneData>();
      p->SetName(key + "Asset");
      p->IdName = key;
      planes.push_back(std::move(p));
    }
  }
  bool withWaveDirector = false;

  LevelData& Level(int world, int level) { return *worlds[static_cast<size_t>(world)]->levelsInWorld[static_cast<size_t>(level)]; }

  std::unique_ptr<WorldInfo> world;
  std::vector<std::unique_ptr<LevelData>> levels;
  std::vector<std::unique_ptr<GlobalWorldData>> worlds;
  std::unique_ptr<WeaponData> weapon;
  std::vector<std::unique_ptr<PlayerPlaneData>> planes;
  std::vector<std::unique_ptr<PlaneUpgradeData>> upgradeLines;
};

// Records the game controller's signals in the order they were raised, with the flags as the
// subscribers saw them.
struct StatusLog {
  struct Entry {
    bool inGame, isRevival;
    bool matchOver, isReviveUsed, isBoosterSelected;
    float health;
  };
  std::vector<Entry> entries;
  int winAnimations = 0;

  void Attach(GameController& gc) {
    GameController* c = &gc;
    gc.GameStatusChanged.Subscribe([this, c](bool inGame, bool isRevival) {
      entries.push_back({inGame, isRevival, c->matchOver, c->isReviveUsed, c->isBoosterSelected, c->health});
    });
    gc.StartWinAnimation.Subscribe([this] { ++winAnimations; });
  }
};

// The gameplay components and nodes, built under `root` (which the caller keeps inactive while
// building, so that everything wakes up together with its settings in place).
struct Gameplay {
  void Build(Runtime& rt, Node* root, Assets& assets) {
    this->root = root;
    auto Child = [&rt, root](const std::string& name, Node* parent = nullptr) {
      return rt.CreateNode(name, parent ? parent : root);
    };
    // Progression first: the controller's start-up reads the repaired weapon and plane choice.
    Node* progression = Child("Progression");
    data = Child("DataManager", progression)->AddComponent<DataManager>();
    stock = Child("PlayerWeaponStockManager", progression)->AddComponent<PlayerWeaponStockManager>();
    upgrades = Child("PlaneUpgradeManager", progression)->AddComponent<PlaneUpgradeManager>();
    save = Child("SaveManager", progression)->AddComponent<SaveManager>();
    data->AllWeapons.push_back(assets.weapon.get());
    for (auto& p : assets.planes) data->AllPlanes.push_back(p.get());
    for (auto& l : assets.upgradeLines) upgrades->UpgradeData.push_back(l.get());
    stock->AutoBoughtItems.push_back(assets.weapon.get());
    stock->AutoBoughtItems.push_back(assets.planes.front().get());

    garbage = Child("GarbageManager")->AddComponent<GarbageManager>();
    // The real director ends a wave that has nothing to bring in at the first tick, so only the
    // tests that look at it have one.
    if (assets.withWaveDirector) waves = Child("WaveDirector")->AddComponent<AILevelController>();
    analytics = Child("GameplayAnalytics")->AddComponent<GameplayAnalytics>();
    drops = Child("DropSystem")->AddComponent<DropSystem>();

    // The HUD.
    Node* canvas = Child("Canvas");
    canvas->AddComponent<Canvas>();
    ui = canvas->AddComponent<UIController>();
    ui->canvasScaler = canvas->AddComponent<CanvasScaler>();
    ui->mainMenu = Child("MainMenu", canvas);
    ui->gameplayMenu = Child("GameplayMenu", canvas);
    ui->levelCountElement = Child("LevelCount", canvas);
    ui->levelNum = Child("LevelNum", ui->levelCountElement.Get())->AddComponent<Text>();
    ui->lvlStart = Child("LevelStart", ui->levelCountElement.Get())->AddComponent<Text>();
    ui->lvlEnd = Child("LevelEnd", ui->levelCountElement.Get())->AddComponent<Text>();
    ui->levelFailScreen = Child("LoseScreen", canvas);
    ui->levelWinScreen = Child("WinScreen", canvas);
    ui->watchAdAndReviveButtonGroup = Child("Revive", ui->levelFailScreen.Get());
    ui->loseScreenGoTomainMenuText = Child("MenuLabel", ui->levelFailScreen.Get())->AddComponent<Text>();
    ui->levelFailText = Child("LoseTitle", ui->levelFailScreen.Get())->AddComponent<Text>();
    ui->gameLevelText = Child("LevelLabel", ui->gameplayMenu.Get())->AddComponent<Text>();
    ui->playerHealthFill = Child("HealthFill", ui->gameplayMenu.Get())->AddComponent<Image>();
    ui->levelFailScreen->SetActive(false);
    ui->levelWinScreen->SetActive(false);

    // The world root and the player's plane with one model per catalogue plane.
    worldRoot = Child("WorldRoot");
    worldRoot->AddComponent<ZMovementPusherUpdate>()->Multiplier = 0.f;
    plane = Child("Player");
    plane->SetTag("Player");
    bank = Child("Bank", plane);
    for (auto& p : assets.planes) planeModels.push_back(Child(p->IdName + "Model", bank)->AddComponent<PlayerPlaneDestroyer>());
    turret = Child("MinigunTurret", bank);
    otherTurret = Child("CannonTurret", bank);
    Node* model = rt.CreateDetachedNode("MinigunTurret");
    assets.weapon->modelPrefab = TemplateRef(model);

    // The camera director: rig, sway node, camera, kill camera, targets, effects.
    Node* directorNode = Child("CameraDirector");
    rig = Child("Rig");
    sway = Child("Sway", rig);
    camera = Child("MainCamera", sway)->AddComponent<Camera>();
    killCamera = Child("KillCamera");
    killCamera->AddComponent<Camera>();
    killCamera->SetActive(false);
    winPosition = Child("WinPosition");
    winPosition->SetLocalPosition({0.f, 5.f, -10.f});
    normalPosition = Child("NormalPosition");
    normalPosition->SetLocalPosition({0.f, 2.f, -6.f});
    soft = Child("SoftLostHp", plane)->AddComponent<ParticleSystem>();
    hard = Child("HardLostHp", plane)->AddComponent<ParticleSystem>();
    explosion = Child("EndGameExplosion", plane)->AddComponent<ParticleSystem>();
    for (ParticleSystem* e : {soft, hard, explosion}) e->playOnAwake = false;
    graph = std::make_unique<AnimationGraph>();
    graph->SetName("PlayerGraph");
    for (const char* s : {"Idle", "Player_Start", "Player_End", "Player_FlyAway", "Player_Reset"}) {
      AnimationState state;
      state.name = s;
      graph->states.push_back(state);
    }
    anim = plane->AddComponent<AnimationController>();
    anim->graph = graph.get();
    director = directorNode->AddComponent<PlayerSupportController>();
    director->playerMover = plane->AddComponent<ZMovementPusherUpdate>();
    director->playerMover->Multiplier = 0.f;
    director->playerObject = plane;
    director->playerRotationTransform = bank;
    director->playerCamera = rig;
    director->killCamera = killCamera;
    director->cameraWinPosition = winPosition;
    director->cameraNormalPosition = normalPosition;
    director->softLostHp = soft;
    director->hardLostHp = hard;
    director->endGameExplosion = explosion;
    director->anim = anim;

    shooting = Child("ShootingSystem")->AddComponent<ShootingSystem>();
    weaponBar = Child("GameWeaponSelection")->AddComponent<GameWeaponSelection>();

    gc = Child("GameController")->AddComponent<GameController>();
    gc->worldRoot = worldRoot;
    gc->mainCamera = camera;
    for (auto& w : assets.worlds) gc->allWorldsInGame.push_back(w.get());
    for (PlayerPlaneDestroyer* m : planeModels) gc->playerPlaneDestroyer.push_back(m);
    ShootingSystem::Turret cannon;
    cannon.turret = otherTurret;
    gc->existedTurretsInScene.push_back(cannon);
    ShootingSystem::Turret minigun;
    minigun.turret = turret;
    gc->existedTurretsInScene.push_back(minigun);
    status.Attach(*gc);
  }

  Node* root = nullptr;
  DataManager* data = nullptr;
  PlayerWeaponStockManager* stock = nullptr;
  PlaneUpgradeManager* upgrades = nullptr;
  SaveManager* save = nullptr;
  GarbageManager* garbage = nullptr;
  AILevelController* waves = nullptr;
  GameplayAnalytics* analytics = nullptr;
  DropSystem* drops = nullptr;
  UIController* ui = nullptr;
  Node* worldRoot = nullptr;
  Node* plane = nullptr;
  Node* bank = nullptr;
  Node* turret = nullptr;
  Node* otherTurret = nullptr;
  std::vector<PlayerPlaneDestroyer*> planeModels;
  Node* rig = nullptr;
  Node* sway = nullptr;
  Camera* camera = nullptr;
  Node* killCamera = nullptr;
  Node* winPosition = nullptr;
  Node* normalPosition = nullptr;
  ParticleSystem* soft = nullptr;
  ParticleSystem* hard = nullptr;
  ParticleSystem* explosion = nullptr;
  std::unique_ptr<AnimationGraph> graph;
  AnimationController* anim = nullptr;
  PlayerSupportController* director = nullptr;
  ShootingSystem* shooting = nullptr;
  GameWeaponSelection* weaponBar = nullptr;
  GameController* gc = nullptr;
  StatusLog status;

};

class FlowScene : public Gameplay {
 public:
  // `stored`: the store's content at start (a "restart" over an earlier run).
  explicit FlowScene(Assets& assets, StoreValues stored = {}) : assets(assets) {
    StockData::ResetForTests();
    auto s = std::make_unique<MemoryStore>(std::move(stored));
    store = s.get();
    rt.SetStore(std::move(s));
    Node* r = rt.CreateNode("Game");
    r->SetActive(false);
    Build(rt, r, assets);
  }

  ~FlowScene() { StockData::ResetForTests(); }
  FlowScene(const FlowScene&) = delete;
  FlowScene& operator=(const FlowScene&) = delete;

  // Wakes everything up and runs the first frame (the start-ups).
  void Start() {
    root->SetActive(true);
    Frame();
  }
  void Frame() { rt.Frame(kFrame); }
  // Whole frames covering `seconds` of real time.
  void Seconds(double seconds) { RunSeconds(rt, seconds); }
  PlayerDataSave& Player() const { return save->GetPlayerDataSave(); }
  MemoryAnalytics& Events() { return static_cast<MemoryAnalytics&>(*rt.Services().analytics); }
  // The n-th event called `name` (-1: the last one); null when there is none.
  const MemoryAnalytics::Entry* Event(const std::string& name, int n = -1) {
    std::vector<const MemoryAnalytics::Entry*> found;
    for (const auto& e : Events().events)
      if (e.event == name) found.push_back(&e);
    if (found.empty()) return nullptr;
    if (n < 0) return found.back();
    return static_cast<size_t>(n) < found.size() ? found[static_cast<size_t>(n)] : nullptr;
  }
  int Count(const std::string& name) {
    int c = 0;
    for (const auto& e : Events().events) c += e.event == name;
    return c;
  }
  // Starts the current level and closes the booster choice.
  void Play() {
    gc->StartLevel();
    gc->SetBoosterSelected();
  }

  Assets& assets;
  Runtime rt;
  MemoryStore* store = nullptr;
};

inline int64_t IntParam(const MemoryAnalytics::Entry& e, const std::string& key) {
  for (const auto& [k, v] : e.params)
    if (k == key) return std::get<int64_t>(v);
  return -999999;
}
inline std::string StringParam(const MemoryAnalytics::Entry& e, const std::string& key) {
  for (const auto& [k, v] : e.params)
    if (k == key) return std::get<std::string>(v);
  return "<missing>";
}

}  // namespace cg::flowtest
