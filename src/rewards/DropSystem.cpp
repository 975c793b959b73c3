#include "rewards/DropSystem.h"

#include "progression/PlayerDataSave.h"
#include "progression/SaveManager.h"
#include "progression/StockData.h"

namespace cg {

namespace {
PlayerDataSave& Record() { return StockData::I().Get<PlayerDataSave>(kPlayerDataSaveKey); }
}  // namespace

void DropSystem::Awake() { instance = this; }

void DropSystem::OnDestroy() {
  if (instance.Get() == this) instance.Reset();
}

void DropSystem::UpdateWinScreenParameters(int, float, float newPlaneProgress, int, int money) {
  _lastMoney = money;
  toMenu = true;
  _startMoney = Record().currentMoney;
  GiveMoneyToPlayer(money);
  AddPlaneProgress(newPlaneProgress);
}

void DropSystem::GiveMoneyToPlayer(int money) { Record().currentMoney += money; }

void DropSystem::AddPlaneProgress(float add) {
  PlayerDataSave& record = Record();
  const float p = record.newPlaneDropProgress + add;
  record.newPlaneDropProgress = p >= 100.f ? 0.f : p;
  StockData::I().SaveAll();
}

}  // namespace cg
