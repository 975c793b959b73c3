/*
 * Runs a match from the menu to its result and back. Awake and Start repair the saved world and
 * level and show the chosen plane; StartLevel computes the player's values and opens the fight,
 * which FixedUpdate steps once a booster is selected. GetDamage leads to Death, WinLevel to the
 * WinSequence routine, and FullReset prepares the next match. The methods share the player data
 * record, currentLevel and the flags inGame, matchOver, active and _winStarted. FixedUpdate also
 * spawns clouds and switches off tracked objects that are out of view.
 */
#include "flow/GameController.h"

#include "audio/SoundDatabase.h"
#include "enemies/MetalParticleSpawner.h"
#include "combat/PlayerPlaneDestroyer.h"
#include "combat/WeaponData.h"
#include "flow/GameSceneLoader.h"
#include "flow/GarbageManager.h"
#include "flow/PlayerSupportController.h"
#include "level/AILevelController.h"
#include "level/CloudsContainer.h"
#include "level/LazyCloud.h"
#include "level/LevelData.h"
#include "level/WorldInfo.h"
#include "level/ZMovementPusherUpdate.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/physics/RigidBody.h"
#include "platform/pool/ObjectPool.h"
#include "platform/render/Camera.h"
#include "platform/scene/Runtime.h"
#include "progression/DataManager.h"
#include "progression/PlaneUpgradeManager.h"
#include "progression/PlayerDataSave.h"
#include "progression/SaveManager.h"
#include "progression/StockData.h"
#include "rewards/BonusLevelWindow.h"
#include "rewards/DropSystem.h"
#include "rewards/GiftWindow.h"
#include "services/GameplayAnalytics.h"
#include "shop/ShopSystem.h"
#include "ui/UIController.h"

#include <algorithm>
#include <limits>
#include <cmath>

