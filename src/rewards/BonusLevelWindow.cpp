#include "rewards/BonusLevelWindow.h"

#include "progression/PlayerDataSave.h"
#include "progression/StockData.h"
#include "rewards/DropSystem.h"

namespace cg {

void BonusLevelWindow::Open(int, int moneyReward) {
  SetWindowActive(true);
  _moneyReward = moneyReward;
  _startMoney = StockData::I().Get<PlayerDataSave>(kPlayerDataSaveKey).currentMoney;
  DropSystem::GiveMoneyToPlayer(moneyReward);
}

void BonusLevelWindow::SetWindowActive(bool active) {
  if (Node* w = Window.Get()) w->SetActive(active);
}

}  // namespace cg
