/*
 * Pays a bonus level's reward when the window opens and afterwards animates money that is already
 * in the balance. Open records the old balance in _startMoney, and both button handlers lead to
 * PlayMoneyAnimation, whose completion calls Close; the triple claim first pays the extra share
 * from the advertisement's callback. _buttonBlockAnimationStarted is set for the length of the
 * coin flight, and the handlers and that callback back out while it is set.
 */
#include "rewards/BonusLevelWindow.h"

#include "flow/GameSceneLoader.h"
#include "platform/core/Log.h"
#include "platform/scene/Node.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"
#include "progression/PlayerDataSave.h"
#include "progression/StockData.h"
#include "rewards/ClaimAnimation.h"
#include "rewards/DropSystem.h"
#include "services/AdsManager.h"
#include "ui/UIController.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <string>
#include <utility>

namespace cg {

namespace {
int CurrentMoney() { return StockData::I().Get<PlayerDataSave>(kPlayerDataSaveKey).currentMoney; }
}  // namespace

void BonusLevelWindow::Reflect(Reflector<BonusLevelWindow>& r) {
  r.Field("Window", &BonusLevelWindow::Window).Doc("root of the window");
  r.Field("ClaimAnimation", &BonusLevelWindow::ClaimAnimation).Doc("the coins of this window");
  r.Field("MoneyText", &BonusLevelWindow::MoneyText).Doc("label of the reward");
  r.Field("LevelText", &BonusLevelWindow::LevelText).Doc("label of the level title");
  r.Field("ContinueButtonControl", &BonusLevelWindow::ContinueButtonControl).Doc("takes the reward as it is");
  r.Field("Claim3XButtonControl", &BonusLevelWindow::Claim3XButtonControl).Doc("triples it for an advertisement");
}

void BonusLevelWindow::Start() {
  Bind(ContinueButtonControl.Get(), &BonusLevelWindow::ContinueButton);
  Bind(Claim3XButtonControl.Get(), &BonusLevelWindow::Claim3XButton);
}

void BonusLevelWindow::OnDestroy() {
  // Buttons are resolved through handles because they may be destroyed before the window.
  for (const Binding& b : _bindings) {
    if (Button* button = b.button.Get()) button->RemoveListener(b.id);
  }
  _bindings.clear();
  SingletonMono<BonusLevelWindow>::OnDestroy();
}

void BonusLevelWindow::Bind(Button* button, void (BonusLevelWindow::*handler)()) {
  if (!button) return;
  Handle<BonusLevelWindow> self(this);
  const SubscriptionId id = button->AddListener([self, handler] {
    if (BonusLevelWindow* w = self.Get()) (w->*handler)();
  });
  _bindings.push_back({Handle<Button>(button), id});
}

void BonusLevelWindow::Open(int levelNumber, int moneyReward) {
  SetWindowActive(true);
  // levelNumber counts from zero: 0 is shown as LEVEL 1.
  if (Text* t = LevelText.Get()) t->text = "LEVEL " + std::to_string(levelNumber + 1);
  if (UIController* ui = UIController::instance.Get()) ui->SetScreenMatchMode(CanvasScaler::ScreenMatchMode::Expand);
  _buttonBlockAnimationStarted = false;
  _moneyReward = moneyReward;
  // Must be read before GiveMoneyToPlayer below. With 500 in hand and a reward of 100, the coins
  // count from 500 to 600; read afterwards, the start would be 600 and the reward would appear
  // twice.
  _startMoney = CurrentMoney();
  if (Text* t = MoneyText.Get()) t->text = std::to_string(moneyReward);
  if (cg::ClaimAnimation* coins = ClaimAnimation.Get()) coins->ShowValue(_startMoney);
  DropSystem::GiveMoneyToPlayer(moneyReward);
}

void BonusLevelWindow::SetWindowActive(bool active) {
  if (Node* w = Window.Get()) w->SetActive(active);
}

void BonusLevelWindow::ContinueButton() {
  if (_buttonBlockAnimationStarted) return;
  Handle<BonusLevelWindow> self(this);
  PlayMoneyAnimation(_moneyReward, [self] {
    if (BonusLevelWindow* w = self.Get()) w->Close();
  });
}

void BonusLevelWindow::Claim3XButton() {
  if (_buttonBlockAnimationStarted) return;
  AdsManager* ads = AdsManager::Current.Get();
  if (!ads) {
    Log::Warning("BonusLevelWindow: no advertisement manager in the scene; the triple claim does nothing");
    return;
  }
  Handle<BonusLevelWindow> self(this);
  ads->TryShowRewardedVideo(
      [self] {
        BonusLevelWindow* w = self.Get();
        // Continued while the advertisement ran: the window has already been settled.
        if (!w || w->_buttonBlockAnimationStarted || !w->Window || !w->Window->ActiveInHierarchy()) return;
        // Open has already paid one share, so two more make the triple: a reward of 100 pays 200
        // here, while the coins fly the full 300 from the old balance. The sums use 64 bits
        // because 1,000,000,000 tripled does not fit an int; the clamp turns it into INT_MAX.
        const int64_t more = 2 * static_cast<int64_t>(w->_moneyReward);
        DropSystem::GiveMoneyToPlayer(static_cast<int>(std::clamp<int64_t>(more, INT_MIN, INT_MAX)));
        const int64_t all = 3 * static_cast<int64_t>(w->_moneyReward);
        w->PlayMoneyAnimation(static_cast<int>(std::clamp<int64_t>(all, INT_MIN, INT_MAX)), [self] {
          if (BonusLevelWindow* again = self.Get()) again->Close();
        });
      },
      "multiplier", "", "", "");
}

void BonusLevelWindow::PlayMoneyAnimation(int amount, std::function<void()> then) {
  _buttonBlockAnimationStarted = true;
  Handle<BonusLevelWindow> self(this);
  // The block is lifted before then runs. Without a coin animation, end is called at once, so the
  // window still closes.
  auto end = [self, then = std::move(then)] {
    if (BonusLevelWindow* w = self.Get()) w->_buttonBlockAnimationStarted = false;
    if (then) then();
  };
  if (cg::ClaimAnimation* coins = ClaimAnimation.Get()) {
    coins->PlayAnimation(_startMoney, amount, std::move(end));
  } else {
    end();
  }
}

void BonusLevelWindow::Close() {
  GameSceneLoader* loader = GameSceneLoader::I();
  // When another scene is about to load, the window and its screen match mode stay as they are;
  // otherwise the mode set by Open is put back and the window hidden. ReturnToMainMenu follows in
  // both cases.
  const bool switching = loader && loader->IsNextSceneLoad();
  UIController* ui = UIController::instance.Get();
  if (!switching) {
    if (ui) ui->SetScreenMatchMode(CanvasScaler::ScreenMatchMode::MatchWidthOrHeight);
    SetWindowActive(false);
  }
  if (ui) {
    ui->ReturnToMainMenu();
  } else {
    Log::Warning("BonusLevelWindow: no HUD in the scene; cannot return to the main menu");
  }
}

}  // namespace cg
