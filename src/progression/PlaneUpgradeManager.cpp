/*
 * Turns the stored stage index of a line into the next stage to buy, the money charged and the
 * total bonus. Two StockData records meet here: one holds the player's money, the other an index
 * per line. CanBuy and TryBuy both take the price from GetNextStageOrNull, which returns an
 * authored stage while one remains and otherwise asks Extrapolate. CalculateUpgrade reads the
 * stored indexes directly and extends a line linearly instead.
 */
#include "progression/PlaneUpgradeManager.h"

#include "platform/core/Log.h"
#include "progression/PlayerDataSave.h"
#include "progression/StockData.h"

#include <algorithm>
#include <cstdint>
#include <limits>

namespace cg {

namespace {

// Money rules of the drop system (CanSpendMoney / SpendMoney), on the player record StockData keeps.
PlayerDataSave& Player() { return StockData::I().Get<PlayerDataSave>(kPlayerDataSaveKey); }
bool CanSpendMoney(int price) { return Player().currentMoney >= price; }
// Tests the funds itself, because a free TryBuy gets here without asking CanSpendMoney; the charge
// is the whole amount or nothing.
bool SpendMoney(int amount) {
  PlayerDataSave& p = Player();
  if (p.currentMoney < amount) return false;
  p.currentMoney -= amount;
  return true;
}

// A stat the stage does not list counts as 0, so lines of other stats add nothing to a sum.
float ValueOf(const PlaneUpgradeData::Stage& stage, UpgradeStat stat) {
  for (const Upgrade& u : stage.Upgrades)
    if (u.Stat == stat) return u.Value;
  return 0.f;
}

// Beyond the authored stages. The content reader guarantees two stages, a first Upgrade in each and
// a non-zero next-to-last cost and value; a line made in code may lack them, and then there is no
// next stage.
std::optional<PlaneUpgradeData::Stage> Extrapolate(const PlaneUpgradeData& line) {
  const auto& stages = line.UpgradeStages;
  if (stages.size() < 2 || stages[stages.size() - 1].Upgrades.empty() || stages[stages.size() - 2].Upgrades.empty() ||
      stages[stages.size() - 2].Cost == 0 || stages[stages.size() - 2].Upgrades[0].Value == 0.f) {
    Log::Errorf("upgrade line '{}': no stage beyond the authored ones, because the last two stages cannot be "
                "extended (it needs two stages with an Upgrade each, and a next-to-last stage with a non-zero Cost "
                "and Value)",
                line.IdName);
    return std::nullopt;
  }
  const auto& last = stages[stages.size() - 1];
  const auto& prev = stages[stages.size() - 2];
  // Multiplied in 64 bits because the product can exceed int. With last.Cost 250 and prev.Cost 100
  // the whole quotient is 2 and the cost 500.
  int64_t cost = static_cast<int64_t>(last.Cost / prev.Cost) * last.Cost;
  if (cost > std::numeric_limits<int>::max()) {
    Log::Warningf("upgrade line '{}': the stages beyond the last would cost {}, more than money can hold; they cost {}",
                  line.IdName, cost, std::numeric_limits<int>::max());
    cost = std::numeric_limits<int>::max();
  }
  const Upgrade& l = last.Upgrades[0];
  const Upgrade& p = prev.Upgrades[0];
  PlaneUpgradeData::Stage next;
  next.Cost = static_cast<int>(cost);
  // Values 6 then 9 give a ratio of 1.5 and a new value of 13.5. The result depends only on the
  // authored stages, not on how many were bought beyond them.
  next.Upgrades.push_back(Upgrade{l.Stat, l.Value * (l.Value / p.Value)});
  return next;
}

}  // namespace

BoughtStatuses& PlaneUpgradeManager::Statuses() const {
  // Until Awake has set the pointer the record is fetched by key, so queries work before then too.
  return _boughtStatus ? *_boughtStatus : StockData::I().Get<BoughtStatuses>(BoughtStatusSaveKey);
}

const BoughtStatus* PlaneUpgradeManager::FindStatus(std::string_view idName) const {
  const BoughtStatuses& s = Statuses();
  auto it = s.find(idName);
  return it == s.end() ? nullptr : &it->second;
}

const PlaneUpgradeData* PlaneUpgradeManager::FindLine(std::string_view idName) const {
  for (const auto& line : UpgradeData)
    if (line && line->IdName == idName) return line.Get();
  return nullptr;
}

std::optional<PlaneUpgradeData::Stage> PlaneUpgradeManager::GetNextStageOrNull(std::string_view idName) const {
  const PlaneUpgradeData* line = FindLine(idName);
  if (!line) {
    Log::Errorf("PlaneUpgradeManager: no upgrade line '{}' in UpgradeData; ask with the IdName of a listed line", idName);
    return std::nullopt;
  }
  // Without an entry the next stage is 0; with BoughtStage 2 it is 3. Widening before the addition
  // keeps the largest int from overflowing.
  const BoughtStatus* status = FindStatus(idName);
  // A stored stage below -1 is no stage bought, not a jump beyond the authored ones.
  const int64_t index = status ? std::max<int64_t>(static_cast<int64_t>(status->BoughtStage) + 1, 0) : 0;
  if (index < static_cast<int64_t>(line->UpgradeStages.size()))
    return line->UpgradeStages[static_cast<size_t>(index)];
  return Extrapolate(*line);
}

bool PlaneUpgradeManager::CanBuy(std::string_view idName) const {
  auto stage = GetNextStageOrNull(idName);
  return stage && CanSpendMoney(stage->Cost);
}

bool PlaneUpgradeManager::TryBuy(std::string_view idName, bool free) {
  auto stage = GetNextStageOrNull(idName);
  if (!stage) return false;
  if (!free && !CanSpendMoney(stage->Cost)) return false;
  SpendMoney(stage->Cost);
  BoughtStatuses& statuses = Statuses();
  auto it = statuses.find(idName);
  // A first purchase stores stage 0; later ones move up by one and stay at the largest int instead
  // of overflowing.
  const int next = it == statuses.end() ? 0 : (it->second.BoughtStage < std::numeric_limits<int>::max() ? it->second.BoughtStage + 1 : it->second.BoughtStage);
  statuses.insert_or_assign(std::string(idName), BoughtStatus{next});
  // Money and stage live in different records, so saving one key alone could store the stage
  // without its payment.
  StockData::I().SaveAll();
  return true;
}

bool PlaneUpgradeManager::IsBought(const PlaneUpgradeData& line, int stage) const {
  const BoughtStatus* s = FindStatus(line.IdName);
  return s && s->BoughtStage >= stage;
}

float PlaneUpgradeManager::CalculateUpgrade(UpgradeStat stat, bool nextValue, std::string_view idName) const {
  float sum = 0.f;
  for (const auto& ref : UpgradeData) {
    // The clamp and the stage 0 lookup below both need at least one stage.
    if (!ref || ref->UpgradeStages.empty()) continue;
    const PlaneUpgradeData& line = *ref;
    const BoughtStatus* status = FindStatus(line.IdName);
    if (!status) continue;
    const int64_t a = static_cast<int64_t>(status->BoughtStage) + (nextValue ? 1 : 0);
    // Take stage values 2, 5, 9 and BoughtStage 4: a is 4, b is held at 2, and the line gives 9 +
    // 2 x 2 = 13, or 15 with nextValue.
    const int64_t b = std::clamp<int64_t>(a, 0, static_cast<int64_t>(line.UpgradeStages.size()) - 1);
    const float step = ValueOf(line.UpgradeStages[0], stat);
    const float base = ValueOf(line.UpgradeStages[static_cast<size_t>(b)], stat);
    sum += a > b ? base + static_cast<float>(a - b) * step : base;
  }
  if (sum != 0.f || !nextValue) return sum;
  auto next = GetNextStageOrNull(idName);
  return next && !next->Upgrades.empty() ? next->Upgrades[0].Value : 0.f;
}

void PlaneUpgradeManager::Awake() {
  SingletonMono::Awake();
  // An instance that is not the registered singleton leaves its pointer null; Statuses then still
  // reaches the record by key.
  if (I() != this) return;
  _boughtStatus = &StockData::I().Get<BoughtStatuses>(BoughtStatusSaveKey);
}

void PlaneUpgradeManager::Reflect(Reflector<PlaneUpgradeManager>& r) {
  r.Field("UpgradeData", &PlaneUpgradeManager::UpgradeData).Doc("the upgrade lines, one per stat");
}

}  // namespace cg
