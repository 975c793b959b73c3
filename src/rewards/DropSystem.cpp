/*
 * Runs the chain of rewards after a won level. UpdateWinScreenParameters credits the money, raises
 * the box progress and resets the chain; after that SpecialNextButton is the hub to which finished
 * steps return, and it picks the next one: coin animation, box, tried weapon or main menu.
 * GiveDropToPlayer and the weapon windows put the offered item and its window into _prizeData, and
 * the claim and refuse handlers act on whatever is stored there. _buttonBlockAnimationStarted
 * holds back the buttons that would start a step while coins fly or a box opens.
 */
#include "rewards/DropSystem.h"

#include "combat/GameWeaponSelection.h"
#include "combat/WeaponData.h"
#include "common/CollectionExtension.h"
#include "flow/GameController.h"
#include "platform/anim/ClipPlayer.h"
#include "platform/content/Instantiate.h"
#include "platform/core/Log.h"
#include "platform/core/MathUtil.h"
#include "platform/scene/Node.h"
#include "platform/scene/Runtime.h"
#include "platform/tween/TweenEngine.h"
#include "platform/ui/Button.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/RawImage.h"
#include "platform/ui/Text.h"
#include "progression/MoneyData.h"
#include "progression/PlayerDataSave.h"
#include "progression/PlayerPlaneData.h"
#include "progression/PlayerWeaponStockManager.h"
#include "progression/SaveManager.h"
#include "progression/StockData.h"
#include "rewards/ClaimAnimation.h"
#include "services/AdsManager.h"
#include "shop/ShopSystem.h"
#include "ui/RawImageCreator.h"
#include "ui/UIController.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <string>

