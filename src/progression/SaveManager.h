#pragma once
// The scene's side of persistence: loads the player record when it is created, repairs an empty or
// unknown weapon or plane choice before the first frame, and offers the game's save point.
//
// The store is the current runtime's (see StockData.h). The repair runs in Start, so it sees the
// DataManager and the PlayerWeaponStockManager of the scene whatever their order (every component
// is created before any Start); the components whose Start reads the current weapon (game
// controller, shooting system) must come after SaveManager in the scene.
#include "platform/content/Reflect.h"
#include "platform/scene/Component.h"
#include "platform/scene/Object.h"
#include "progression/CheckedAssetList.h"
#include "progression/PlayerDataSave.h"

#include <cstddef>
#include <functional>
#include <span>
#include <string_view>

namespace cg {

class GlobalWorldData;
class WeaponData;

class SaveManager final : public Component {
 public:
  using Component::Component;

  // The latest SaveManager created; null once it is destroyed (or in another runtime).
  static inline Handle<SaveManager> instance;

  // Links to modules that come later in the build order, installed by their owners.
  //   showWeaponOnShopButton: shows the weapon on the shop button and returns true; returns false
  //     while the shop or the game controller does not exist yet. Until it answers true (or while
  //     it is not installed) the start-up asks again at the end of every frame.
  //   quitApplication: ends the program after ResetProgress; without it the game keeps running.
  static inline std::function<bool(WeaponData*)> showWeaponOnShopButton;
  static inline std::function<void()> quitApplication;

  // The player record, the one StockData caches; valid from Awake until StockData is reset.
  PlayerDataSave& GetPlayerDataSave() const;
  // The save point of the game: every cached record is written, then the store is flushed once.
  // False when the flush failed (logged by the store; the next save point retries).
  bool UpdateSavedData();
  // A save point of another module: the scene's SaveManager saves, or, with none in the scene,
  // every record is written straight through StockData.
  static void SavePoint();
  // The player record of this run (StockData's "_playerDataSave").
  static PlayerDataSave& PlayerRecord();
  // The worlds in play order (a scene setting); only GetLevelCount reads them.
  AssetList<GlobalWorldData> allWorldsInGame;

  // The 1-based number of the current level counted across allWorldsInGame (the scene loader's
  // level count): see CountLevels, with the record's currentWorldFromPool and currentLevelInWorld.
  int GetLevelCount() const;
  // The levels of the worlds before `world`, plus levelInWorld + 1; 0 for a negative world. A world
  // beyond the list counts every listed world (logged) rather than reading past the list.
  static int CountLevels(std::span<const size_t> levelsPerWorld, int world, int levelInWorld);
  // When the store holds "GameData": deletes it, flushes and quits. Otherwise nothing happens.
  void ResetProgress();

  void Awake() override;
  void Start() override;
  void OnDestroy() override;

  static void Reflect(Reflector<SaveManager>& r);

 private:
  void RepairCurrentChoice();
  Routine DelayedWeaponSet();

  PlayerDataSave* _playerDataSave = nullptr;
};

}  // namespace cg
