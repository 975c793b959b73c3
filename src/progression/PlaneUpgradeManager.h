#pragma once
// The upgrade store: which stage of each upgrade line has been bought, what the next stage costs
// and what the bought stages are worth. Its dictionary is StockData's record "_boughtStatus"; a
// purchase writes every cached record (the money spent is in the player record).
#include "common/SingletonMono.h"
#include "progression/CheckedAssetList.h"
#include "progression/PlaneUpgradeData.h"
#include "progression/StoredForm.h"

#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace cg {

struct BoughtStatus {
  int BoughtStage = 0;  // index of the highest stage bought; an entry with 0 has stage 0 bought

  template <class Self, class Visitor>
  static void VisitStored(Self& r, Visitor& v) {
    v("BoughtStage", r.BoughtStage);
  }
};

// Line IdName -> status. A line without an entry has no stage bought.
using BoughtStatuses = std::map<std::string, BoughtStatus, std::less<>>;

class PlaneUpgradeManager final : public SingletonMono<PlaneUpgradeManager> {
 public:
  using SingletonMono::SingletonMono;

  static constexpr std::string_view BoughtStatusSaveKey = "_boughtStatus";

  AssetList<PlaneUpgradeData> UpgradeData;  // the lines, one per stat

  // The stage the next purchase of line `idName` would buy. Beyond the authored stages it is built
  // from the last two (`last`, `prev`): Cost = (last.Cost / prev.Cost, whole division) x last.Cost,
  // capped at the largest int; one Upgrade of last's first stat worth last x (last / prev). None
  // (logged) for an IdName that names no line of UpgradeData.
  std::optional<PlaneUpgradeData::Stage> GetNextStageOrNull(std::string_view idName) const;
  // A next stage exists and the player's money covers its cost.
  bool CanBuy(std::string_view idName) const;
  // Buys the next stage: refused (false) when CanBuy fails and `free` is false, or when there is
  // no next stage. The cost is charged when the player can pay it, also when `free` (a free
  // purchase of a player who cannot pay charges nothing). Saves every record; true when bought.
  bool TryBuy(std::string_view idName, bool free);
  // The line has an entry and its BoughtStage >= stage.
  bool IsBought(const PlaneUpgradeData& line, int stage) const;
  // The bonus of `stat` from every bought stage of every line, or with one stage more per bought
  // line when `nextValue`; beyond the authored stages a line grows by its stage 0 value per stage.
  // With nothing bought and `nextValue`, the first Value of line idName's next stage (0 if none).
  float CalculateUpgrade(UpgradeStat stat, bool nextValue, std::string_view idName) const;

  // The entry of a line, or null; valid until the next purchase.
  const BoughtStatus* FindStatus(std::string_view idName) const;
  // The first line of UpgradeData with this IdName, or null.
  const PlaneUpgradeData* FindLine(std::string_view idName) const;

  // Registers the singleton and loads the record.
  void Awake() override;

  static void Reflect(Reflector<PlaneUpgradeManager>& r);

 private:
  BoughtStatuses& Statuses() const;

  BoughtStatuses* _boughtStatus = nullptr;  // StockData's record, from Awake on
};

}  // namespace cg
