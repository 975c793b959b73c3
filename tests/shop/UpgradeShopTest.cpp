// The upgrade window through the real game: the rows' values, the two looks of the buy button
// against the player's money, purchases for money and for an advertisement, the tabs, and the skin
// tiles with equipping.
#include "flow/GameController.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/RawImage.h"
#include "platform/ui/Text.h"
#include "progression/DataManager.h"
#include "progression/PlaneUpgradeManager.h"
#include "progression/PlayerWeaponStockManager.h"
#include "progression/SaveManager.h"
#include "shop/ShopTestSupport.h"
#include "shop/SkinTableItem.h"
#include "shop/UpgradeBadge.h"
#include "shop/UpgradeShop.h"
#include "ui/UIController.h"

#include <gtest/gtest.h>

namespace cg {
namespace {

using test::GameRun;

// Plays the upgrade and skin window in a booted game, reading the labels, buttons and badges a
// player would see and checking them against the money, the bought levels and the saved data.
// Tests that need exact prices or gains overwrite the loaded upgrade assets after the boot and
// before the window opens, so that the rows shown come from the changed numbers. The skin tests
// change the content instead, and so must do it before the boot. The short helpers dereference the
// window and its rows directly and need a running game.
PlayerDataSave& Player() { return SaveManager::instance->GetPlayerDataSave(); }
UpgradeBadge& Row(UpgradeStat stat) { return *UpgradeShop::I()->UpgradeTab.GetBadge(stat); }
std::string Amount(UpgradeStat s) { return Row(s).CurrentAmountText->text; }
std::string Bonus(UpgradeStat s) { return Row(s).UpgradeBonusText->text; }
std::string Price(UpgradeStat s) { return Row(s).MoneyPriceText->text; }
// Demands that one button shows and the other does not. If both or neither were shown, AdLook and
// MoneyLook would both be false, so one is not simply the opposite of the other.
bool AdLook(UpgradeStat s) { return Row(s).AdButton->ActiveSelf() && !Row(s).MoneyButton->ActiveSelf(); }
bool MoneyLook(UpgradeStat s) { return !Row(s).AdButton->ActiveSelf() && Row(s).MoneyButton->ActiveSelf(); }
// Hands out the loaded asset itself and not a copy, so writing a cost or value through it changes
// what this run of the game uses.
PlaneUpgradeData& Line(GameRun& run, const char* asset) { return *run.content->GetAsset<PlaneUpgradeData>(asset); }

// Boots the game with `money` and opens the window with the menu's hangar button.
void OpenWith(GameRun& run, int money) {
  ASSERT_TRUE(run.Boot());
  ASSERT_TRUE(UpgradeShop::I());
  // Set before the tap, so that the rows are judged against this amount when the window opens.
  Player().currentMoney = money;
  ASSERT_TRUE(run.Tap("UpgradeButton")) << "the main menu's hangar button opens the window";
  ASSERT_TRUE(UpgradeShop::I()->IsOpen());
}

TEST(UpgradeShop, OpensOnTheUpgradeTabWithTheSkinButtonAndHidesTheMainMenu) {
  GameRun run;
  OpenWith(run, 0);
  UpgradeShop& shop = *UpgradeShop::I();
  EXPECT_TRUE(shop.UpgradeTab.TabWindow->ActiveInHierarchy());
  EXPECT_FALSE(shop.SkinTab.TabWindow->ActiveInHierarchy());
  // Only the button leading to the other tab is visible; the open tab's own button is hidden.
  EXPECT_TRUE(run.Visible("SkinTabButton"));
  EXPECT_FALSE(run.Visible("UpgradeTabButton"));
  EXPECT_FALSE(UIController::instance->mainMenu->ActiveSelf());

  ASSERT_TRUE(run.Tap("SkinTabButton"));
  EXPECT_FALSE(shop.UpgradeTab.TabWindow->ActiveInHierarchy());
  EXPECT_TRUE(shop.SkinTab.TabWindow->ActiveInHierarchy());
  EXPECT_TRUE(run.Visible("UpgradeTabButton"));
  EXPECT_FALSE(run.Visible("SkinTabButton"));

  ASSERT_TRUE(run.Tap("UpgradeCloseButton"));
  EXPECT_FALSE(shop.IsOpen());
  EXPECT_TRUE(UIController::instance->mainMenu->ActiveSelf());
  // Whatever tab was last open, the window opens on the upgrade tab.
  ASSERT_TRUE(run.Tap("UpgradeButton"));
  EXPECT_TRUE(shop.UpgradeTab.TabWindow->ActiveInHierarchy());
  EXPECT_FALSE(shop.SkinTab.TabWindow->ActiveInHierarchy());
  EXPECT_TRUE(run.Visible("SkinTabButton"));
}

TEST(UpgradeShop, FreshRowsShowTheBaseValuesAndTheFirstGain) {
  GameRun run;
  OpenWith(run, 0);
  // The amounts start from a base of 60 for health and 100 for damage and fire rate, and a bought
  // bonus is added on top.
  EXPECT_EQ(Amount(UpgradeStat::Health), "60");
  EXPECT_EQ(Amount(UpgradeStat::Damage), "100");
  EXPECT_EQ(Amount(UpgradeStat::FireRate), "100");
  // Nothing bought: the gain of the next level is its first value.
  const float first = Line(run, "HealthUpgrade").UpgradeStages[0].Upgrades[0].Value;
  EXPECT_EQ(Bonus(UpgradeStat::Health), UpgradeTab::FormatBonus(first));
}

TEST(UpgradeShop, ABonusOf12Point5WithANextLevelOf15Shows72And2Point5) {
  GameRun run;
  ASSERT_TRUE(run.Boot());
  PlaneUpgradeData& health = Line(run, "HealthUpgrade");
  // Stage values are totals, not steps. After the first level health is 60 + 12.5 = 72.5, shown
  // cut down to 72, and the next level adds only 15 - 12.5 = 2.5.
  health.UpgradeStages[0].Upgrades[0].Value = 12.5f;
  health.UpgradeStages[1].Upgrades[0].Value = 15.f;
  // Bought through the manager while the window is closed, so the row has to pick up the level on
  // opening.
  ASSERT_TRUE(PlaneUpgradeManager::I()->TryBuy(health.IdName, true));
  ASSERT_TRUE(run.Tap("UpgradeButton"));
  EXPECT_EQ(Amount(UpgradeStat::Health), "72");
  EXPECT_EQ(Bonus(UpgradeStat::Health), "2.5");
}

TEST(UpgradeShop, APriceAboveTheMoneyOffersTheAdvertisementAndAnEqualPriceThePurchase) {
  struct Case {
    int money;
    bool adLook;
  } cases[] = {{149, true}, {150, false}, {1000, false}, {0, true}};
  // Each case boots a game of its own, so its money and cost start afresh. The pair 149 and 150
  // pins the limit: having exactly the price is enough to pay.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.money);
    GameRun run;
    ASSERT_TRUE(run.Boot());
    Line(run, "DamageUpgrade").UpgradeStages[0].Cost = 150;
    Player().currentMoney = c.money;
    ASSERT_TRUE(run.Tap("UpgradeButton"));
    EXPECT_EQ(AdLook(UpgradeStat::Damage), c.adLook);
    EXPECT_EQ(MoneyLook(UpgradeStat::Damage), !c.adLook);
    if (!c.adLook) {
      EXPECT_EQ(Price(UpgradeStat::Damage), "150");
    }
  }
}

TEST(UpgradeShop, APriceOfZeroAlwaysOffersTheAdvertisement) {
  GameRun run;
  ASSERT_TRUE(run.Boot());
  // Zero does not mean free here. Even with 100000 in hand this row offers the advertisement,
  // while the damage row, whose cost is untouched, shows that the money itself would suffice.
  Line(run, "HealthUpgrade").UpgradeStages[0].Cost = 0;
  Player().currentMoney = 100000;
  ASSERT_TRUE(run.Tap("UpgradeButton"));
  EXPECT_TRUE(AdLook(UpgradeStat::Health));
  EXPECT_TRUE(MoneyLook(UpgradeStat::Damage));
}

TEST(UpgradeShop, BuyingDamageSpendsTheMoneyRefreshesEveryRowAndBouncesTheIcon) {
  GameRun run;
  ASSERT_TRUE(run.Boot());
  // Chosen so that one purchase splits the rows. Of 300, damage takes 150; the 150 left still
  // covers health at 100 but no longer fire rate at 200.
  Line(run, "HealthUpgrade").UpgradeStages[0].Cost = 100;
  Line(run, "DamageUpgrade").UpgradeStages[0].Cost = 150;
  Line(run, "FireRateUpgrade").UpgradeStages[0].Cost = 200;
  Player().currentMoney = 300;
  ASSERT_TRUE(run.Tap("UpgradeButton"));
  ASSERT_TRUE(MoneyLook(UpgradeStat::FireRate)) << "200 of 300 can be paid before the purchase";
  const PlaneUpgradeData& damage = Line(run, "DamageUpgrade");
  const float first = damage.UpgradeStages[0].Upgrades[0].Value;
  const float second = damage.UpgradeStages[1].Upgrades[0].Value;

  // The input is driven directly and the frames are counted by hand, so that the icon is caught in
  // mid-bounce by the scale check below.
  ASSERT_TRUE(run.input->TapControl("DamageBuyButton"));
  run.Frames(3);  // the tap, then a few frames of the bounce
  EXPECT_EQ(Player().currentMoney, 150);
  ASSERT_NE(PlaneUpgradeManager::I()->FindStatus(damage.IdName), nullptr);
  // Stages count from zero while the label counts bought levels: stage 0 reads "LV 1", and a line
  // without a purchase reads "LV 0".
  EXPECT_EQ(PlaneUpgradeManager::I()->FindStatus(damage.IdName)->BoughtStage, 0);
  // The cast drops the fraction, as the row does with its amount.
  EXPECT_EQ(Amount(UpgradeStat::Damage), std::to_string(static_cast<int>(100 + first)));
  // The next gain is the difference between two totals, not the second total itself.
  EXPECT_EQ(Bonus(UpgradeStat::Damage), UpgradeTab::FormatBonus(second - first));
  EXPECT_EQ(Row(UpgradeStat::Damage).LevelText->text, "LV 1");
  EXPECT_EQ(Row(UpgradeStat::Health).LevelText->text, "LV 0");
  EXPECT_TRUE(AdLook(UpgradeStat::FireRate)) << "the other rows were refreshed against the money left";
  EXPECT_TRUE(MoneyLook(UpgradeStat::Health));
  const Node& icon = Row(UpgradeStat::Damage).Icon->GetNode();
  EXPECT_LT(icon.LocalScale().x, 0.999f) << "the icon dips after the purchase";
  // Only the bought row bounces, although all rows are refreshed.
  EXPECT_FLOAT_EQ(Row(UpgradeStat::Health).Icon->GetNode().LocalScale().x, 1.f);
  // A full second lets the bounce finish before the scale is expected back at 1.
  run.Run(1.0);
  EXPECT_NEAR(icon.LocalScale().x, 1.f, 1e-4f) << "and settles back";
  EXPECT_NE(test::Flushed(run.rt, "_boughtStatus").find("damage"), std::string::npos) << "the purchase is saved";
}

TEST(UpgradeShop, TheAdvertisementLookBuysTheLevelForARewardedVideo) {
  GameRun run;
  OpenWith(run, 0);
  ASSERT_TRUE(AdLook(UpgradeStat::Health));
  ASSERT_TRUE(run.Tap("HealthBuyButton"));
  run.Run(4.0);  // the local provider plays its advertisement (a 3 s card) and pays out
  // A line has no status until its first level is bought, so a non-null result proves the
  // purchase. The money stays at 0 because the video paid for it.
  ASSERT_NE(PlaneUpgradeManager::I()->FindStatus("health"), nullptr) << "the reward bought the level";
  EXPECT_EQ(Player().currentMoney, 0);
  const float first = Line(run, "HealthUpgrade").UpgradeStages[0].Upgrades[0].Value;
  EXPECT_EQ(Amount(UpgradeStat::Health), std::to_string(static_cast<int>(60 + first)));
}

TEST(UpgradeShop, WithoutAnAdvertisementNothingIsBought) {
  // This mode has no advertisement to offer. The button still takes the tap, but the wait matches
  // the previous test so that a late reward would be noticed.
  GameRun run(test::GameRunSettings{.ads = LocalAdProvider::Mode::NoFill});
  OpenWith(run, 0);
  ASSERT_TRUE(run.Tap("HealthBuyButton"));
  run.Run(4.0);
  EXPECT_EQ(PlaneUpgradeManager::I()->FindStatus("health"), nullptr);
  EXPECT_EQ(Amount(UpgradeStat::Health), "60");
}

TEST(UpgradeShop, ABoughtFireRateLevelSpeedsTheGunUpAtTheNextLevelStart) {
  GameRun run;
  ASSERT_TRUE(run.Boot());
  Line(run, "FireRateUpgrade").UpgradeStages[0].Cost = 200;
  Player().currentMoney = 200;
  ASSERT_TRUE(run.Tap("UpgradeButton"));
  ASSERT_TRUE(run.Tap("FireRateBuyButton"));
  const float bonus = Line(run, "FireRateUpgrade").UpgradeStages[0].Upgrades[0].Value;
  EXPECT_EQ(Amount(UpgradeStat::FireRate), std::to_string(static_cast<int>(100 + bonus)));
  ASSERT_TRUE(run.Tap("UpgradeCloseButton"));
  // The button's name is read from the controller, so the test does not depend on what the scene
  // calls it.
  ASSERT_TRUE(run.Tap(UIController::instance->startLevelButton->GetNode().Name()));
  ASSERT_TRUE(GameController::instance->inGame);
  // The multiplier is checked only once the level has started. The bonus is a percentage: a bonus
  // of 10 would show as 110 in the row and give a multiplier of 1.1.
  EXPECT_FLOAT_EQ(Player().fireRateMultiplier, 1.f + bonus / 100.f);
}

TEST(UpgradeShop, BonusTextsRoundToOneDecimalWithHalvesToEven) {
  // 2.25 and 2.75 are exact in binary and so are true ties, going to the even digits 2.2 and 2.8.
  // A whole result loses its decimal, and -0.04 must come out as "0" without a minus sign.
  struct Case {
    float gain;
    const char* shown;
  } cases[] = {{2.5f, "2.5"}, {3.f, "3"}, {15.f - 12.5f, "2.5"}, {2.25f, "2.2"}, {2.75f, "2.8"},
               {0.f, "0"},    {-0.04f, "0"}, {1.05f, "1"} /* 1.0499999 in single precision */, {4.5f - 1.5f, "3"}, {16.2f, "16.2"}};
  for (const Case& c : cases) EXPECT_EQ(UpgradeTab::FormatBonus(c.gain), c.shown) << c.gain;
}

// ---- skins ----------------------------------------------------------------------------------------

struct ThreePlanes {
  // These are asset names; the planes' ids used for ownership, save data and tile names are lower
  // case, such as "hawk". SetPlanes also adds a scene model for a plane that lacks one, and the
  // save must follow it.
  ThreePlanes() {
    copy.SetPlanes({"Hawk", "Falcon", "Raven"});
    copy.Save();
  }
  test::ContentCopy copy;
};

// The pointers belong to the tab and last only until its tiles are rebuilt, so fetch them again
// after the tab has been reopened.
std::vector<SkinTableItem*> Tiles() { return UpgradeShop::I()->SkinTab.Tiles(); }
enum class Look { NotEquipped, Equipped, Locked };
// Maps the three badges to one look and requires that exactly one is active. Any other combination
// fails the running test at the EXPECT and still returns NotEquipped; an ASSERT could not be used
// in a function that returns a value.
Look LookOf(const SkinTableItem& t) {
  const bool eq = t.Equipped->ActiveSelf(), notEquipped = t.NotEquipped->ActiveSelf(), locked = t.NotAvailable->ActiveSelf();
  if (locked && !eq && !notEquipped) return Look::Locked;
  if (eq && !notEquipped && !locked) return Look::Equipped;
  EXPECT_TRUE(notEquipped && !eq && !locked) << t.GetNode().Name() << " shows one badge";
  return Look::NotEquipped;
}

TEST(SkinTab, ThreePlanesWithTheSecondEquippedAndTheThirdLockedThenFivePlaceholders) {
  ThreePlanes planes;
  GameRun run(test::OnContent(planes.copy));
  ASSERT_TRUE(run.Boot());
  PlayerWeaponStockManager::I()->Acquire("falcon", true);
  // Written straight into the player's data before the window opens, so the tiles must take the
  // equipped plane from there.
  Player().currentPlaneKey = "falcon";
  ASSERT_TRUE(run.Tap("UpgradeButton"));
  ASSERT_TRUE(run.Tap("SkinTabButton"));

  std::vector<SkinTableItem*> tiles = Tiles();
  // Three planes plus five placeholders. The placeholders look locked, have no render and share
  // the locked planes' background colour.
  ASSERT_EQ(tiles.size(), 8u);
  EXPECT_EQ(LookOf(*tiles[0]), Look::NotEquipped);
  EXPECT_EQ(LookOf(*tiles[1]), Look::Equipped);
  EXPECT_EQ(LookOf(*tiles[2]), Look::Locked);
  for (size_t i = 3; i < 8; ++i) {
    EXPECT_EQ(LookOf(*tiles[i]), Look::Locked) << i;
    EXPECT_FALSE(tiles[i]->PlaneRawImage->GetNode().ActiveSelf());
    EXPECT_EQ(tiles[i]->BackgroundImage->color, UpgradeShop::I()->SkinTab.NotAvailableItemColor);
  }
  EXPECT_TRUE(tiles[0]->PlaneRawImage->GetNode().ActiveSelf());
  EXPECT_NE(tiles[0]->PlaneRawImage->texture, nullptr) << "an owned plane shows its render";
  EXPECT_FALSE(tiles[2]->PlaneRawImage->GetNode().ActiveSelf());
  EXPECT_EQ(tiles[1]->BackgroundImage->sprite.Get(), UpgradeShop::I()->SkinTab.EquippedItemBackground.Get());
  EXPECT_EQ(tiles[0]->BackgroundImage->sprite.Get(), UpgradeShop::I()->SkinTab.NormalItemBackground.Get());
  EXPECT_EQ(tiles[2]->BackgroundImage->color, UpgradeShop::I()->SkinTab.NotAvailableItemColor);

  // The locked plane ignores the tap.
  ASSERT_TRUE(run.Tap("Skin_raven"));
  EXPECT_EQ(Player().currentPlaneKey, "falcon");
  EXPECT_EQ(LookOf(*tiles[2]), Look::Locked);

  // The first is equipped and saved; the second turns back to not equipped.
  ASSERT_TRUE(run.Tap("Skin_hawk"));
  EXPECT_EQ(Player().currentPlaneKey, "hawk");
  EXPECT_NE(test::Flushed(run.rt, "_playerDataSave").find("\"currentPlaneKey\":\"hawk\""), std::string::npos);
  // The pointers fetched before the tap are still used here, so equipping has to update the tiles
  // in place.
  EXPECT_EQ(LookOf(*tiles[0]), Look::Equipped);
  EXPECT_EQ(LookOf(*tiles[1]), Look::NotEquipped);
  EXPECT_EQ(UpgradeShop::I()->SkinTab._selectedTableItem.Get(), tiles[0]);
  // The plane behind the menu follows.
  EXPECT_EQ(GameController::instance->GetPlaneIndex(), 0);

  // Tapping the equipped tile changes nothing; the window reopens on the upgrade tab.
  ASSERT_TRUE(run.Tap("Skin_hawk"));
  EXPECT_EQ(Player().currentPlaneKey, "hawk");
  ASSERT_TRUE(run.Tap("UpgradeCloseButton"));
  ASSERT_TRUE(run.Tap("UpgradeButton"));
  EXPECT_TRUE(UpgradeShop::I()->UpgradeTab.TabWindow->ActiveInHierarchy());
}

TEST(SkinTab, ReopeningRebuildsTheTilesWithoutLeftovers) {
  ThreePlanes planes;
  GameRun run(test::OnContent(planes.copy));
  ASSERT_TRUE(run.Boot());
  ASSERT_TRUE(run.Tap("UpgradeButton"));
  // With the opening after the loop the skin tab is shown four times. Tiles left behind would add
  // up to as many as 32 children instead of 8.
  for (int i = 0; i < 3; ++i) {
    ASSERT_TRUE(run.Tap("SkinTabButton"));
    ASSERT_TRUE(run.Tap("UpgradeTabButton"));
  }
  ASSERT_TRUE(run.Tap("SkinTabButton"));
  EXPECT_EQ(Tiles().size(), 8u);
  EXPECT_EQ(UpgradeShop::I()->SkinTab.TableContent->ChildCount(), 8u) << "old tiles are gone by the next frame";
}

}  // namespace
}  // namespace cg
