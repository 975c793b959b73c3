#pragma once
// Shared pieces of the progression tests: a store that records what each flush wrote, a catalogue
// made in code, and a "start of the game" with the progression components of one scene.
#include "combat/WeaponData.h"
#include "platform/scene/Runtime.h"
#include "platform/store/KeyValueStore.h"
#include "progression/DataManager.h"
#include "progression/PlaneUpgradeManager.h"
#include "progression/PlayerPlaneData.h"
#include "progression/PlayerWeaponStockManager.h"
#include "progression/SaveManager.h"
#include "progression/StockData.h"

#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace cg::test {

// Keeps, for every flush that committed something, the keys it wrote or deleted; and the state a
// file would hold.
class RecordingStore final : public BufferedStore {
 public:
  explicit RecordingStore(const StoreValues& initial = {}) : _flushed(initial) {
    for (const auto& [k, v] : initial) Load(k, v);
  }
  const std::vector<std::set<std::string>>& Commits() const { return _commits; }
  const StoreValues& Flushed() const { return _flushed; }
  // The flushed string under key, or nullopt.
  std::optional<std::string> FlushedString(const std::string& key) const {
    auto it = _flushed.find(key);
    if (it == _flushed.end() || it->second.index() != 0) return std::nullopt;
    return std::get<std::string>(it->second);
  }
  bool failFlush = false;

 protected:
  bool Commit(const Changes& changes) override {
    if (failFlush) return false;
    std::set<std::string> keys;
    if (changes.clearAll) _flushed.clear();
    for (const auto& [key, value] : changes.writes) {
      keys.insert(key);
      if (value) {
        _flushed.insert_or_assign(key, *value);
      } else {
        _flushed.erase(key);
      }
    }
    _commits.push_back(std::move(keys));
    return true;
  }

 private:
  StoreValues _flushed;
  std::vector<std::set<std::string>> _commits;
};

// Items made in code; they must outlive every runtime and StockData record that points at them.
class Catalogue {
 public:
  WeaponData& AddWeapon(const std::string& id, int numberOfAdsToGet = 0) {
    auto w = std::make_unique<WeaponData>();
    w->SetName(id + "Asset");
    w->IdName = id;
    w->numberOfAdsToGet = numberOfAdsToGet;
    weapons.push_back(std::move(w));
    return *weapons.back();
  }
  PlayerPlaneData& AddPlane(const std::string& id) {
    auto p = std::make_unique<PlayerPlaneData>();
    p->SetName(id + "Asset");
    p->IdName = id;
    planes.push_back(std::move(p));
    return *planes.back();
  }
  // A line of one stat with these costs and first values.
  PlaneUpgradeData& AddLine(const std::string& id, UpgradeStat stat, const std::vector<int>& costs,
                            const std::vector<float>& values) {
    auto l = std::make_unique<PlaneUpgradeData>();
    l->SetName(id + "Asset");
    l->IdName = id;
    for (size_t i = 0; i < costs.size(); ++i) l->UpgradeStages.push_back({costs[i], {Upgrade{stat, values[i]}}});
    lines.push_back(std::move(l));
    return *lines.back();
  }
  std::vector<std::unique_ptr<WeaponData>> weapons;
  std::vector<std::unique_ptr<PlayerPlaneData>> planes;
  std::vector<std::unique_ptr<PlaneUpgradeData>> lines;
};

// One start of the game over a store: a fresh StockData, a runtime, and one scene node holding
// DataManager (every catalogue weapon and plane), PlayerWeaponStockManager (autoBought),
// PlaneUpgradeManager (every line) and SaveManager, woken in that order. Start runs at the first
// Frame. Destroy one Game before making the next.
class Game {
 public:
  Game(const Catalogue& catalogue, std::vector<const ScriptableIdNameObject*> autoBought,
       const StoreValues& stored = {}) {
    StockData::ResetForTests();
    auto store = std::make_unique<RecordingStore>(stored);
    this->store = store.get();
    rt.SetStore(std::move(store));
    node = rt.CreateNode("Progression");
    node->SetActive(false);
    data = node->AddComponent<DataManager>();
    stock = node->AddComponent<PlayerWeaponStockManager>();
    upgrades = node->AddComponent<PlaneUpgradeManager>();
    save = node->AddComponent<SaveManager>();
    for (const auto& w : catalogue.weapons) data->AllWeapons.push_back(w.get());
    for (const auto& p : catalogue.planes) data->AllPlanes.push_back(p.get());
    for (const auto& l : catalogue.lines) upgrades->UpgradeData.push_back(l.get());
    for (const auto* item : autoBought) stock->AutoBoughtItems.push_back(const_cast<ScriptableIdNameObject*>(item));
    node->SetActive(true);
  }
  ~Game() { StockData::ResetForTests(); }
  Game(const Game&) = delete;
  Game& operator=(const Game&) = delete;

  void Frame() { rt.Frame(1.0 / 30); }
  PlayerDataSave& Player() const { return save->GetPlayerDataSave(); }

  Runtime rt;
  RecordingStore* store = nullptr;
  Node* node = nullptr;
  DataManager* data = nullptr;
  PlayerWeaponStockManager* stock = nullptr;
  PlaneUpgradeManager* upgrades = nullptr;
  SaveManager* save = nullptr;
};

}  // namespace cg::test
