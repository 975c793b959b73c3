#pragma once
// The one scene-wide controller of play. It picks the current level from the saved progress,
// starts it, owns the player's health during the level, decides death and victory, runs the end
// and win sequences, advances and saves the progress after a win, resets the scene for the next
// level, drives the fixed-step combat tick of the shooting system and the wave director, spawns
// the decorative clouds and keeps the moving world root near the origin.
//
// The game-status protocol every subscriber relies on:
//   GameStatusChanged(true, false)   StartLevel, after all set-up: a fresh level (inGame, not
//                                    matchOver, no revive used, booster choice open)
//   GameStatusChanged(true, true)    RevivePlayer: play resumes; the booster choice stays made
//   GameStatusChanged(false, false)  first step of the end sequence (death, leaving) and last
//                                    step of the win sequence
//   StartWinAnimation()              first step of the win sequence: shooting must stop
// and the gameplay status sent to the camera director: 0 at level start and reset, 1 and 2 for
// damage (see GetDamage), 3 at death.
//
// Level states (flags inGame / matchOver / isBoosterSelected):
//   Menu (false / - / -) -> StartLevel -> Booster choice (true / false / false) -> SetBoosterSelected
//   -> Playing (true / false / true) -> Death -> Lost (false / true / true) -> RevivePlayer -> Playing
//   Playing -> WinLevel -> Winning (true / true / true) -> Won (false / true / true)
//   Lost, Won -> FullReset (via the HUD's return to the main menu) -> Menu
// The combat tick runs only while Playing.
#include "combat/ShootingSystem.h"
#include "level/GlobalWorldData.h"
#include "level/LevelHost.h"
#include "platform/content/Reflect.h"
#include "platform/content/Refs.h"
#include "platform/core/Event.h"
#include "platform/scene/Component.h"
#include "progression/CheckedAssetList.h"

#include <glm/glm.hpp>

#include <string_view>
#include <vector>

namespace cg {

class Camera;
class LevelData;
class PlayerDataSave;
class PlayerPlaneDestroyer;
class RigidBody;
class ZMovementPusherUpdate;

class GameController final : public Component, public LevelHost {
 public:
  using Component::Component;

  // The controller of the scene; set in Awake, cleared when the component is destroyed.
  static inline Handle<GameController> instance;

  Event<> StartWinAnimation;
  Event<bool, bool> GameStatusChanged;  // (inGame, isRevival)

  // Scene settings.
  Ref<Node> worldRoot;  // parent of the level's moving content; carries a ZMovementPusherUpdate
  std::vector<Ref<PlayerPlaneDestroyer>> playerPlaneDestroyer;  // one plane model per DataManager::AllPlanes entry
  Ref<Camera> mainCamera;  // camera of the visibility clean-up
  CheckedAssetList<GlobalWorldData, NotEmptyEveryEntrySet> allWorldsInGame;  // the worlds in play order
  std::vector<ShootingSystem::Turret> existedTurretsInScene;  // every turret model on the plane
  // Tracked debris whose world height drops below this is switched off at once: it has fallen
  // under the ground or the sea and can never be seen again, yet would fall (and be simulated)
  // until the next visibility clean-up, which waits for the world's snap-back.
  float fallenOutOfSightY = -60.f;

  // Run-time state.
  LevelData* currentLevel = nullptr;  // owned by the content library
  Handle<Camera> cam;                 // first camera of the camera director's rig, found in Start
  Handle<Node> player;                // the object tagged "Player", found in Awake
  float health = 0.f;                 // the player's current health in this level, hit points
  int enemiesKilled = 0;              // counted by the wave director, reset by FullReset
  float cloudTimer = 0.f;             // seconds until the next batch of clouds
  bool inGame = false;
  bool matchOver = false;
  bool active = false;                // the scene is ready: clouds and the world snap-back run
  bool isReviveUsed = false;
  bool isBoosterSelected = false;
  std::vector<Handle<Node>> objectsToDestroy;  // visibility clean-up, room for 200 from the start
  double delayWorldScrollBack = 0.0;  // game time before which the world root is not snapped back

  // Tunables of the behaviour (values of the game's design).
  static constexpr float kWinFirstWait = 1.7f;        // seconds after StartWinAnimation
  static constexpr float kWinCameraWait = 1.f;        // seconds after the rig starts for the win place
  static constexpr float kWinFlyAwayWait = 0.55f;     // seconds after "Player_FlyAway"
  static constexpr float kWinLastWait = 0.05f;
  static constexpr float kWorldSnapBackX = 55.f;      // world root x beyond which it is snapped back
  static constexpr int kMaxVisibleForSnapBack = 11;   // visible tracked objects that hold the snap-back
  static constexpr float kVisibilityMargin = 0.5f;    // world units outside a frustum plane still count as visible
  static constexpr float kCloudLifeTime = 10.5f;      // seconds
  static constexpr float kInGameCloudsShiftZ = 41.f;  // clouds move this far ahead while playing
  static constexpr int kFallenCheckEverySteps = 10;   // fixed steps between looks for fallen debris

