#pragma once
// The upgrade tab of the upgrade window: three rows, Health, Damage and FireRate, each showing the
// stat's full value (its base plus the bought bonus), the gain of the next level and a buy button.
// The button pays with money when the player can pay the next level's price, and otherwise offers
// the level for a rewarded advertisement ("upgrade"); a price of 0 is always offered that way.
// Values and prices come from the upgrade store (PlaneUpgradeManager); the tab keeps no state.
#include "platform/anim/Keyframes.h"
#include "platform/content/Reflect.h"
#include "platform/content/Refs.h"
#include "platform/scene/Object.h"
#include "progression/PlaneUpgradeData.h"
#include "shop/UpgradeBadge.h"

#include <string>
#include <vector>

namespace cg {

class Node;
class UpgradeShop;

class UpgradeTab {
 public:
  // Scene settings.
  Ref<Node> TabWindow;  // the tab's content
  Ref<UpgradeBadge> HealthUpgradeBadge, DamageUpgradeBadge, FireRateUpgradeBadge;
  AssetRef<PlaneUpgradeData> HealthUpgradeData, DamageUpgradeData, FireRateUpgradeData;
  // Easing of the icon's bounce back after a purchase: the eased fraction over time 0..1.
  std::vector<CurveKey> BounceCurve;

  // The full value shown for a stat is its base plus the bonus of the bought stages.
  static constexpr float kHealthBase = 60.f;
  static constexpr float kDamageBase = 100.f;
  static constexpr float kFireRateBase = 100.f;
  // The icon's bounce after a purchase.
  static constexpr float kBounceScale = 0.89f;
  static constexpr float kBounceDownSeconds = 0.1f;
  static constexpr float kBounceBackSeconds = 0.35f;
  // The advertisement placement of a level offered for an advertisement.
  static constexpr const char* kAdPlacement = "upgrade";

  // Shows or hides the tab; showing refreshes the rows.
  void SetActive(bool active);
  // Refreshes the Health, Damage and FireRate rows, in this order.
  void UpdateTable();
  // Buys the next level of a stat's line (free: after a rewarded advertisement); on success every
  // row is refreshed and the row's icon bounces. False when the store refused.
  bool BuyUpgrade(UpgradeStat stat, bool free);

  // The row's line; null for a stat outside the three (logged) or a row without a line.
  const PlaneUpgradeData* GetUpgradeData(UpgradeStat stat) const;
  UpgradeBadge* GetBadge(UpgradeStat stat) const;
  // CalculateUpgrade of the row's line: the bonus bought, or with the next level too.
  float GetCurrentUpgradeValue(UpgradeStat stat, bool nextStage) const;
  // base(stat) + the bonus bought.
  float GetFullValue(UpgradeStat stat) const;
  // The next level's price; 0 without a next level.
  float GetUpgradeCost(UpgradeStat stat) const;
  // The next level's first value; 0 without one.
  float GetUpgradeValue(UpgradeStat stat) const;
  static float BaseValue(UpgradeStat stat);
  // The gain as the row shows it: rounded to one decimal (halves to even), "2.5", or "3" when whole.
  static std::string FormatBonus(float gain);

  // The window that owns this tab (its callbacks reach the tab through it); set by the window.
  Handle<UpgradeShop> owner;

  static void Reflect(Reflector<UpgradeTab>& r);

 private:
  void Setup(UpgradeBadge& badge, UpgradeStat stat);
  void Bounce(UpgradeBadge& badge) const;
};

}  // namespace cg
