/*
 * Turns each stat's upgrade line and the player's money into row texts and a buy button, and
 * carries a tap through to the purchase. Showing the tab runs Setup on the three rows, which reads
 * the store, picks the money or advertisement look and rewires the button. A tap ends in
 * BuyUpgrade, which asks the store to buy and, on success, refreshes the rows, so the next tap
 * works with new prices.
 */
#include "shop/UpgradeTab.h"

#include "platform/core/Log.h"
#include "platform/scene/Node.h"
#include "platform/scene/Runtime.h"
#include "platform/tween/TweenEngine.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiLayout.h"
#include "progression/PlaneUpgradeManager.h"
#include "progression/PlayerDataSave.h"
#include "progression/SaveManager.h"
#include "progression/StockData.h"
#include "services/AdsManager.h"
#include "shop/UpgradeBadge.h"
#include "shop/UpgradeShop.h"
#include "ui/UIController.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

namespace cg {

namespace {

// Without a SaveManager the stored record is read directly, so rows can still be priced.
int PlayerMoney() {
  if (SaveManager* save = SaveManager::instance.Get()) return save->GetPlayerDataSave().currentMoney;
  return StockData::I().Get<PlayerDataSave>(kPlayerDataSaveKey).currentMoney;
}

}  // namespace

void UpgradeTab::Reflect(Reflector<UpgradeTab>& r) {
  r.Field("TabWindow", &UpgradeTab::TabWindow).Doc("the tab's content");
  r.Field("HealthUpgradeBadge", &UpgradeTab::HealthUpgradeBadge).Required();
  r.Field("DamageUpgradeBadge", &UpgradeTab::DamageUpgradeBadge).Required();
  r.Field("FireRateUpgradeBadge", &UpgradeTab::FireRateUpgradeBadge).Required();
  r.Field("HealthUpgradeData", &UpgradeTab::HealthUpgradeData).Required().Doc("the Health row's upgrade line");
  r.Field("DamageUpgradeData", &UpgradeTab::DamageUpgradeData).Required().Doc("the Damage row's upgrade line");
  r.Field("FireRateUpgradeData", &UpgradeTab::FireRateUpgradeData).Required().Doc("the FireRate row's upgrade line");
  r.Field("BounceCurve", &UpgradeTab::BounceCurve).Doc("eased fraction over time 0..1 of the icon's bounce back");
}

float UpgradeTab::BaseValue(UpgradeStat stat) {
  switch (stat) {
    case UpgradeStat::Health: return kHealthBase;
    case UpgradeStat::Damage: return kDamageBase;
    case UpgradeStat::FireRate: return kFireRateBase;
  }
  return 0.f;
}

const PlaneUpgradeData* UpgradeTab::GetUpgradeData(UpgradeStat stat) const {
  switch (stat) {
    case UpgradeStat::Health: return HealthUpgradeData.Get();
    case UpgradeStat::Damage: return DamageUpgradeData.Get();
    case UpgradeStat::FireRate: return FireRateUpgradeData.Get();
  }
  Log::Errorf("UpgradeTab: no row for the stat {}; the tab has Health, Damage and FireRate", static_cast<int>(stat));
  return nullptr;
}

UpgradeBadge* UpgradeTab::GetBadge(UpgradeStat stat) const {
  switch (stat) {
    case UpgradeStat::Health: return HealthUpgradeBadge.Get();
    case UpgradeStat::Damage: return DamageUpgradeBadge.Get();
    case UpgradeStat::FireRate: return FireRateUpgradeBadge.Get();
  }
  return nullptr;
}

// A missing line or store gives 0, so the row then shows the bare base, such as 60 for Health.
float UpgradeTab::GetCurrentUpgradeValue(UpgradeStat stat, bool nextStage) const {
  const PlaneUpgradeData* line = GetUpgradeData(stat);
  const PlaneUpgradeManager* store = PlaneUpgradeManager::I();
  if (!line || !store) return 0.f;
  return store->CalculateUpgrade(stat, nextStage, line->IdName);
}

float UpgradeTab::GetFullValue(UpgradeStat stat) const { return BaseValue(stat) + GetCurrentUpgradeValue(stat, false); }

// Setup treats 0 as "not for money", so a line without a next stage gets the advertisement look as
// well.
float UpgradeTab::GetUpgradeCost(UpgradeStat stat) const {
  const PlaneUpgradeData* line = GetUpgradeData(stat);
  const PlaneUpgradeManager* store = PlaneUpgradeManager::I();
  if (!line || !store) return 0.f;
  const auto stage = store->GetNextStageOrNull(line->IdName);
  return stage ? static_cast<float>(stage->Cost) : 0.f;
}

float UpgradeTab::GetUpgradeValue(UpgradeStat stat) const {
  const PlaneUpgradeData* line = GetUpgradeData(stat);
  const PlaneUpgradeManager* store = PlaneUpgradeManager::I();
  if (!line || !store) return 0.f;
  const auto stage = store->GetNextStageOrNull(line->IdName);
  // Only the first entry of the stage counts; a stage with an empty list gives 0.
  return stage && !stage->Upgrades.empty() ? stage->Upgrades[0].Value : 0.f;
}

std::string UpgradeTab::FormatBonus(float gain) {
  // nearbyint rounds halves to the even neighbour in the default rounding mode.
  const double tenths = std::nearbyint(static_cast<double>(gain) * 10.0);
  // A gain of -0.04 rounds to minus zero, which compares equal to 0.0 and is caught here.
  if (tenths == 0.0) return "0";  // no "-0"
  // Large enough for the biggest float, which takes 39 digits before the point, plus sign, decimal
  // and terminator.
  char buffer[48];
  if (std::fmod(tenths, 10.0) == 0.0) {
    std::snprintf(buffer, sizeof buffer, "%.0f", tenths / 10.0);
  } else {
    std::snprintf(buffer, sizeof buffer, "%.1f", tenths / 10.0);
  }
  return buffer;
}

void UpgradeTab::SetActive(bool active) {
  if (Node* n = TabWindow.Get()) n->SetActive(active);
  if (active) UpdateTable();
}

void UpgradeTab::UpdateTable() {
  for (UpgradeStat stat : {UpgradeStat::Health, UpgradeStat::Damage, UpgradeStat::FireRate}) {
    if (UpgradeBadge* badge = GetBadge(stat)) Setup(*badge, stat);
  }
}

// Safe to repeat at will: every text, look and listener is set afresh from the store. The parts
// are checked one by one, so a missing label doesn't stop the rest of the row.
void UpgradeTab::Setup(UpgradeBadge& badge, UpgradeStat stat) {
  const PlaneUpgradeData* line = GetUpgradeData(stat);
  if (!line) return;
  const float current = GetCurrentUpgradeValue(stat, false);
  const float next = GetCurrentUpgradeValue(stat, true);
  if (Text* t = badge.CurrentAmountText.Get()) {
    // Rounded down, so the row never claims more than the stat has: 60 + 12.7 shows "72".
    t->text = std::to_string(static_cast<long long>(std::floor(BaseValue(stat) + current)));
  }
  if (Text* t = badge.UpgradeBonusText.Get()) t->text = FormatBonus(next - current);
  if (Text* t = badge.LevelText.Get()) {
    const PlaneUpgradeManager* store = PlaneUpgradeManager::I();
    const BoughtStatus* bought = store ? store->FindStatus(line->IdName) : nullptr;
    // BoughtStage counts from zero: a status with stage 0 reads "LV 1", and a line with no status
    // reads "LV 0".
    t->text = "LV " + std::to_string(bought ? bought->BoughtStage + 1 : 0);
  }
  const long long price = std::llround(GetUpgradeCost(stat));
  // Having exactly the price is enough: 300 in hand buys at 300, while 299 turns the button into
  // the advertisement offer.
  const bool isAdButton = price == 0 || price > PlayerMoney();
  if (Node* n = badge.AdButton.Get()) n->SetActive(isAdButton);
  if (Node* n = badge.MoneyButton.Get()) n->SetActive(!isAdButton);
  if (!isAdButton) {
    if (Text* t = badge.MoneyPriceText.Get()) t->text = std::to_string(price);
  }
  Button* buy = badge.BuyButton.Get();
  // Without this each refresh would add one more listener, and a single tap would buy several
  // levels.
  if (buy) buy->RemoveAllListeners();
  // The texts were just changed: lay their rows out now, so they fit in this very frame.
  if (Text* t = badge.CurrentAmountText.Get()) {
    if (Node* parent = t->GetNode().Parent()) UiLayout::RebuildImmediate(*parent);
  }
  if (Text* t = badge.UpgradeBonusText.Get()) UiLayout::RebuildImmediate(t->GetNode());
  if (!buy) return;
  // The callbacks outlive this call, so they capture the window's handle and the stat by value,
  // not the tab or the badge reference.
  const Handle<UpgradeShop> shop = owner;
  if (isAdButton) {
    buy->AddListener([shop, stat] {
      AdsManager* ads = AdsManager::Current.Get();
      if (!ads) {
        Log::Warning("UpgradeTab: no AdsManager in the scene, so the upgrade cannot be offered for an advertisement");
        return;
      }
      // The reward may arrive after the window was closed: it still buys the level.
      ads->TryShowRewardedVideo(
          [shop, stat] {
            if (UpgradeShop* s = shop.Get()) s->UpgradeTab.BuyUpgrade(stat, true);
          },
          kAdPlacement, "", "", "");
    });
  } else {
    // The payment kind is fixed at refresh time; whether the purchase goes through is decided by
    // the store at the tap.
    buy->AddListener([shop, stat] {
      if (UpgradeShop* s = shop.Get()) s->UpgradeTab.BuyUpgrade(stat, false);
    });
  }
}

// Nothing on screen changes unless the store accepts. All rows are refreshed, not just the bought
// one, because the money spent can flip the others: with 500 in hand, a purchase at 300 leaves
// 200, and a row priced 250 changes to the advertisement look.
bool UpgradeTab::BuyUpgrade(UpgradeStat stat, bool free) {
  const PlaneUpgradeData* line = GetUpgradeData(stat);
  PlaneUpgradeManager* store = PlaneUpgradeManager::I();
  if (!line || !store) return false;
  if (!store->TryBuy(line->IdName, free)) return false;
  UpdateTable();
  // The store took the money from the record; the menu's money badge shows what is left.
  if (UIController* ui = UIController::instance.Get()) ui->UpdateMoneyText();
  if (UpgradeBadge* badge = GetBadge(stat)) Bounce(*badge);
  return true;
}

void UpgradeTab::Bounce(UpgradeBadge& badge) const {
  Image* icon = badge.Icon.Get();
  if (!icon) return;
  Node* node = &icon->GetNode();
  TweenEngine& tweens = node->GetRuntime().Tweens();
  // Ends a bounce still running from a quick earlier purchase, so two sets of tweens don't fight
  // over the scale.
  tweens.KillAll(node);
  tweens.Scale(node, kBounceScale, kBounceDownSeconds).SetEase(Ease::InSine);
  // Both tweens are created at once; the delay makes this one wait for the shrink, so the icon is
  // back at full size after 0.1 + 0.35 = 0.45 seconds.
  Tween back = tweens.Scale(node, 1.f, kBounceBackSeconds).SetDelay(kBounceDownSeconds);
  // A curve needs at least two keys; with fewer, the built-in overshoot easing is used.
  if (BounceCurve.size() >= 2) {
    std::vector<CurveKey> keys = BounceCurve;
    // Sorts a copy, as the keys may be authored out of order; keys with equal times keep their
    // authored order.
    std::stable_sort(keys.begin(), keys.end(), [](const CurveKey& a, const CurveKey& b) { return a.time < b.time; });
    std::vector<float> times, values;
    for (const CurveKey& k : keys) {
      times.push_back(k.time);
      values.push_back(k.value);
    }
    back.SetEase(MakeCurve(times, values, KeyInterpolation::Smooth));
  } else {
    back.SetEase(Ease::OutBack);
  }
}

}  // namespace cg