  // The player record SaveManager holds (the same object wherever it is read).
  PlayerDataSave& playerData() const;
  // (0, 0, 41) while inGame, else zero.
  glm::vec3 InGameCloudsShift() const;
  // Levels of every world but the last (missing entries skipped): the length of a loop of the game
  // for the analytics. 0 with fewer than two worlds.
  int TotalLevelsInGame() const;

  // ---- operations for the other parts of the game ------------------------------------------------
  // Starts the current level (the start-level button). Not allowed while a level is in progress.
  void StartLevel();
  // The booster choice is made: the combat tick starts.
  void SetBoosterSelected();
  // Health booster: maximum = baseHealth x (addHealth / 100 + 0.6 + U(Health)); health refilled.
  void AddMaxHealth(int addHealth);
  // Damage booster: damageMultiplier += percent / 100.
  void AddDamagePercent(float percent);
  // Fire-rate booster: fireRateMultiplier += percent / 100.
  void AddFireRatePercent(float percent);
  // A hit on the player, hit points. Ignored once health is 0 or below (one death per life).
  void GetDamage(float damage);
  // A tenth of the maximum health.
  void GetDamage();
  bool CanRevive() const { return !isReviveUsed; }
  // After the revive advertisement: health = maximum x healthPercent (a fraction, 0.5 for half).
  bool RevivePlayer(float healthPercent);
  // The last wave is cleared: the win sequence starts.
  void WinLevel() override;
  // The end sequence: play stops; the lose screen when dead, else back to the main menu.
  void End(bool dead);
  // Resets for the next level. False, with nothing changed, when a scene switch was started
  // instead (the freshly loaded scene starts from its own start-up).
  bool FullReset();
  // Time scale 0 when true, 1 when false.
  void PauseGame(bool pause);
  // Shows the turret model of the current weapon and hands it to the shooting system.
  void SelectRequiredTurret();
  // The world root is not snapped back for `seconds` of game time from now.
  static void DelayWorldScroll(float seconds);
  // Tracks an object for the visibility clean-up (deactivated once it is out of view).
  void AddObjectToDestroy(Node* node) override;
  // Index of the current plane in DataManager::AllPlanes (the last matching entry); 0 when none.
  int GetPlaneIndex() const;
  // inGame = flag, then GameStatusChanged(flag, isRevival).
  void SetIsInGame(bool flag, bool isRevival);

  // currentLevel from the saved progress; progress indices outside the worlds are brought back
  // into range (logged) so a stale or corrupt record still starts a level.
  void CalculateCurrentLevel();
  // The plane model of GetPlaneIndex is active, the others inactive.
  void ActivateCurrentPlane();
  // Walks the tracked objects from the newest: gone or inactive ones are dropped, active ones out
  // of view are deactivated and dropped. Returns the number of visible ones, 12 as soon as more
  // than 11 are seen.
  int DestroyNotVisibleObjects();
  // Switches off and forgets the tracked objects below fallenOutOfSightY; returns how many.
  int DropFallenObjects();
  // The height of the highest rigid body under `object` (its own height when it has none).
  float HighestPoint(const Node& object);
  // False as soon as the position lies more than kVisibilityMargin outside a frustum plane.
  static bool IsTargetVisible(const Camera& camera, const Node& object);

  // ---- LevelHost -------------------------------------------------------------------------------
  LevelData* CurrentLevel() const override { return currentLevel; }
  Node* WorldRoot() const override { return worldRoot.Get(); }
  float PlayerHealth() const override { return health; }
  void AddEnemyKilled() override { ++enemiesKilled; }
  void AddToGarbage(Node* node) override;
  void ShowWaveDone(int waveIndex) override;

  void Awake() override;
  void Start() override;
  void FixedUpdate() override;
  void Update() override;
  void OnDestroy() override;

  static void Reflect(Reflector<GameController>& r);

 private:
  void Death();
  void UpgradePlayerProgress();
  void SendCameraStatus(int status) const;
  void CloudStep(float stepSeconds);
  Routine WinSequence();
  Routine SpawnScale(Handle<Node> node, glm::vec3 targetScale);

  bool _winStarted = false;          // WinLevel ran in this level (a revive after it finishes the win)
  bool _winSequenceRunning = false;  // the win sequence has not reached its last step yet
  int _fallenCheckSteps = 0;
  std::vector<RigidBody*> _bodyScratch;  // HighestPoint's, kept between looks
};

}  // namespace cg