namespace cg {

namespace {

void Show(Node* node, bool show) {
  if (node) node->SetActive(show);
}
// For a component reference the node that carries it is switched, so a whole button or label
// disappears and not just its behaviour. Empty references are ignored.
template <class T>
void Show(const Ref<T>& ref, bool show) {
  if constexpr (std::is_same_v<T, Node>) {
    Show(ref.Get(), show);
  } else if (T* c = ref.Get()) {
    c->GetNode().SetActive(show);
  }
}
// Looks at the whole hierarchy, so a window under a hidden parent counts as closed. The
// advertisement callbacks use this to tell whether their offer is still open.
bool Shown(Node* node) { return node && node->ActiveInHierarchy(); }

void SetText(const Ref<Text>& label, std::string text) {
  if (Text* t = label.Get()) t->text = std::move(text);
}

// A weapon without a picture shows none rather than a blank rectangle.
void SetWeaponPicture(const Ref<Image>& image, const WeaponData& weapon) {
  Image* i = image.Get();
  if (!i) return;
  i->sprite = weapon.visualSprite;
  i->GetNode().SetActive(static_cast<bool>(weapon.visualSprite));
}

void ShowWinScreen(bool show) {
  if (UIController* ui = UIController::instance.Get()) Show(ui->levelWinScreen.Get(), show);
}

// The weapon of one entry of the level's weapon list, whichever form the weapon bar hands out.
WeaponData* WeaponOf(const GameWeaponSelection::GameWeapon& entry) { return entry.weaponData; }
// Overload resolution picks the form that fits the list's element type, which leaves the other one
// without a caller; hence the attribute.
[[maybe_unused]] WeaponData* WeaponOf(WeaponData* weapon) { return weapon; }

// Rewards must be handed out inside onReward and not after this call: without an advertisement
// manager the callback is dropped and the offer window simply stays open.
void RequestRewarded(std::function<void()> onReward, const std::string& placement, const std::string& p1 = {},
                     const std::string& p2 = {}) {
  AdsManager* ads = AdsManager::Current.Get();
  if (!ads) {
    Log::Warning("DropSystem: no advertisement manager in the scene; the offer \"" + placement + "\" does nothing");
    return;
  }
  ads->TryShowRewardedVideo(std::move(onReward), placement, p1, p2, "");
}

}  // namespace

// The two fields work apart. LevelIndex decides whether a level opens a box, while
// GetNextChestPrize goes through the weapons in list order, so a box may hold the weapon of
// another entry.
void DropSystem::Prize::Reflect(Reflector<Prize>& r) {
  r.Field("Weapon", &Prize::Weapon).Doc("the weapon listed with the level");
  r.Field("LevelIndex", &Prize::LevelIndex).Range(0, INT_MAX).Doc("levelProgress value of the level that opens a box");
}

void DropSystem::MainDropWindow::Reflect(Reflector<MainDropWindow>& r) {
  r.Field("Window", &MainDropWindow::Window).Doc("root of the reward area");
  r.Field("ContinueWithoutAdsMode", &MainDropWindow::ContinueWithoutAdsMode).Doc("normal continue and +10% buttons");
  r.Field("LootboxSilhouetteImage", &MainDropWindow::LootboxSilhouetteImage);
  r.Field("PlaneSilhouetteImage", &MainDropWindow::PlaneSilhouetteImage);
  r.Field("Add10PercentButton", &MainDropWindow::Add10PercentButton);
  r.Field("ContinueNormalButton", &MainDropWindow::ContinueNormalButton);
  r.Field("ContinueReceivePlaneButton", &MainDropWindow::ContinueReceivePlaneButton).Doc("shown when the box is full");
  r.Field("PlaneOfferButton", &MainDropWindow::PlaneOfferButton).Doc("opens the plane-skin offer");
  r.Field("ProgressButtonText", &MainDropWindow::ProgressButtonText);
  r.Field("ProgressTitle", &MainDropWindow::ProgressTitle);
  r.Field("ProgressText", &MainDropWindow::ProgressText);
  r.Field("LevelCompleteTitle", &MainDropWindow::LevelCompleteTitle);
  r.Field("MoneyReceiveText", &MainDropWindow::MoneyReceiveText);
  r.Field("ProgressFillImage", &MainDropWindow::ProgressFillImage).Doc("filled image of the box bar");
}

void DropSystem::PlaneReceiveWindow::Reflect(Reflector<PlaneReceiveWindow>& r) {
  r.Field("Window", &PlaneReceiveWindow::Window);
  r.Field("LevelText", &PlaneReceiveWindow::LevelText);
  r.Field("PlaneRawImage", &PlaneReceiveWindow::PlaneRawImage).Doc("shows the preview's render texture");
  r.Field("ClaimButton", &PlaneReceiveWindow::ClaimButton);
  r.Field("RefuseButton", &PlaneReceiveWindow::RefuseButton);
}

void DropSystem::WeaponWindow::Reflect(Reflector<WeaponWindow>& r) {
  r.Field("Window", &WeaponWindow::Window);
  r.Field("WeaponNameText", &WeaponWindow::WeaponNameText);
  r.Field("WeaponImage", &WeaponWindow::WeaponImage);
  r.Field("ClaimButton", &WeaponWindow::ClaimButton);
  r.Field("RefuseButton", &WeaponWindow::RefuseButton);
}

void DropSystem::GetMoneyWindow::Reflect(Reflector<GetMoneyWindow>& r) {
  r.Field("Window", &GetMoneyWindow::Window);
  r.Field("MoneyCountText", &GetMoneyWindow::MoneyCountText);
  r.Field("Claim3XButton", &GetMoneyWindow::Claim3XButton);
  r.Field("SkipButton", &GetMoneyWindow::SkipButton);
}

void DropSystem::ChestWindow::Reflect(Reflector<ChestWindow>& r) {
  r.Field("Window", &ChestWindow::Window);
  r.Field("ChestAnimation", &ChestWindow::ChestAnimation).Doc("clip player with \"Take 001\" and \"Rest\"");
  r.Field("OpenChestButton", &ChestWindow::OpenChestButton);
}

void DropSystem::Reflect(Reflector<DropSystem>& r) {
  r.Field("prizes", &DropSystem::prizes).Doc("the level prizes, in order");
  r.Field("planeData", &DropSystem::planeData).Doc("plane of the plane-skin offer");
  r.Field("moneyData", &DropSystem::moneyData).Doc("box prize once every prize weapon is owned or acquirable");
  r.Field("claimAnimation", &DropSystem::claimAnimation).Doc("flying coins of the win screen");
  r.Field("rawCreatorPrefab", &DropSystem::rawCreatorPrefab).Doc("picture studio of the plane-skin offer");
  r.Field("mainDropWindow", &DropSystem::mainDropWindow);
  r.Field("planeReceiveWindow", &DropSystem::planeReceiveWindow);
  r.Field("testedWeaponGetWindow", &DropSystem::testedWeaponGetWindow);
  r.Field("getMoneyWindow", &DropSystem::getMoneyWindow);
  r.Field("getWeaponWindow", &DropSystem::getWeaponWindow);
  r.Field("chestWindow", &DropSystem::chestWindow);
  r.Field("getWeaponFreeWindow", &DropSystem::getWeaponFreeWindow);
  r.Field("chestOpenSeconds", &DropSystem::chestOpenSeconds).Range(0.f, 30.f).Doc("box opening, seconds of game time");
}

// ---- lifecycle ------------------------------------------------------------------------------------

void DropSystem::Awake() { instance = Handle<DropSystem>(this); }

// Both weapon windows with a refuse button share the same two handlers, because these read the
// item and the window from _prizeData. Buttons missing from the scene are skipped by Bind.
void DropSystem::Start() {
  Bind(mainDropWindow.Add10PercentButton.Get(), &DropSystem::Add10PercentProgress);
  Bind(mainDropWindow.ContinueNormalButton.Get(), &DropSystem::SpecialNextButton);
  Bind(mainDropWindow.ContinueReceivePlaneButton.Get(), &DropSystem::ContinueToPlaneReceivingMenu);
  Bind(mainDropWindow.PlaneOfferButton.Get(), &DropSystem::OpenPlaneWindow);
  Bind(chestWindow.OpenChestButton.Get(), &DropSystem::OpenChestButton);
  Bind(getMoneyWindow.Claim3XButton.Get(), &DropSystem::Claim3XButton);
  Bind(getMoneyWindow.SkipButton.Get(), &DropSystem::Skip3XButton);
  Bind(getWeaponWindow.ClaimButton.Get(), &DropSystem::ClaimWeapon);
  Bind(getWeaponWindow.RefuseButton.Get(), &DropSystem::ContinueWithoutWeapon);
  Bind(testedWeaponGetWindow.ClaimButton.Get(), &DropSystem::ClaimWeapon);
  Bind(testedWeaponGetWindow.RefuseButton.Get(), &DropSystem::ContinueWithoutWeapon);
  Bind(getWeaponFreeWindow.ClaimButton.Get(), &DropSystem::ClaimWeaponWithoutAd);
  Bind(planeReceiveWindow.ClaimButton.Get(), &DropSystem::ClaimNewPlaneSkin);
  Bind(planeReceiveWindow.RefuseButton.Get(), &DropSystem::ContinueWithoutPlaneSkin);
}

// The win screen is hidden from several steps of the chain; closing the reward area here spares
// each of them from doing it. Without a HUD the area is closed as well.
void DropSystem::LateUpdate() {
  Node* area = mainDropWindow.Window.Get();
  if (!area || !area->ActiveSelf()) return;
  const UIController* ui = UIController::instance.Get();
  const Node* win = ui ? ui->levelWinScreen.Get() : nullptr;
  if (!win || !win->ActiveInHierarchy()) area->SetActive(false);
}

void DropSystem::OnDestroy() {
  UnbindAll();
  ClosePlanePreview();
  if (instance.Get() == this) instance.Reset();
}

void DropSystem::Bind(Button* button, void (DropSystem::*handler)()) {
  if (!button) return;
  Handle<DropSystem> self(this);
  // The button may outlive this component, so the listener holds a handle and does nothing once
  // the component is gone.
  const SubscriptionId id = button->AddListener([self, handler] {
    if (DropSystem* d = self.Get()) (d->*handler)();
  });
  _bindings.push_back({Handle<Button>(button), id});
}

void DropSystem::UnbindAll() {
  for (const Binding& b : _bindings) {
    // Buttons can be destroyed before this component, in which case there is no listener left to
    // remove.
    if (Button* button = b.button.Get()) button->RemoveListener(b.id);
  }
  _bindings.clear();
}

// ---- money ---------------------------------------------------------------------------------------

void DropSystem::GiveMoneyToPlayer(int money) {
  // Changes the record only: saving and refreshing the money label are left to the callers,
  // whereas SpendMoney refreshes the label itself.
  PlayerDataSave& record = SaveManager::PlayerRecord();
  // A huge prize (or a corrupt record near the limit) must not wrap the purse into debt.
  const int64_t sum = static_cast<int64_t>(record.currentMoney) + money;
  // A purse of 2147483600 that receives 100 stops at 2147483647.
  record.currentMoney = static_cast<int>(std::clamp<int64_t>(sum, INT_MIN, INT_MAX));
}

bool DropSystem::CanSpendMoney(int price) { return SaveManager::PlayerRecord().currentMoney >= price; }

bool DropSystem::SpendMoney(int money) {
  // Subtracting a negative amount would add money, so it is refused before the balance is looked
  // at. A price of 0 passes, and so does one equal to the whole purse.
  if (money < 0) {
    Log::Warning("DropSystem: refused to spend a negative amount (" + std::to_string(money) + ")");
    return false;
  }
  PlayerDataSave& record = SaveManager::PlayerRecord();
  if (record.currentMoney < money) return false;
  record.currentMoney -= money;
  if (UIController* ui = UIController::instance.Get()) ui->UpdateMoneyText();
  return true;
}

// ---- the win screen ------------------------------------------------------------------------------

void DropSystem::UpdateWinScreenParameters(int levelNumber, float, float newPlaneProgress, int, int money) {
  _buttonBlockAnimationStarted = false;
  _lastMoney = money;
  toMenu = true;
  // Has to be read before GiveMoneyToPlayer. With 100 in the purse and a reward of 25 the record
  // already holds 125 while the counter still starts at 100 and the coins bring the rest.
  _startMoney = SaveManager::PlayerRecord().currentMoney;
  _moneyAnimationPlayed = false;
  _confirmationContinuesChain = false;
  ShowRewardArea();
  // Credited ahead of AddPlaneProgress, whose save point then stores the money and the progress
  // together. Leaving the win screen early therefore loses nothing; the coins are only a display.
  GiveMoneyToPlayer(money);
  AddPlaneProgress(newPlaneProgress);
  // Level numbers count from zero here, so 4 is shown as LEVEL 5.
  SetText(mainDropWindow.LevelCompleteTitle, "LEVEL " + std::to_string(levelNumber + 1));
  SetText(mainDropWindow.MoneyReceiveText, "+" + std::to_string(money));
  // Looked up once and kept, since SpecialNextButton clears the flag after it has given the box.
  _isChestLevel = IsChestLevel(SaveManager::PlayerRecord().levelProgress);
  Show(mainDropWindow.PlaneSilhouetteImage, false);
  Show(mainDropWindow.LootboxSilhouetteImage, true);
  SetText(mainDropWindow.ProgressTitle, "MYSTERY BOX");
  SetText(mainDropWindow.ProgressButtonText, "+10% BOX");
  if (ClaimAnimation* coins = claimAnimation.Get()) coins->ShowValue(_startMoney);
  UpdatePlaneOfferButton();
}

void DropSystem::ShowRewardArea() {
  Node* area = mainDropWindow.Window.Get();
  if (!area) return;
  area->SetActive(true);
  CanvasGroup* group = area->GetComponent<CanvasGroup>();
  const UIController* ui = UIController::instance.Get();
  // Without a canvas group or a HUD to supply the fade time, the area simply appears at once.
  if (!group || !ui) return;
  // Set by hand so the area is not seen at full strength before the tween makes its first step.
  group->alpha = 0.f;
  Handle<CanvasGroup> g(group);
  GetRuntime().Tweens().FromTo<float>(group, 0.f, 1.f, ui->winScreenFadeSeconds, [g](float a) {
    if (CanvasGroup* c = g.Get()) c->alpha = a;
  });
}

bool DropSystem::IsChestLevel(int levelProgress) const {
  return std::any_of(prizes.begin(), prizes.end(), [&](const Prize& p) { return p.LevelIndex == levelProgress; });
}

std::vector<int> DropSystem::PrizeLevels() const {
  std::vector<int> levels;
  for (const Prize& p : prizes) levels.push_back(p.LevelIndex);
  return levels;
}

// Progress is kept in percent. From 47.6 a gain of 10 shows 57% and stores 57.6; from 95 it shows
// 100%, swaps the continue buttons and stores 0, so the 5 points above the limit are not carried
// into the next box.
void DropSystem::AddPlaneProgress(float add) {
  PlayerDataSave& record = SaveManager::PlayerRecord();
  float p = record.newPlaneDropProgress;
  Image* fill = mainDropWindow.ProgressFillImage.Get();
  if (fill) {
    // Tweens on the bar's node are stopped first, then the bar is put back to the stored progress,
    // so the new fill starts from there.
    GetRuntime().Tweens().KillAll(&fill->GetNode());
    fill->fillAmount = std::clamp(p / 100.f, 0.f, 1.f);
  }
  p += add;
  if (fill) {
    Handle<Image> image(fill);
    GetRuntime()
        .Tweens()
        .To(
            fill, [image] { return image.Get() ? image->fillAmount : 0.f; },
            [image](float v) {
              if (Image* i = image.Get()) i->fillAmount = v;
            },
            std::clamp(p / 100.f, 0.f, 1.f), 0.8f)
        .SetDelay(0.3f);
  }
  // Rounded down, so 99.9 reads 99% and the label does not promise a full box while the normal
  // continue button is still showing.
  SetText(mainDropWindow.ProgressText, std::to_string(static_cast<int>(std::min(100.f, std::floor(p)))) + "%");
  const bool full = p >= 100.f;
  Show(mainDropWindow.ContinueReceivePlaneButton, full);
  Show(mainDropWindow.ContinueWithoutAdsMode, !full);
  // A full bar is emptied in the record at once, although the bar on screen still fills to the
  // end. The box itself is given later by ContinueToPlaneReceivingMenu.
  record.newPlaneDropProgress = full ? 0.f : p;
  SaveManager::SavePoint();
}

void DropSystem::Add10PercentProgress() {
  Handle<DropSystem> self(this);
  RequestRewarded(
      [self] {
        DropSystem* d = self.Get();
        if (!d) return;
        d->AddPlaneProgress(10.f);
        Show(d->mainDropWindow.Add10PercentButton, false);
      },
      "multiplier");
}

// Plays at most once per win screen. True means that onComplete carries the chain on, now or
// later, so the caller must stop; false means the coins have already flown and onComplete is
// discarded.
bool DropSystem::TryPlayMoneyAnimation(std::function<void()> onComplete) {
  if (_moneyAnimationPlayed) return false;
  _moneyAnimationPlayed = true;
  // Must be set before the animation starts: an inactive ClaimAnimation calls the end action
  // inside PlayAnimation, and setting the flag afterwards would leave the buttons blocked.
  _buttonBlockAnimationStarted = true;
  Handle<DropSystem> self(this);
  auto end = [self, onComplete = std::move(onComplete)] {
    DropSystem* d = self.Get();
    if (!d) return;
    // Cleared before onComplete runs, because SpecialNextButton returns at once while the flag is
    // set.
    d->_buttonBlockAnimationStarted = false;
    if (onComplete) onComplete();
  };
  if (ClaimAnimation* coins = claimAnimation.Get()) {
    coins->PlayAnimation(_startMoney, _lastMoney, std::move(end));
  } else {
    end();
  }
  return true;
}

void DropSystem::SpecialNextButton() {
  if (_buttonBlockAnimationStarted) return;
  Handle<DropSystem> self(this);
  // The first press only starts the coins. When they are done this method calls itself, the
  // animation is refused the second time, and the chain moves on to the steps below.
  if (TryPlayMoneyAnimation([self] {
        if (DropSystem* d = self.Get()) d->SpecialNextButton();
      })) {
    return;
  }
  if (_isChestLevel) {
    GiveDropToPlayer(GetNextChestPrize());
    // One box per chest level: when the prize has been settled and the chain comes back here, it
    // falls through to the tried weapon.
    _isChestLevel = false;
    return;
  }
  if (TryGiveTestedWeapon()) return;
  if (toMenu) {
    if (UIController* ui = UIController::instance.Get()) {
      ui->ReturnToMainMenu();
    } else {
      Log::Warning("DropSystem: no HUD in the scene; the reward chain cannot return to the main menu");
    }
    return;
  }
  GiveDropToPlayer(GetNextChestPrize());
}

void DropSystem::ContinueToPlaneReceivingMenu() {
  if (_buttonBlockAnimationStarted) return;
  Handle<DropSystem> self(this);
  // A full bar earns a box of its own and leaves _isChestLevel untouched, so on a chest level
  // SpecialNextButton gives a second box after this one.
  TryPlayMoneyAnimation([self] {
    if (DropSystem* d = self.Get()) d->GiveDropToPlayer(d->GetNextChestPrize());
  });
}

// ---- boxes ---------------------------------------------------------------------------------------

ScriptableIdNameObject* DropSystem::GetNextChestPrize() const {
  PlayerWeaponStockManager* stock = PlayerWeaponStockManager::I();
  if (stock) {
    // The first weapon that is neither owned nor acquirable wins. A refused weapon becomes
    // acquirable, so boxes do not offer it again: with the first prize owned and the second
    // refused, the third comes next.
    for (const Prize& p : prizes) {
      WeaponData* weapon = p.Weapon.Get();
      if (weapon && !stock->IsAcquirableOrAvailable(*weapon)) return weapon;
    }
  } else {
    Log::Warning("DropSystem: no ownership store in the scene; every box gives the money prize");
  }
  // Can be null when no money prize is set; GiveDropToPlayer then opens an empty box.
  return moneyData.Get();
}

void DropSystem::GiveChest() { GiveDropToPlayer(GetNextChestPrize()); }

// Prepares the prize but does not hand it over. The item becomes the player's only through a claim
// handler, which finds it in _prizeData. A null item fails both casts and takes the empty-box
// branch.
void DropSystem::GiveDropToPlayer(ScriptableIdNameObject* item) {
  Node* window = nullptr;
  if (auto* weapon = dynamic_cast<WeaponData*>(item)) {
    SetText(getWeaponWindow.WeaponNameText, weapon->DisplayName);
    SetWeaponPicture(getWeaponWindow.WeaponImage, *weapon);
    window = getWeaponWindow.Window.Get();
  } else if (auto* money = dynamic_cast<MoneyData*>(item)) {
    SetText(getMoneyWindow.MoneyCountText, std::to_string(money->Money));
    window = getMoneyWindow.Window.Get();
  } else {
    Log::Warning("DropSystem: the box holds no weapon and no money prize (check moneyData); it opens empty");
  }
  // Stored for an empty box too, so the window of an earlier prize cannot be opened again by
  // OpenChest.
  _prizeData = {Handle<Node>(window), item};
  ShowWinScreen(false);
  if (Node* chest = chestWindow.Window.Get()) {
    Show(chest, true);
    Show(chestWindow.OpenChestButton, true);
  } else {
    // Without a box to open the prize is shown at once.
    Show(window, true);
  }
}

void DropSystem::OpenChestButton() {
  if (_buttonBlockAnimationStarted) return;
  StartRoutine(OpenChest());
}

Routine DropSystem::OpenChest() {
  Show(chestWindow.OpenChestButton, false);
  // The wait below is long enough for other presses; SpecialNextButton, OpenChestButton and
  // OpenPlaneWindow turn them away while this is set.
  _buttonBlockAnimationStarted = true;
  if (ClipPlayer* clip = chestWindow.ChestAnimation.Get()) clip->Play("Take 001");
  co_await WaitSeconds(chestOpenSeconds);
  _buttonBlockAnimationStarted = false;
  ShowWinScreen(false);
  Node* prizeWindow = _prizeData.Window.Get();
  Show(prizeWindow, true);
  // The box stays up for two more frames behind the prize window, so there is no moment with
  // neither of them on screen.
  co_await NextFrame();
  co_await NextFrame();
  Show(chestWindow.Window, false);
  if (ClipPlayer* clip = chestWindow.ChestAnimation.Get()) clip->Play("Rest");
  // The box window is hidden by now; this readies the button for the next box.
  Show(chestWindow.OpenChestButton, true);
  // An empty box has no window to end the step, so the chain goes on from here.
  if (!prizeWindow) SpecialNextButton();
}

// ---- money prize ---------------------------------------------------------------------------------

void DropSystem::Claim3XButton() {
  auto* money = dynamic_cast<MoneyData*>(_prizeData.IdNameObject);
  if (!money) {
    Log::Warning("DropSystem: the triple claim needs a money prize; ignored");
    return;
  }
  Handle<DropSystem> self(this);
  // The window is taken now because _prizeData may describe another prize by the time the reward
  // arrives.
  Handle<Node> window = _prizeData.Window;
  RequestRewarded(
      [self, window, money] {
        DropSystem* d = self.Get();
        // The plain claim was taken while the advertisement ran: the prize is settled.
        if (!d || !Shown(window.Get())) return;
        // Closed before the money is given: a repeated reward callback would find the window
        // hidden and give nothing.
        Show(window.Get(), false);
        // Tripled in 64 bits and then capped: a prize of 1000000000 gives 2147483647 instead of
        // overflowing.
        GiveMoneyToPlayer(static_cast<int>(std::min<int64_t>(INT_MAX, 3 * static_cast<int64_t>(money->Money))));
        d->SpecialNextButton();
      },
      "multiplier");
}

void DropSystem::Skip3XButton() {
  // With no prize stored there is nothing to credit and no chain to continue, so the window only
  // closes and the money label is refreshed.
  if (!_prizeData.IdNameObject) {
    Show(_prizeData.Window.Get(), false);
    if (UIController* ui = UIController::instance.Get()) ui->UpdateMoneyText();
    return;
  }
  auto* money = dynamic_cast<MoneyData*>(_prizeData.IdNameObject);
  if (!money) {
    Log::Warning("DropSystem: the plain money claim needs a money prize; ignored");
    return;
  }
  Show(_prizeData.Window.Get(), false);
  GiveMoneyToPlayer(money->Money);
  SpecialNextButton();
}

// ---- weapon prize and tried weapon ---------------------------------------------------------------

void DropSystem::ClaimWeapon() {
  ScriptableIdNameObject* item = _prizeData.IdNameObject;
  if (!item) {
    Show(_prizeData.Window.Get(), false);
    return;
  }
  Handle<DropSystem> self(this);
  Handle<Node> window = _prizeData.Window;
  const std::string text = item->ToString() + "_";
  // The item is captured along with the window, since the same window can serve a later prize and
  // a late reward must not hand out a different weapon.
  RequestRewarded(
      [self, window, item] {
        DropSystem* d = self.Get();
        // Refused while the advertisement ran: that answer stands.
        if (!d || !Shown(window.Get()) || d->_prizeData.IdNameObject != item) return;
        d->Claim(item);
      },
      "gun_%$get", text, text);
}

void DropSystem::Claim(ScriptableIdNameObject* item) {
  // Closed first, because ShowGiveWeaponWindow replaces _prizeData and the reference to this
  // window would be lost.
  Show(_prizeData.Window.Get(), false);
  ClaimItem(item);
  auto* weapon = dynamic_cast<WeaponData*>(item);
  if (weapon && getWeaponFreeWindow.Window) {
    ShowGiveWeaponWindow(weapon);
    // Has to follow ShowGiveWeaponWindow, which clears the flag. The confirmation button then
    // resumes the chain in ClaimWeaponWithoutAd.
    _confirmationContinuesChain = true;
  } else {
    SpecialNextButton();
  }
}

void DropSystem::ClaimItem(ScriptableIdNameObject* item) {
  if (!item) return;
  if (auto* money = dynamic_cast<MoneyData*>(item)) {
    GiveMoneyToPlayer(money->Money);
    return;
  }
  if (PlayerWeaponStockManager* stock = PlayerWeaponStockManager::I()) {
    stock->Acquire(*item, true);
  } else {
    Log::Warning("DropSystem: no ownership store in the scene; '" + item->IdName + "' could not be given");
  }
  // The shop may show the weapon as not owned, so its cells are rebuilt after the ownership
  // change.
  if (ShopSystem* shop = ShopSystem::instance.Get()) shop->UpdateCells();
}

void DropSystem::ShowGiveWeaponWindow(WeaponData* weapon) {
  _confirmationContinuesChain = false;
  // The null item marks this as a mere confirmation: the weapon has been given already, and
  // ClaimWeaponWithoutAd must not give it again.
  _prizeData = {getWeaponFreeWindow.Window.GetHandle(), nullptr};
  if (weapon) {
    SetText(getWeaponFreeWindow.WeaponNameText, weapon->DisplayName);
    SetWeaponPicture(getWeaponFreeWindow.WeaponImage, *weapon);
  }
  Show(getWeaponFreeWindow.Window, true);
}

void DropSystem::ClaimWeaponWithoutAd() {
  if (!_prizeData.IdNameObject) {
    Show(_prizeData.Window.Get(), false);
    // Reading and clearing the flag in one step lets a confirmation resume the chain once. Opened
    // outside the chain, the window just closes.
    if (std::exchange(_confirmationContinuesChain, false)) SpecialNextButton();
    return;
  }
  ClaimItem(_prizeData.IdNameObject);
  SpecialNextButton();
}

void DropSystem::ContinueWithoutWeapon() {
  Show(_prizeData.Window.Get(), false);
  // A refused weapon is not lost: it becomes acquirable and counts as a new gift. Both changes are
  // saved before the chain goes on.
  if (ScriptableIdNameObject* item = _prizeData.IdNameObject) {
    SaveManager::PlayerRecord().newGiftsCount += 1;
    if (PlayerWeaponStockManager* stock = PlayerWeaponStockManager::I()) stock->AddToAcquirable(*item, false);
    SaveManager::SavePoint();
  }
  SpecialNextButton();
}

// Marks the weapon as available directly, with no window, no stock manager and no step of the
// reward chain.
void DropSystem::GetWeaponData(WeaponData* weapon) {
  if (!weapon) return;
  weapon->SetIsAvailable(true);
  SaveManager::SavePoint();
  if (ShopSystem* shop = ShopSystem::instance.Get()) shop->UpdateCells();
}

bool DropSystem::TryGiveTestedWeapon() {
  GameWeaponSelection* selection = GameWeaponSelection::I();
  PlayerWeaponStockManager* stock = PlayerWeaponStockManager::I();
  // Without a place to show the offer nothing is consumed: the weapon list stays as it is and the
  // chain moves on.
  if (!selection || !stock || !testedWeaponGetWindow.Window) return false;
  std::vector<WeaponData*> candidates;
  for (const auto& entry : selection->GetGameWeapons()) {
    WeaponData* weapon = WeaponOf(entry);
    // Only weapons the player used in the level and could own, but does not yet, qualify. If
    // several do, one is drawn at random and the others are not offered this time.
    if (weapon && stock->IsAcquirableAndNotAvailable(*weapon)) candidates.push_back(weapon);
  }
  if (candidates.empty()) return false;
  WeaponData* weapon = CollectionExtension::Random(candidates);
  // A refusal leaves the weapon acquirable, so without clearing the list SpecialNextButton would
  // bring up the same offer again and never reach the menu.
  selection->ClearWeaponList();
  SetText(testedWeaponGetWindow.WeaponNameText, weapon->DisplayName);
  SetWeaponPicture(testedWeaponGetWindow.WeaponImage, *weapon);
  _prizeData = {testedWeaponGetWindow.Window.GetHandle(), weapon};
  Show(testedWeaponGetWindow.Window, true);
  return true;
}

// Closing the windows also settles open offers: a reward that arrives later finds its window
// hidden and is ignored. _prizeData is left as it was.
void DropSystem::CloseDropWindows() {
  Show(chestWindow.Window, false);
  Show(getWeaponWindow.Window, false);
  Show(getMoneyWindow.Window, false);
  Show(testedWeaponGetWindow.Window, false);
  Show(getWeaponFreeWindow.Window, false);
  Show(planeReceiveWindow.Window, false);
  ClosePlanePreview();
  _confirmationContinuesChain = false;
}

// ---- plane-skin offer ----------------------------------------------------------------------------

void DropSystem::UpdatePlaneOfferButton() {
  PlayerWeaponStockManager* stock = PlayerWeaponStockManager::I();
  const PlayerPlaneData* plane = planeData.Get();
  // Ownership cannot be checked without the stock manager, so the offer stays hidden then, as it
  // does when no plane is set.
  Show(mainDropWindow.PlaneOfferButton, plane && stock && !stock->IsAvailable(*plane));
}

void DropSystem::OpenPlaneWindow() {
  if (_buttonBlockAnimationStarted) return;
  PlayerPlaneData* plane = planeData.Get();
  if (!plane || !planeReceiveWindow.Window) return;
  ShowWinScreen(false);
  Show(planeReceiveWindow.Window, true);
  SetText(planeReceiveWindow.LevelText, "");
  // Removes the preview of an earlier opening before its handles are overwritten below.
  ClosePlanePreview();
  Node* studioTemplate = rawCreatorPrefab.Get();
  Node* model = plane->PlaneObject.Get();
  // The picture is optional: the window is already open and both of its buttons work without it.
  if (!studioTemplate || !model) return;
  Node* studio = Instantiate(studioTemplate, nullptr);
  RawImageCreator* creator = studio ? studio->GetComponent<RawImageCreator>() : nullptr;
  if (!creator) {
    Log::Warning("DropSystem: rawCreatorPrefab holds no RawImageCreator; the offer shows no preview");
    if (studio) GetRuntime().Destroy(studio);
    return;
  }
  planeReceiveWindow.Studio = Handle<Node>(studio);
  planeReceiveWindow.PlaneRendererObject = Handle<Node>(creator->CreateRenderTextureAndElement(model, 1.95f));
  if (RawImage* picture = planeReceiveWindow.PlaneRawImage.Get()) picture->texture = creator->txtr;
  // The studio's turntable: the first node named "...Position" carries the model.
  Node* turntable = nullptr;
  std::vector<Node*> stack{studio};
  while (!stack.empty() && !turntable) {
    Node* n = stack.back();
    stack.pop_back();
    if (n->Name().find("Position") != std::string::npos) {
      turntable = n;
      break;
    }
    // Pushed in reverse so that the first child is taken off the stack first. The search thus
    // visits a parent before its children and siblings in scene order, which decides the match
    // when several names contain the word.
    for (auto it = n->Children().rbegin(); it != n->Children().rend(); ++it) stack.push_back(*it);
  }
  if (turntable) {
    if (Node* first = turntable->Child(0)) {
      first->SetRotation(EulerToQuat(glm::vec3(0.f, -146.f, 5.696f)));
      first->SetLocalPosition(glm::vec3(0.39f, -0.02f, -0.26f));
      first->SetLocalScale(glm::vec3(0.8f));
    }
    // 10800 degrees in 120 seconds are 30 turns at an even 90 degrees per second, one every 4
    // seconds.
    GetRuntime()
        .Tweens()
        .RotateLocal(turntable, glm::vec3(0.f, 10800.f, 0.f), 120.f, RotateMode::FastBeyond360)
        .SetEase(Ease::Linear);
  }
  studio->SetPosition(glm::vec3(-50.f, -50.f, -200.f));
}

void DropSystem::ClosePlanePreview() {
  // OnDestroy calls this as well, and at that point there may be no runtime left to destroy nodes
  // with.
  Runtime* rt = Runtime::Current();
  if (!rt) return;
  if (Node* model = planeReceiveWindow.PlaneRendererObject.Get()) rt->Destroy(model);
  // The studio goes with its model: one left behind per offer would pile up off screen.
  if (Node* studio = planeReceiveWindow.Studio.Get()) {
    rt->Tweens().KillAll(studio);
    rt->Destroy(studio);
  }
  // With both handles empty a repeated call does nothing, which lets callers close the preview
  // without checking whether one is open.
  planeReceiveWindow.PlaneRendererObject.Reset();
  planeReceiveWindow.Studio.Reset();
}

void DropSystem::ClaimNewPlaneSkin() {
  PlayerPlaneData* plane = planeData.Get();
  if (!plane) return;
  Handle<DropSystem> self(this);
  Handle<Node> window = planeReceiveWindow.Window.GetHandle();
  RequestRewarded(
      [self, window, plane] {
        DropSystem* d = self.Get();
        // A refusal given while the advertisement ran has closed the window, and it stands.
        if (!d || !Shown(window.Get())) return;
        d->ClosePlanePreview();
        Show(window.Get(), false);
        PlayerDataSave& record = SaveManager::PlayerRecord();
        record.planeTakeProposed = true;
        if (PlayerWeaponStockManager* stock = PlayerWeaponStockManager::I()) stock->Acquire(plane->IdName, true);
        // The new plane is not just owned but selected, and the save point comes after both
        // changes.
        record.currentPlaneKey = plane->IdName;
        SaveManager::SavePoint();
        if (GameController* gc = GameController::instance.Get()) gc->ActivateCurrentPlane();
        // The plane is owned now, so the button that opens this offer goes away.
        d->UpdatePlaneOfferButton();
        // The offer hid the win screen; the chain goes on from it.
        ShowWinScreen(true);
        d->SpecialNextButton();
      },
      "plane_%$get", plane->IdName + "_", "");
}

void DropSystem::ContinueWithoutPlaneSkin() {
  ClosePlanePreview();
  Show(planeReceiveWindow.Window, false);
  // Refusing and accepting both count as having had the offer.
  SaveManager::PlayerRecord().planeTakeProposed = true;
  SaveManager::SavePoint();
  // The win screen comes back before the chain resumes, because ClaimAnimation skips the coins
  // while its window is hidden.
  ShowWinScreen(true);
  SpecialNextButton();
}

}  // namespace cg
