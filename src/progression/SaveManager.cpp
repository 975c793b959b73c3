/*
 * Holds the player record for the scene and makes sure it names a usable weapon and plane. Awake
 * takes the record from the StockData cache, Start repairs the choice against the catalogue and
 * the stock, and a routine then offers the current weapon to the shop button until it is accepted.
 * Saving goes through StockData, which writes every cached record, not just the player's. The
 * level count is plain arithmetic over the world list and the record's position.
 */
#include "progression/SaveManager.h"

#include "combat/WeaponData.h"
#include "level/GlobalWorldData.h"
#include "platform/core/Log.h"
#include "platform/scene/Runtime.h"
#include "platform/store/KeyValueStore.h"
#include "progression/DataManager.h"
#include "progression/PlayerWeaponStockManager.h"
#include "progression/StockData.h"

#include <algorithm>
#include <cassert>
#include <cstdint>
#include <limits>
#include <vector>

namespace cg {

namespace {

constexpr std::string_view kGameDataKey = "GameData";

// Returns the first owned entry in catalogue order, skipping empty ones; null when nothing is
// owned.
template <class T>
T* FirstOwned(const CatalogueList<T>& list, const PlayerWeaponStockManager& stock) {
  for (const auto& item : list)
    if (item && stock.IsAvailable(*item)) return item.Get();
  return nullptr;
}

// The way out when the stored choice cannot stand: the first catalogue entry, made owned (it is
// written with the records at the repair's save).
template <class T>
T* AdoptFirst(const CatalogueList<T>& list, PlayerWeaponStockManager& stock, std::string_view kind,
              const std::string& problem) {
  // Only the first entry is considered: if it is empty, the result is null even when later entries
  // are filled.
  if (list.empty() || !list[0]) {
    Log::Errorf("SaveManager: {}, and the catalogue lists no {} to fall back on; list at least one in the "
                "DataManager",
                problem, kind);
    return nullptr;
  }
  T* first = list[0].Get();
  stock.Acquire(*first, false);
  Log::Warningf("SaveManager: {}; the first {} of the catalogue, '{}', is made owned and chosen", problem, kind,
                first->IdName);
  return first;
}

}  // namespace

// The pointer is set in Awake and stays good while the cache lives, because StockData keeps each
// record in its own heap slot.
PlayerDataSave& SaveManager::GetPlayerDataSave() const {
  assert(_playerDataSave && "SaveManager::GetPlayerDataSave before the component woke up");
  return *_playerDataSave;
}

bool SaveManager::UpdateSavedData() { return StockData::I().SaveAll(); }

void SaveManager::SavePoint() {
  if (SaveManager* save = instance.Get()) {
    save->UpdateSavedData();
  } else {
    StockData::I().SaveAll();
  }
}

PlayerDataSave& SaveManager::PlayerRecord() { return StockData::I().Get<PlayerDataSave>(kPlayerDataSaveKey); }

int SaveManager::GetLevelCount() const {
  std::vector<size_t> levels;
  levels.reserve(allWorldsInGame.size());
  // An empty entry counts as 0 levels but keeps its place, so the world index still lines up with
  // the list.
  for (const auto& world : allWorldsInGame) levels.push_back(world ? world->levelsInWorld.size() : 0);
  const PlayerDataSave& p = GetPlayerDataSave();
  return CountLevels(levels, p.currentWorldFromPool, p.currentLevelInWorld);
}

int SaveManager::CountLevels(std::span<const size_t> levelsPerWorld, int world, int levelInWorld) {
  if (world < 0) return 0;
  size_t before = static_cast<size_t>(world);
  if (before > levelsPerWorld.size()) {
    Log::Warningf("SaveManager: the current world {} is beyond the {} worlds in play; counting all of them", world,
                  levelsPerWorld.size());
    before = levelsPerWorld.size();
  }
  // With worlds of 5, 4 and 6 levels, world 2 and levelInWorld 1 give 1 + 1 + 5 + 4 = 11. World 7
  // is cut to 3 above and gives 2 + 15 = 17. The sum is 64-bit so that adding 1 to the largest int
  // cannot overflow before the clamp.
  int64_t count = static_cast<int64_t>(levelInWorld) + 1;
  for (size_t i = 0; i < before; ++i) count += static_cast<int64_t>(levelsPerWorld[i]);
  return static_cast<int>(std::clamp<int64_t>(count, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

void SaveManager::ResetProgress() {
  KeyValueStore& store = GetRuntime().Store();
  if (!store.HasKey(kGameDataKey)) return;
  store.DeleteKey(kGameDataKey);
  // Nothing flushes when the program ends, so the deletion must be made durable before quitting.
  store.Flush();
  if (quitApplication) {
    quitApplication();
  } else {
    Log::Warning("SaveManager: progress reset, but no quit handler is installed (SaveManager::quitApplication); the "
                 "game keeps running");
  }
}

void SaveManager::Awake() {
  instance = this;
  _playerDataSave = &StockData::I().Get<PlayerDataSave>(kPlayerDataSaveKey);
}

void SaveManager::Start() {
  // The repair comes first so that the routine offers the repaired weapon, not an empty or unknown
  // one.
  RepairCurrentChoice();
  StartRoutine(DelayedWeaponSet());
}

void SaveManager::OnDestroy() {
  if (instance.Get() == this) instance.Reset();
}

void SaveManager::RepairCurrentChoice() {
  PlayerDataSave& data = *_playerDataSave;
  DataManager* catalogue = DataManager::I();
  PlayerWeaponStockManager* stock = PlayerWeaponStockManager::I();
  if (!catalogue || !stock) {
    Log::Errorf("SaveManager: no {} in the scene, so the current weapon and plane are not checked; put a DataManager "
                "and a PlayerWeaponStockManager beside the SaveManager",
                !catalogue ? "DataManager" : "PlayerWeaponStockManager");
    return;
  }

  bool save = false;
  // One blank key is enough to choose both again, each as the first owned entry or else the
  // adopted first of the catalogue. This branch saves even if the catalogue had nothing to offer.
  if (IsBlank(data.currentWeaponKey) || IsBlank(data.currentPlaneKey)) {
    WeaponData* weapon = FirstOwned(catalogue->AllWeapons, *stock);
    if (!weapon) weapon = AdoptFirst(catalogue->AllWeapons, *stock, "weapon", "no weapon is owned");
    data.SetCurrentWeapon(weapon);
    PlayerPlaneData* plane = FirstOwned(catalogue->AllPlanes, *stock);
    if (!plane) plane = AdoptFirst(catalogue->AllPlanes, *stock, "plane", "no plane is owned");
    data.currentPlaneKey = plane ? plane->IdName : std::string();
    save = true;
  } else {
    // Here both keys are filled. They are checked against the catalogue only, not against
    // ownership.
    if (WeaponData* weapon = catalogue->FindWeapon(data.currentWeaponKey)) {
      // Hands the record the object its key names, which DelayedWeaponSet later reads through
      // CurrentWeapon(). The choice itself is unchanged, so no save is asked for.
      data.SetCurrentWeapon(weapon);
    } else if (WeaponData* first = AdoptFirst(catalogue->AllWeapons, *stock, "weapon",
                                              "the stored weapon '" + data.currentWeaponKey + "' is not in the catalogue")) {
      data.SetCurrentWeapon(first);
      save = true;
    }
    // The game shows the plane by its catalogue index, so a key naming no plane is repaired too.
    if (!catalogue->FindPlane(data.currentPlaneKey)) {
      // If adoption fails, the unknown key stays in the record and nothing is saved on its
      // account.
      if (PlayerPlaneData* first = AdoptFirst(catalogue->AllPlanes, *stock, "plane",
                                              "the stored plane '" + data.currentPlaneKey + "' is not in the catalogue")) {
        data.currentPlaneKey = first->IdName;
        save = true;
      }
    }
  }
  // A single save at the end covers both choices and the ownership that AdoptFirst granted.
  if (save) StockData::I().SaveAll();
}

void SaveManager::Reflect(Reflector<SaveManager>& r) {
  r.Field("allWorldsInGame", &SaveManager::allWorldsInGame).Doc("the worlds in play order, for the level count");
}

Routine SaveManager::DelayedWeaponSet() {
  for (;;) {
    // The weapon is read again on each attempt, so a choice made while waiting is the one shown.
    if (showWeaponOnShopButton && showWeaponOnShopButton(_playerDataSave->CurrentWeapon())) co_return;
    co_await EndOfFrame();
  }
}

}  // namespace cg
