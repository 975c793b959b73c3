#include "ui/UIController.h"

#include "flow/GameController.h"
#include "flow/PlayerSupportController.h"
#include "level/LevelData.h"
#include "platform/ui/Button.h"
#include "platform/ui/CanvasScaler.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiContent.h"
#include "progression/PlayerDataSave.h"
#include "progression/StockData.h"
#include "rewards/BonusLevelWindow.h"

#include <algorithm>
#include <string>

namespace cg {

namespace {

void SetActive(const Ref<Node>& node, bool active) {
  if (Node* n = node.Get()) n->SetActive(active);
}

void SetText(const Ref<Text>& label, std::string text) {
  if (Text* t = label.Get()) t->text = std::move(text);
}

}  // namespace

void UIController::Reflect(Reflector<UIController>& r) {
  r.Field("canvasScaler", &UIController::canvasScaler).Doc("scaler of the HUD canvas");
  r.Field("mainMenu", &UIController::mainMenu);
  r.Field("gameplayMenu", &UIController::gameplayMenu);
  r.Field("activeElementsMenu", &UIController::activeElementsMenu);
  r.Field("levelCountElement", &UIController::levelCountElement);
  r.Field("levelText", &UIController::levelText);
  r.Field("levelNum", &UIController::levelNum);
  r.Field("lvlStart", &UIController::lvlStart);
  r.Field("lvlEnd", &UIController::lvlEnd);
  r.Field("moneyInfoBadge", &UIController::moneyInfoBadge);
  r.Field("moneyInfoText", &UIController::moneyInfoText);
  r.Field("startLevelButton", &UIController::startLevelButton);
  r.Field("watchAdAndReviveButtonGroup", &UIController::watchAdAndReviveButtonGroup);
  r.Field("loseScreenGoTomainMenuText", &UIController::loseScreenGoTomainMenuText);
  r.Field("pauseWindow", &UIController::pauseWindow);
  r.Field("playerHealthFill", &UIController::playerHealthFill);
  r.Field("gameLevelText", &UIController::gameLevelText);
  r.Field("levelFailScreen", &UIController::levelFailScreen);
  r.Field("levelFailText", &UIController::levelFailText);
  r.Field("levelWinScreen", &UIController::levelWinScreen);
}

void UIController::Awake() { instance = this; }

void UIController::OnDestroy() {
  if (GameController* gc = GameController::instance.Get()) gc->GameStatusChanged.Unsubscribe(_statusSubscription);
  if (Button* b = startLevelButton.Get()) b->RemoveListener(_startButtonListener);
  if (instance.Get() == this) instance.Reset();
}

void UIController::Start() {
  if (Button* b = startLevelButton.Get()) {
    Handle<UIController> self(this);
    _startButtonListener = b->AddListener([self] {
      if (UIController* ui = self.Get()) ui->StartLevelButton();
    });
  }
  StartRoutine(SubscribeWhenControllerExists());
}

Routine UIController::SubscribeWhenControllerExists() {
  while (!GameController::instance) co_await NextFrame();
  Handle<UIController> self(this);
  _statusSubscription = GameController::instance->GameStatusChanged.Subscribe([self](bool playing, bool revival) {
    if (UIController* ui = self.Get()) ui->OnGameStateChange(playing, revival);
  });
}

void UIController::OnGameStateChange(bool isPlaying, bool) {
  if (CanvasScaler* s = canvasScaler.Get()) {
    s->screenMatchMode =
        isPlaying ? CanvasScaler::ScreenMatchMode::Expand : CanvasScaler::ScreenMatchMode::MatchWidthOrHeight;
  }
  if (isPlaying) SetActive(moneyInfoBadge, false);
}

void UIController::ShowMainMenu() {
  SetActive(levelCountElement, true);
  SetActive(mainMenu, true);
  SetActive(gameplayMenu, false);
}

void UIController::HideMainMenu() {
  SetActive(levelCountElement, true);
  SetActive(mainMenu, false);
}

void UIController::ShowGameplayMenu() { SetActive(gameplayMenu, true); }

void UIController::UpgradeMenuInfo() {
  // The panel shows the player's place in a run of 20 levels, in two rows of 10.
  const int progress = StockData::I().Get<PlayerDataSave>(kPlayerDataSaveKey).levelProgress;
  const int p = ((progress % 20) + 20) % 20;
  const int a = p / 10 * 10;
  SetText(lvlStart, std::to_string(std::max(a, 1)));
  SetText(lvlEnd, std::to_string(a + 10));
  SetText(levelNum, "Lvl " + std::to_string(p + 1));
  SetText(levelText, std::to_string(p + 1));
  UpdateMoneyText();
}

void UIController::UpdateMoneyText() {
  SetText(moneyInfoText, std::to_string(StockData::I().Get<PlayerDataSave>(kPlayerDataSaveKey).currentMoney));
}

void UIController::CreateSkulls(int scullsCount) { sks.assign(static_cast<size_t>(std::max(scullsCount, 0)), false); }

void UIController::ShowSkull(int skullNumber) {
  if (skullNumber >= 0 && static_cast<size_t>(skullNumber) < sks.size()) sks[static_cast<size_t>(skullNumber)] = true;
}

void UIController::ClearSkulls() { sks.clear(); }

void UIController::SetLevelText(int n) { SetText(gameLevelText, "LVL" + std::to_string(n + 1)); }

void UIController::ControlHealthBar(float maxHealth, float currentHealth) {
  if (Image* fill = playerHealthFill.Get()) fill->fillAmount = maxHealth > 0.f ? currentHealth / maxHealth : 0.f;
}

void UIController::ShowLoseScreen(bool show, int level) {
  SetActive(gameplayMenu, !show);
  SetActive(activeElementsMenu, !show);
  SetActive(levelFailScreen, show);
  SetText(levelFailText, "Level " + std::to_string(level + 1));
  if (!show) return;
  const GameController* gc = GameController::instance.Get();
  const bool canRevive = gc && gc->CanRevive();
  SetActive(watchAdAndReviveButtonGroup, canRevive);
  SetText(loseScreenGoTomainMenuText, canRevive ? "NO, THANKS" : "MAIN MENU");
}

void UIController::ShowWinScreen(bool show, LevelData* levelData) {
  SetActive(levelCountElement, !show);
  SetActive(gameplayMenu, !show);
  BonusLevelWindow* bonus = BonusLevelWindow::I();
  if (!levelData) {
    SetActive(levelWinScreen, show);
    if (bonus) bonus->SetWindowActive(show);
  } else if (levelData->IsBonusLevel) {
    if (bonus) bonus->SetWindowActive(show);
  } else {
    SetActive(levelWinScreen, show);
  }
  SetActive(moneyInfoBadge, true);
}

void UIController::ReturnToMainMenu() {
  UpdateMoneyText();
  GameController* gc = GameController::instance.Get();
  if (gc && !gc->FullReset()) return;
  if (PlayerSupportController* director = PlayerSupportController::instance.Get()) {
    director->SetWinCameraPosition();
    director->PlayAnimation("Player_Reset");
  }
  ShowMainMenu();
  SetActive(moneyInfoBadge, true);
  if (Button* b = startLevelButton.Get()) b->SetEnabled(true);
}

void UIController::CloseAllUnimportantScreens() {
  PauseGame(false);
  ShowWinScreen(false, nullptr);
  ShowLoseScreen(false, 0);
}

void UIController::PauseGame(bool open) {
  GameController* gc = GameController::instance.Get();
  if (open && gc && gc->health <= 0.f) return;
  SetActive(pauseWindow, open);
  if (gc) gc->PauseGame(open);
}

void UIController::StartLevelButton() {
  HideMainMenu();
  if (GameController* gc = GameController::instance.Get()) gc->StartLevel();
  if (Button* b = startLevelButton.Get()) b->SetEnabled(false);
  if (PlayerSupportController* director = PlayerSupportController::instance.Get()) director->SetNormalCameraPosition();
}

void UIController::LeaveGameToMainMenu() {
  if (PlayerSupportController* director = PlayerSupportController::instance.Get()) director->SetWinCameraPosition();
  if (GameController* gc = GameController::instance.Get()) gc->End(false);
  CloseAllUnimportantScreens();
}

}  // namespace cg
