#pragma once
// One row of the upgrade tab: the current value of a stat, the gain of the next level and the buy
// button, which pays with money or, when the player cannot pay, offers the level for a rewarded
// advertisement. The tab (UpgradeTab) fills the row; the row only holds its parts.
#include "platform/content/Reflect.h"
#include "platform/content/Refs.h"
#include "platform/scene/Component.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

namespace cg {


class UpgradeBadge final : public Component {
 public:
  using Component::Component;

  Ref<Node> MainImage;          // the row's background (not read)
  Ref<Text> CurrentAmountText;  // the current full value
  Ref<Text> UpgradeBonusText;   // the gain of the next level
  Ref<Text> MoneyPriceText;     // the price
  Ref<Node> ButtonPanel;        // not read
  Ref<Node> MoneyButton;        // the pay-with-money look of the button
  Ref<Node> AdButton;           // the watch-an-advertisement look of the button
  Ref<Node> BottomPane;         // not read
  Ref<Button> BuyButton;        // the row's buy button
  Ref<Image> Icon;              // the row's icon, bounced after a purchase
  Ref<Text> LevelText;          // "LV" and the number of levels bought (optional)

  static void Reflect(Reflector<UpgradeBadge>& r) {
    r.Field("MainImage", &UpgradeBadge::MainImage);
    r.Field("CurrentAmountText", &UpgradeBadge::CurrentAmountText).Required();
    r.Field("UpgradeBonusText", &UpgradeBadge::UpgradeBonusText).Required();
    r.Field("MoneyPriceText", &UpgradeBadge::MoneyPriceText).Required();
    r.Field("ButtonPanel", &UpgradeBadge::ButtonPanel);
    r.Field("MoneyButton", &UpgradeBadge::MoneyButton).Required();
    r.Field("AdButton", &UpgradeBadge::AdButton).Required();
    r.Field("BottomPane", &UpgradeBadge::BottomPane);
    r.Field("BuyButton", &UpgradeBadge::BuyButton).Required();
    r.Field("Icon", &UpgradeBadge::Icon);
    r.Field("LevelText", &UpgradeBadge::LevelText).Doc("shows the number of levels bought");
  }
};

}  // namespace cg