namespace cg {

namespace {

// Room set aside up front, not a limit; the list grows past it if more objects are tracked.
constexpr size_t kObjectsToDestroyCapacity = 200;

// Without an upgrade manager the total is 0, so the formulas that use it fall back to their base
// values.
float UpgradeTotal(UpgradeStat stat) {
  const PlaneUpgradeManager* upgrades = PlaneUpgradeManager::I();
  return upgrades ? upgrades->CalculateUpgrade(stat, false, "") : 0.f;
}

// A world reference that is not set counts as a world with no levels.
int LevelsIn(const GlobalWorldData* world) { return world ? static_cast<int>(world->levelsInWorld.size()) : 0; }

}  // namespace

void GameController::Reflect(Reflector<GameController>& r) {
  r.Field("worldRoot", &GameController::worldRoot).Required().Doc("parent of the level's moving content (with a ZMovementPusherUpdate)");
  // GetPlaneIndex yields a catalogue index that is used directly on this list, so a different
  // order would show and damage the wrong plane.
  r.Field("playerPlaneDestroyer", &GameController::playerPlaneDestroyer).Doc("one plane model per catalogue plane, same order");
  r.Field("mainCamera", &GameController::mainCamera).Required().Doc("camera of the visibility clean-up");
  // The save stores a world as an index into this list; reordering it changes what an existing
  // save points to.
  r.Field("allWorldsInGame", &GameController::allWorldsInGame).Required().Doc("the worlds in play order");
  r.Field("existedTurretsInScene", &GameController::existedTurretsInScene).Doc("every turret model on the plane");
  r.Field("fallenOutOfSightY", &GameController::fallenOutOfSightY)
      .Doc("world height below which tracked debris is switched off at once (under the ground or sea)");
}

// ---- start-up ------------------------------------------------------------------------------------

void GameController::Awake() {
  instance = this;
  Publish(this);
  objectsToDestroy.reserve(kObjectsToDestroyCapacity);
  player = GetRuntime().FindWithTag("Player");
  // Movers read the world speed of the current level when they start, so the level is known from
  // creation on; Start picks it again once the saved choice has been repaired.
  if (!allWorldsInGame.empty()) CalculateCurrentLevel();
}

void GameController::OnDestroy() {
  Withdraw(this);
  // Cleared only if it still refers to this object, so the end of an old controller does not wipe
  // out a newer one that has already taken its place.
  if (instance.Get() == this) instance.Reset();
}

// Expects the other singletons to have published themselves in their Awake; each one that is
// absent is skipped, and the rest of the start-up goes on.
void GameController::Start() {
  PlayerDataSave& data = playerData();
  if (const WeaponData* weapon = data.CurrentWeapon()) {
    // Played once silently so that the first real shot does not wait for the sound to load.
    if (SoundDatabase* sounds = SoundDatabase::Instance()) sounds->Play(weapon->soundName, 0.f);
  }
  if (UIController* ui = UIController::instance.Get()) {
    ui->ShowMainMenu();
    ui->UpgradeMenuInfo();
  }
  if (ShopSystem* shop = ShopSystem::instance.Get()) {
    shop->CreateCells();
    shop->OpenShop(false);
  }
  // Comes before the plane and before active is set, so the saved indexes are valid by the time
  // FixedUpdate starts to use currentLevel.
  CalculateCurrentLevel();
  ActivateCurrentPlane();
  active = true;
  if (const PlayerSupportController* director = PlayerSupportController::instance.Get()) {
    // The rig is switched on a frame after the environment check, so look at inactive nodes too.
    if (Node* rig = director->playerCamera.Get()) cam = rig->GetComponentInChildren<Camera>(/*includeInactive=*/true);
  }
  if (const GameSceneLoader* loader = GameSceneLoader::I()) {
    // The form with four iterators compares the lengths too, so a list that is merely the
    // beginning of the other counts as different.
    const bool same = std::equal(loader->allWorldsInGame.begin(), loader->allWorldsInGame.end(),
                                 allWorldsInGame.begin(), allWorldsInGame.end());
    if (!same) {
      Log::Error("GameController: the environment's GameSceneLoader lists other worlds than the GameController, so "
                 "the environment chosen for a level may be the wrong one; give both the same allWorldsInGame");
    }
  }
}

// Gives a reference to the live record, and callers write through it: the index repairs, the
// multipliers and the progress all land in the data itself. Without a SaveManager the record comes
// from the stock data instead.
PlayerDataSave& GameController::playerData() const {
  if (SaveManager* save = SaveManager::instance.Get()) return save->GetPlayerDataSave();
  return StockData::I().Get<PlayerDataSave>(kPlayerDataSaveKey);
}

glm::vec3 GameController::InGameCloudsShift() const {
  return inGame ? glm::vec3(0.f, 0.f, kInGameCloudsShiftZ) : glm::vec3(0.f);
}

// Adds up all worlds but the last: worlds of 3, 4 and 5 levels give 7, and a single world gives 0,
// which StartLevel has to handle. Writing i + 1 < size() avoids the wrap-around that size() - 1
// would have on an empty list.
int GameController::TotalLevelsInGame() const {
  int total = 0;
  for (size_t i = 0; i + 1 < allWorldsInGame.size(); ++i) total += LevelsIn(allWorldsInGame[i].Get());
  return total;
}

// Turns the two saved indexes into currentLevel and repairs them in the record on the way. The
// world is checked first because the range of the level index depends on it. On failure
// currentLevel is null, and StartLevel refuses to run.
void GameController::CalculateCurrentLevel() {
  PlayerDataSave& data = playerData();
  const int worlds = static_cast<int>(allWorldsInGame.size());
  if (worlds == 0) {
    Log::Error("GameController: allWorldsInGame is empty, so there is no level to play; list the worlds in play order");
    currentLevel = nullptr;
    return;
  }
  if (data.currentWorldFromPool < 0 || data.currentWorldFromPool >= worlds) {
    Log::Warningf("GameController: the saved world {} is not among the {} worlds; playing from the first world",
                  data.currentWorldFromPool, worlds);
    // A level index means nothing apart from its world, so both go back to the start.
    data.currentWorldFromPool = 0;
    data.currentLevelInWorld = 0;
  }
  GlobalWorldData* world = allWorldsInGame[static_cast<size_t>(data.currentWorldFromPool)].Get();
  const int levels = LevelsIn(world);
  if (levels == 0) {
    Log::Errorf("GameController: world {} has no levels; give it at least one", data.currentWorldFromPool);
    currentLevel = nullptr;
    return;
  }
  if (data.currentLevelInWorld < 0 || data.currentLevelInWorld >= levels) {
    Log::Warningf("GameController: the saved level {} is not among the {} levels of world '{}'; playing its first level",
                  data.currentLevelInWorld, levels, world->worldName);
    data.currentLevelInWorld = 0;
  }
  currentLevel = world->levelsInWorld[static_cast<size_t>(data.currentLevelInWorld)].Get();
}

// Index of the saved plane in the catalogue. It is searched from the back, so of two planes with
// the same IdName the later one is taken. An unknown key or an absent catalogue gives 0, the first
// plane.
int GameController::GetPlaneIndex() const {
  const DataManager* catalogue = DataManager::I();
  if (!catalogue) return 0;
  const std::string& key = playerData().currentPlaneKey;
  for (size_t i = catalogue->AllPlanes.size(); i-- > 0;) {
    if (catalogue->AllPlanes[i] && catalogue->AllPlanes[i]->IdName == key) return static_cast<int>(i);
  }
  return 0;
}

// Switches on the model at the current index and the others off. If the list is shorter than the
// catalogue and the index lies past its end, no model stays on.
void GameController::ActivateCurrentPlane() {
  const int current = GetPlaneIndex();
  for (size_t i = 0; i < playerPlaneDestroyer.size(); ++i) {
    if (PlayerPlaneDestroyer* plane = playerPlaneDestroyer[i].Get()) plane->GetNode().SetActive(static_cast<int>(i) == current);
  }
}

// Goes through the whole list without stopping at the match, because the turrets that do not fit
// have to be switched off as well.
void GameController::SelectRequiredTurret() {
  const WeaponData* weapon = playerData().CurrentWeapon();
  std::string model;
  if (weapon && weapon->modelPrefab) model = weapon->modelPrefab->Name();
  ShootingSystem* shooting = ShootingSystem::instance.Get();
  bool found = false;
  for (const ShootingSystem::Turret& entry : existedTurretsInScene) {
    Node* turret = entry.turret.Get();
    // An empty model name matches nothing; without that test a node with an empty name would count
    // as the turret of a weapon that has no model.
    const bool match = turret && !model.empty() && turret->Name() == model;
    if (turret) turret->SetActive(match);
    if (Node* base = entry.separetedBase.Get()) base->SetActive(match);
    // If several turrets bear the name, all of them are shown but the first becomes the one that
    // shoots.
    if (match && !found) {
      found = true;
      if (shooting) shooting->currentTurret = entry;
    }
  }
  if (!found) {
    // Cleared so that the shooting system does not go on with the turret of the previous weapon.
    if (shooting) shooting->currentTurret.reset();
    Log::Warningf("GameController: no turret on the plane is named '{}' (the model of weapon '{}'); add one to "
                  "existedTurretsInScene",
                  model, weapon ? weapon->IdName : std::string("none"));
  }
}

// ---- the level -----------------------------------------------------------------------------------

void GameController::StartLevel() {
  if (inGame) {
    Log::Warning("GameController: StartLevel while a level is in progress; ignored");
    return;
  }
  if (!currentLevel) {
    Log::Error("GameController: StartLevel without a current level; check allWorldsInGame");
    return;
  }
  PlayerDataSave& data = playerData();
  // The record's health is the maximum, the member health what is left of it. With a base of 100,
  // an upgrade total of 0 gives 60 and a total of 0.5 gives 100 * (0.3 + 0.6) = 90.
  data.health = data.baseHealth * (0.6f * UpgradeTotal(UpgradeStat::Health) + 0.6f);
  health = data.health;
  // The total is in percent: 0 gives 0.85 and 15 gives 1.0. Being assigned anew, it also drops
  // what AddDamagePercent added in the last match.
  data.damageMultiplier = UpgradeTotal(UpgradeStat::Damage) / 100.f + 0.85f;
  // The bought FireRate stages speed the gun up by their total in percent.
  data.fireRateMultiplier = 1.f + UpgradeTotal(UpgradeStat::FireRate) / 100.f;
  // Holds back shooting and the wave logic in FixedUpdate until SetBoosterSelected is called.
  isBoosterSelected = false;
  UIController* ui = UIController::instance.Get();
  if (ui) ui->CreateSkulls(static_cast<int>(currentLevel->WavesOnLevel().size()));
  if (AILevelController* director = AILevelController::instance) director->StartAILogic();
  SendCameraStatus(PlayerSupportController::kNormal);
  if (PlayerSupportController* camera = PlayerSupportController::instance.Get()) camera->PlayAnimation("Player_Start");
  if (ui) ui->SetLevelText(data.levelProgress);
  if (ShootingSystem* shooting = ShootingSystem::instance.Get()) shooting->Reload(true);
  matchOver = false;
  active = true;
  isReviveUsed = false;
  _winStarted = false;
  // Comes after the flags have been reset, so listeners of GameStatusChanged find the state of the
  // new match and not that of the last one.
  SetIsInGame(true, false);
  if (GameplayAnalytics* analytics = GameplayAnalytics::Instance()) {
    const int total = TotalLevelsInGame();
    // Integer division counts the rounds through the game: with a total of 7, progress 6 is loop 1
    // and progress 7 is loop 2. A total of 0 would divide by zero and is reported as loop 1.
    const int loop = total > 0 ? data.levelProgress / total + 1 : 1;
    const size_t index = static_cast<size_t>(data.currentWorldFromPool);
    // A negative saved index becomes a huge value in the cast above, so this one comparison
    // rejects both ends of the range.
    const GlobalWorldData* world = index < allWorldsInGame.size() ? allWorldsInGame[index].Get() : nullptr;
    analytics->SendLevelStartEvent(data.levelProgress + 1, loop, world ? world->worldName : std::string());
  }
}

// Opens the fight: from the next FixedUpdate on, the shooting and wave steps run.
void GameController::SetBoosterSelected() { isBoosterSelected = true; }

// Computes the maximum anew from the base and refills health to it. With a base of 100 and no
// upgrades, 20 gives 100 * (0.2 + 0.6) = 80. A second call replaces the effect of the first
// instead of adding to it.
void GameController::AddMaxHealth(int addHealth) {
  PlayerDataSave& data = playerData();
  data.health = data.baseHealth * (static_cast<float>(addHealth) / 100.f + 0.6f + UpgradeTotal(UpgradeStat::Health));
  health = data.health;
}

// Adds to the multiplier instead of scaling it: 10 percent turns 0.85 into 0.95. The next
// StartLevel computes the value afresh, so the gain lasts for one match.
void GameController::AddDamagePercent(float percent) { playerData().damageMultiplier += percent / 100.f; }

void GameController::AddFireRatePercent(float percent) { playerData().fireRateMultiplier += percent / 100.f; }

// The one place where inGame changes. The flag is set before the event, so a listener that reads
// it sees the new value.
void GameController::SetIsInGame(bool flag, bool isRevival) {
  inGame = flag;
  GameStatusChanged.Invoke(flag, isRevival);
}

void GameController::SendCameraStatus(int status) const {
  if (PlayerSupportController* camera = PlayerSupportController::instance.Get()) camera->UpdateGameplayStatus(status);
}

// A hit without a given strength costs a tenth of the maximum, so ten of them bring down a player
// at full health.
void GameController::GetDamage() { GetDamage(playerData().health / 10.f); }

void GameController::GetDamage(float damage) {
  // Hits on a player who is already down are ignored, so Death runs once per life; RevivePlayer
  // makes health positive again.
  if (health <= 0.f) return;
  health -= damage;
  // Read after the subtraction, but the record holds only the maximum; the hit does not change it.
  const PlayerDataSave& data = playerData();
  const float max = data.health;
  const size_t plane = static_cast<size_t>(GetPlaneIndex());
  if (plane < playerPlaneDestroyer.size()) {
    if (PlayerPlaneDestroyer* model = playerPlaneDestroyer[plane].Get())
      model->SetHealthPercent(max > 0.f ? health / max * 100.f : 0.f);
  }
  if (data.sound) {
    if (SoundDatabase* sounds = SoundDatabase::Instance()) sounds->PlaySound("bullet_hit", true);
  }
  if (UIController* ui = UIController::instance.Get()) ui->ControlHealthBar(max, health);
  // The first test that holds wins; max / 3.5 lies above max / 5, so status 2 is in effect sent
  // for health in (0, max / 5].
  if (health > max / 5.f && health < max / 1.5f) {
    SendCameraStatus(PlayerSupportController::kDamaged);
  } else if (health > 0.f && health < max / 3.5f) {
    SendCameraStatus(PlayerSupportController::kBadlyDamaged);
  } else if (health <= 0.f) {
    Death();
  }
}

// Setting matchOver stops the shooting and wave steps of FixedUpdate. A loss is reported to the
// analytics only if the revive has been used, because before that RevivePlayer can still continue
// the level.
void GameController::Death() {
  SendCameraStatus(PlayerSupportController::kDestroyed);
  matchOver = true;
  if (isReviveUsed) {
    int percent = 0;
    if (const AILevelController* director = AILevelController::instance) {
      // The casts come before the division, since integers would give 0 for any unfinished level:
      // 3 of 4 waves is 75, and 1 of 3 is cut to 33.
      const int waves = director->TotalWavesOnLevel();
      // A level without waves has made no progress to report (and nothing to divide by).
      if (waves > 0)
        percent = static_cast<int>(static_cast<float>(director->currentWaveIndex) / static_cast<float>(waves) * 100.f);
    }
    if (GameplayAnalytics* analytics = GameplayAnalytics::Instance()) analytics->SendLevelFinishEvent("lose", percent);
  }
  End(true);
}

// The match is closed first, so its listeners are told even when there is no interface to show a
// screen.
void GameController::End(bool dead) {
  SetIsInGame(false, false);
  UIController* ui = UIController::instance.Get();
  if (!ui) return;
  if (dead) {
    ui->ShowLoseScreen(true, playerData().levelProgress);
  } else {
    ui->ReturnToMainMenu();
  }
}

// Despite its name, healthPercent is a fraction of the maximum: 0.5 with a maximum of 100 gives
// 50.
bool GameController::RevivePlayer(float healthPercent) {
  isReviveUsed = true;
  matchOver = false;
  health = playerData().health * healthPercent;
  if (UIController* ui = UIController::instance.Get()) ui->ControlHealthBar(playerData().health, health);
  // The death sent the plane tumbling down out of the fight; the revived plane climbs back into
  // its place, or it would fly on where no enemy can hit it.
  if (PlayerSupportController* director = PlayerSupportController::instance.Get()) director->PlayAnimation("Player_Revive");
  SetIsInGame(true, true);
  // Every wave was cleared before the death (the player fell during the win sequence, or a last
  // kill landed after it): nothing is left to fight, so the revived player gets the win instead of
  // an empty level.
  if (_winStarted && !_winSequenceRunning) {
    matchOver = true;
    StartRoutine(WinSequence());
  }
  return true;
}

void GameController::WinLevel() {
  // The win is counted once per level; further calls change nothing until StartLevel clears the
  // flag.
  if (_winStarted) return;
  matchOver = true;
  _winStarted = true;
  if (GameplayAnalytics* analytics = GameplayAnalytics::Instance()) analytics->SendLevelFinishEvent("win", 100);
  StartRoutine(WinSequence());
}

// A routine spread over many frames, so the state may change at each wait. The singletons are
// therefore fetched again after a wait instead of being kept in a local.
Routine GameController::WinSequence() {
  _winSequenceRunning = true;
  StartWinAnimation.Invoke();
  co_await WaitSeconds(kWinFirstWait);
  // The kill camera is showing an enemy's end; the rig waits for it.
  while (PlayerSupportController::instance && PlayerSupportController::instance->isDeathCam) co_await NextFrame();
  if (PlayerSupportController* camera = PlayerSupportController::instance.Get()) camera->SetWinCameraPosition();
  co_await WaitSeconds(kWinCameraWait);
  if (PlayerSupportController* camera = PlayerSupportController::instance.Get()) camera->PlayAnimation("Player_FlyAway");
  co_await WaitSeconds(kWinFlyAwayWait);
  co_await WaitSeconds(kWinLastWait);
  // Cleared before the test for a lost player below, so that RevivePlayer can tell a finished
  // sequence from a running one and start it anew.
  _winSequenceRunning = false;
  SetIsInGame(false, false);
  // A player destroyed during the sequence has lost: nothing of the win is shown or stored.
  if (health <= 0.f || !currentLevel) co_return;
  PlayerDataSave& data = playerData();
  if (UIController* ui = UIController::instance.Get()) ui->ShowWinScreen(true, currentLevel);
  // A bonus level opens its own window in place of the usual drops; without that window it shows
  // neither.
  if (currentLevel->IsBonusLevel) {
    if (BonusLevelWindow* bonus = BonusLevelWindow::I()) bonus->Open(data.levelProgress, currentLevel->moneyGiven);
  } else if (DropSystem* drops = DropSystem::instance.Get()) {
    drops->UpdateWinScreenParameters(data.levelProgress, 0.f, currentLevel->newPlaneProgress, enemiesKilled,
                                     currentLevel->moneyGiven);
  }
  // Comes last because the windows above take levelProgress as the number of the level just
  // finished, and this call raises it. currentLevel stays on the finished level until it is
  // calculated again.
  UpgradePlayerProgress();
}

// Moves the save to the next level. With worlds of 3 and 2 levels, world 0 level 2 goes on to
// world 1 level 0, and world 1 level 1 back to world 0 level 0. levelProgress does not wrap; it
// goes on counting the wins.
void GameController::UpgradePlayerProgress() {
  PlayerDataSave& data = playerData();
  int level = data.currentLevelInWorld + 1;
  int world = data.currentWorldFromPool;
  const int worlds = static_cast<int>(allWorldsInGame.size());
  const GlobalWorldData* current =
      world >= 0 && world < worlds ? allWorldsInGame[static_cast<size_t>(world)].Get() : nullptr;
  // A world that is not set or lies outside the list has 0 levels, so play moves on to the next
  // one.
  if (level >= LevelsIn(current)) {
    level = 0;
    // After the last level of the last world play goes on with the first level of the first.
    world = world + 1 < worlds ? world + 1 : 0;
  }
  data.currentWorldFromPool = world;
  data.currentLevelInWorld = level;
  data.levelProgress += 1;
  SaveManager::SavePoint();
}

// Brings the scene back to its state before a match. It returns false, having reset nothing, when
// TryLoadNewScene returns true, and true after a full reset.
bool GameController::FullReset() {
  if (GameSceneLoader::TryLoadNewScene()) return false;
  if (MetalParticleSpawner* spawner = MetalParticleSpawner::I()) spawner->ClearAll();
  if (GarbageManager* garbage = GarbageManager::instance.Get()) garbage->ClearCollector();
  const PlayerDataSave& data = playerData();
  // Refills to the maximum still in the record from the last match; StartLevel computes a new one.
  health = data.health;
  ActivateCurrentPlane();
  const size_t plane = static_cast<size_t>(GetPlaneIndex());
  if (plane < playerPlaneDestroyer.size()) {
    // Done after ActivateCurrentPlane, so the plane whose parts are reset is the one now shown.
    if (PlayerPlaneDestroyer* model = playerPlaneDestroyer[plane].Get()) model->ResetParts();
  }
  UIController* ui = UIController::instance.Get();
  if (ui) {
    ui->ControlHealthBar(data.health, health);
    ui->ClearSkulls();
  }
  enemiesKilled = 0;
  if (ShootingSystem* shooting = ShootingSystem::instance.Get()) shooting->Reload(true);
  PlayerSupportController* camera = PlayerSupportController::instance.Get();
  if (camera) {
    if (Node* plane = camera->playerObject.Get()) plane->SetActive(true);
  }
  if (ui) ui->UpgradeMenuInfo();
  SendCameraStatus(PlayerSupportController::kNormal);
  if (ui) ui->CloseAllUnimportantScreens();
  // Lifts a pause that is still in force; otherwise the menu would come back with time standing
  // still.
  GetRuntime().GetTime().SetTimeScale(1.f);
  // Takes up the level that UpgradePlayerProgress stored after a win; after a loss the indexes are
  // unchanged and the same level comes again.
  CalculateCurrentLevel();
  if (AILevelController* director = AILevelController::instance) director->FullDelete();
  if (GiftWindow* gifts = GiftWindow::I()) gifts->UpdateBadge();
  active = true;
  return true;
}

// Ending a pause sets the scale to 1, not to the value it had before.
void GameController::PauseGame(bool pause) { GetRuntime().GetTime().SetTimeScale(pause ? 0.f : 1.f); }

void GameController::DelayWorldScroll(float seconds) {
  // Stores a point in game time that FixedUpdate compares with the clock. A later call overwrites
  // it, so a short delay can cut a longer one short.
  if (GameController* gc = instance.Get()) gc->delayWorldScrollBack = gc->GetTime().GameTime() + seconds;
}

void GameController::AddObjectToDestroy(Node* node) {
  // The list refers to the node without owning it; entries whose node has gone are dropped in
  // DestroyNotVisibleObjects. A node added twice is listed twice.
  if (node) objectsToDestroy.emplace_back(node);
}

void GameController::AddToGarbage(Node* node) { GarbageManager::Add(node); }

void GameController::ShowWaveDone(int waveIndex) {
  if (UIController* ui = UIController::instance.Get()) ui->ShowSkull(waveIndex);
}

// ---- ticks ---------------------------------------------------------------------------------------

void GameController::FixedUpdate() {
  // The fight needs all three: a running match, no result yet and a chosen booster. The upkeep
  // further down depends on active alone and so runs in the menu too.
  if (inGame && !matchOver && isBoosterSelected) {
    ShootingSystem* shooting = ShootingSystem::instance.Get();
    if (shooting) {
      shooting->FixedStartClickCheck();
      shooting->TargetController();
      shooting->ShootController();
      shooting->LookController();
    }
    if (AILevelController* director = AILevelController::instance) director->AILogic();
    // The wave director may have ended the level or taken the shooting system down.
    if ((shooting = ShootingSystem::instance.Get())) shooting->FixedEndClickCheck();
  }
  if (!active) return;
  DropFallenObjects();
  CloudStep(GetTime().FixedDeltaTime());
  Node* root = worldRoot.Get();
  // Tested in this order: the clean-up runs only once the scroll delay has passed.
  if (delayWorldScrollBack < GetTime().GameTime() && DestroyNotVisibleObjects() == 0 && root &&
      root->Position().x > kWorldSnapBackX) {
    // The world jumps back to its origin only when no tracked object is in view and the root has
    // moved past the limit on x, so the jump does not tear a visible object from its place.
    if (ZMovementPusherUpdate* mover = root->GetComponent<ZMovementPusherUpdate>()) mover->SetPosition(glm::vec3(0.f));
  }
}

// Clicks are looked at once per frame, apart from the fixed steps that act on them, and even
// before a booster is chosen.
void GameController::Update() {
  if (!inGame) return;
  if (ShootingSystem* shooting = ShootingSystem::instance.Get()) shooting->ClickCheck();
}

// ---- clouds --------------------------------------------------------------------------------------

void GameController::CloudStep(float stepSeconds) {
  // Counts down in fixed steps. Without a level or its world the timer stays spent, so a new
  // attempt follows in the next step.
  cloudTimer -= stepSeconds;
  if (cloudTimer > 0.f) return;
  const WorldInfo* world = currentLevel ? currentLevel->currentWorld.Get() : nullptr;
  if (!world) return;
  const std::vector<TemplateRef>& clouds = CloudsContainer::GetClouds();
  Node* root = worldRoot.Get();
  if (!clouds.empty() && root) {
    const int count = Random::Range(world->cloudsMinMaxNumberOnChunk.x, world->cloudsMinMaxNumberOnChunk.y);
    // Clouds drift at twice the world's speed, except that a speed of 5 gives 35 instead of 10.
    // The small tolerance stands in for an exact comparison of floats.
    const float speed = std::abs(world->speed - 5.f) < 1e-5f ? world->speed + 30.f : world->speed * 2.f;
    const PlayerSupportController* camera = PlayerSupportController::instance.Get();
    const glm::vec3 offset =
        (camera ? camera->GetOffsetToStartPosition() : glm::vec3(0.f)) + InGameCloudsShift();
    ObjectPool& pool = GetRuntime().Pool();
    for (int i = 0; i < count; ++i) {
      // Used as an index, so it relies on the integer Range leaving out its upper bound.
      Node* source = clouds[static_cast<size_t>(Random::Range(0, static_cast<int>(clouds.size())))].Get();
      if (!source) continue;
      Node* cloud = pool.Spawn(source, glm::vec3(0.f), source->LocalRotation(), root);
      if (!cloud) continue;
      if (LazyCloud* drift = cloud->GetComponent<LazyCloud>()) {
        drift->lifeTime = kCloudLifeTime;
        drift->speed = speed;
      }
      // Handed to the garbage manager, whose collection FullReset clears.
      GarbageManager::Add(cloud);
      const glm::vec3 local(Random::Range(world->cloudMin.x, world->cloudMax.x),
                            Random::Range(world->cloudMin.y, world->cloudMax.y),
                            Random::Range(world->cloudMin.z, world->cloudMax.z));
      // Local to the world root, so the cloud moves along with it; the offset keeps the spawn area
      // in step with the camera rig.
      cloud->SetLocalPosition(local + offset);
      // Read before the scale is set to zero, because SpawnScale needs the full size to grow to.
      const glm::vec3 target = cloud->LocalScale();
      cloud->SetLocalScale(glm::vec3(0.f));
      StartRoutine(SpawnScale(Handle<Node>(cloud), target));
    }
  }
  cloudTimer = Random::Range(0.f, world->maxCloudsTimer);
}

// Grows a node to half its size in 0.5 s and to the full size in another 2.5 s. It holds a handle,
// not a pointer, since the node can disappear during a wait.
Routine GameController::SpawnScale(Handle<Node> node, glm::vec3 targetScale) {
  // A cloud handed back to its pool (the reset) counts as gone: it must not keep growing there.
  auto alive = [&node] {
    Node* n = node.Get();
    return n && n->ActiveSelf();
  };
  constexpr float kGrowSeconds = 0.5f;
  constexpr float kSettleSeconds = 2.5f;
  float counter = 0.f;
  while (counter < kGrowSeconds && alive()) {
    // Clamped, so the last frame of a phase lands on its end size instead of overshooting it.
    counter = std::min(counter + GetTime().DeltaTime(), kGrowSeconds);
    co_await EndOfFrame();
    // Checked again after the wait: the node may have been destroyed or switched off in the
    // meantime.
    if (!alive()) co_return;
    // Rises from 0 to half: at 0.25 s the scale is a quarter of the target.
    node->SetLocalScale(targetScale / 2.f * counter / kGrowSeconds);
  }
  counter = 0.f;
  while (counter < kSettleSeconds && alive()) {
    counter = std::min(counter + GetTime().DeltaTime(), kSettleSeconds);
    co_await EndOfFrame();
    if (!alive()) co_return;
    // Goes on from half, so there is no jump between the phases: at 1.25 s it is target - target /
    // 2 * 0.5, three quarters.
    node->SetLocalScale(targetScale - targetScale / 2.f * (kSettleSeconds - counter) / kSettleSeconds);
  }
}

// ---- visibility clean-up -------------------------------------------------------------------------

int GameController::DropFallenObjects() {
  // Falling takes seconds; a look every few steps is enough and keeps the walk cheap.
  if (++_fallenCheckSteps < kFallenCheckEverySteps) return 0;
  _fallenCheckSteps = 0;
  int dropped = 0;
  // Walked from the back, so erasing an entry does not shift those still to be visited.
  for (size_t i = objectsToDestroy.size(); i-- > 0;) {
    Node* n = objectsToDestroy[i].Get();
    // Entries that are gone or inactive are left for DestroyNotVisibleObjects to remove. A single
    // body at or above the limit keeps the whole object.
    if (!n || !n->ActiveSelf() || HighestPoint(*n) >= fallenOutOfSightY) continue;
    n->SetActive(false);
    objectsToDestroy.erase(objectsToDestroy.begin() + static_cast<std::ptrdiff_t>(i));
    ++dropped;
  }
  return dropped;
}

float GameController::HighestPoint(const Node& object) {
  // A gunner's ragdoll falls apart from its own node, which stays where it was hit; its bodies
  // tell where it is.
  _bodyScratch.clear();
  // The list is a member that is reused, so the search need not allocate a new one for each
  // object.
  object.GetComponentsInChildren<RigidBody>(_bodyScratch);
  // With bodies present the start is minus infinity, so that only they decide; the node's own
  // height counts only when there are none.
  float highest = _bodyScratch.empty() ? object.Position().y : -std::numeric_limits<float>::infinity();
  for (const RigidBody* b : _bodyScratch) highest = std::max(highest, b->node()->Position().y);
  return highest;
}

// Tests the node's position, not its extent. The margin makes up for that: a point up to
// kVisibilityMargin outside a plane still counts as visible.
bool GameController::IsTargetVisible(const Camera& camera, const Node& object) {
  const glm::vec3 p = object.Position();
  for (const Plane& plane : camera.CalculateFrustumPlanes()) {
    if (plane.GetDistanceToPoint(p) < -kVisibilityMargin) return false;
  }
  return true;
}

// Switches off tracked objects that are out of view and returns how many remain visible. Without a
// camera it returns 0, which FixedUpdate takes as nothing in view.
int GameController::DestroyNotVisibleObjects() {
  const Camera* camera = mainCamera.Get();
  if (!camera) return 0;
  int visible = 0;
  for (size_t i = objectsToDestroy.size(); i-- > 0;) {
    // Once enough objects are visible the world cannot snap back anyway, so the rest of the list
    // waits for a later step. The returned value is a marker above the cap, not a count.
    if (visible >= kMaxVisibleForSnapBack) return kMaxVisibleForSnapBack + 1;
    Node* n = objectsToDestroy[i].Get();
    if (!n || !n->ActiveSelf()) {
      objectsToDestroy.erase(objectsToDestroy.begin() + static_cast<std::ptrdiff_t>(i));
      continue;
    }
    if (IsTargetVisible(*camera, *n)) {
      ++visible;
    } else {
      // The node is only switched off, not destroyed, and then no longer tracked.
      n->SetActive(false);
      objectsToDestroy.erase(objectsToDestroy.begin() + static_cast<std::ptrdiff_t>(i));
    }
  }
  return visible;
}

}  // namespace cg
