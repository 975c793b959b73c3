// The post-level drops on the real game content: the box bar, the money animation, boxes with
// their prizes, the tried-weapon offer, the plane-skin offer, and the chain back to the menu.
#include "RewardsTestSupport.h"

#include "combat/GameWeaponSelection.h"
#include "platform/ui/Image.h"
#include "progression/MoneyData.h"
#include "progression/StockData.h"
#include "rewards/ClaimAnimation.h"

#include <gtest/gtest.h>

namespace cg {
namespace {

using test::Record;
using test::Shown;
using test::TextOf;

// Plays the screens that follow a won level and checks both what they show and what reaches the
// player's record. ShowWin takes the level index, the percent to add to the box bar and the money
// earned, and applies them at once, so a test must prepare the record and the weapon stock before
// calling it. From there a continue button flies the coins, and the chain goes on to a box, a
// tried-weapon offer or straight to the main menu. Tests compare the live record with Stored()
// where a change has to be saved as well as made.
class DropSystemTest : public ::testing::Test {
 protected:
  test::RewardsRun r;
  DropSystem& drops() { return *DropSystem::instance; }
  DropSystem::MainDropWindow& area() { return drops().mainDropWindow; }
  // The record as the store holds it, read back past the cache.
  PlayerDataSave Stored() { return StockData::Load<PlayerDataSave>(kPlayerDataSaveKey, [] { return PlayerDataSave(); }); }
  // Runs the chain's first continue: the coins fly, then the chain goes on by itself.
  void ContinueAndLetCoinsLand() {
    // This button is shown while the bar is not full. A full bar replaces it with
    // ContinueReceivePlaneButton, so those tests tap that one themselves.
    ASSERT_TRUE(r.run.Tap("ContinueNormalButton"));
    r.run.Run(2.5);
  }
  void OpenBox() {
    ASSERT_TRUE(r.run.Tap("OpenChestButton"));
    // The prize window is up only after the opening animation, which this run covers.
    r.run.Run(3.3);
  }
};

TEST_F(DropSystemTest, BoxAt95PlusTenFillsTheBarAndOffersOnlyTheBox) {
  // 95 + 10 = 105 is shown as a full bar of 100%, and the stored progress becomes 0, so the extra
  // 5 is not carried over.
  Record().newPlaneDropProgress = 95.f;
  r.ShowWin(0, 10.f, 0);
  r.run.Run(1.3);  // the fill waits 0.3 s, then takes 0.8 s
  EXPECT_FLOAT_EQ(area().ProgressFillImage->fillAmount, 1.f);
  EXPECT_EQ(TextOf(area().ProgressText), "100%");
  EXPECT_TRUE(r.run.Visible("ContinueReceivePlaneButton"));
  EXPECT_FALSE(r.run.Visible("ContinueNormalButton"));
  EXPECT_FALSE(r.run.Visible("Add10PercentButton"));
  // The reset is already saved while the full bar is still on screen, before the box is opened.
  EXPECT_FLOAT_EQ(Stored().newPlaneDropProgress, 0.f);

  // The full box's button plays the coins, then the box opens.
  ASSERT_TRUE(r.run.Tap("ContinueReceivePlaneButton"));
  r.run.Run(2.5);
  EXPECT_TRUE(r.run.Visible("OpenChestButton"));
}

TEST_F(DropSystemTest, TenPercentAdvertisementAddsTenAndRemovesItsButton) {
  // The win itself adds nothing, so the bar stands at 40 and the advertisement alone takes it to
  // 50.
  Record().newPlaneDropProgress = 40.f;
  r.ShowWin(0, 0.f, 0);
  r.run.Run(1.3);
  EXPECT_FLOAT_EQ(area().ProgressFillImage->fillAmount, 0.4f);
  EXPECT_EQ(TextOf(area().ProgressText), "40%");
  EXPECT_EQ(TextOf(area().ProgressButtonText), "+10% BOX");
  ASSERT_TRUE(r.run.Tap("Add10PercentButton"));
  r.WatchAdvertisement();
  EXPECT_NEAR(area().ProgressFillImage->fillAmount, 0.5f, 1e-5f);
  EXPECT_EQ(TextOf(area().ProgressText), "50%");
  EXPECT_FALSE(r.run.Visible("Add10PercentButton"));
  EXPECT_TRUE(r.run.Visible("ContinueNormalButton"));
  EXPECT_FLOAT_EQ(Stored().newPlaneDropProgress, 50.f);
}

TEST_F(DropSystemTest, ProgressOf250InOneStepIsCappedAndReset) {
  Record().newPlaneDropProgress = 0.f;
  // 250 percent would fill two and a half bars, yet it gives one full bar and leaves 0, not 50.
  // Level index 3 is shown as "LEVEL 4" because the title counts from one.
  r.ShowWin(3, 250.f, 0);
  r.run.Run(1.3);
  EXPECT_EQ(TextOf(area().ProgressText), "100%");
  EXPECT_FLOAT_EQ(area().ProgressFillImage->fillAmount, 1.f);
  EXPECT_FLOAT_EQ(Stored().newPlaneDropProgress, 0.f);
  EXPECT_EQ(TextOf(area().LevelCompleteTitle), "LEVEL 4");
  EXPECT_EQ(TextOf(area().ProgressTitle), "MYSTERY BOX");
}

TEST_F(DropSystemTest, EveryPrizeWeaponOwnedOrAcquirableGivesTheMoneyPrize) {
  ASSERT_FALSE(drops().prizes.empty());
  ASSERT_TRUE(drops().moneyData);
  // While no prize weapon is owned or acquirable, the first entry of the list is next.
  EXPECT_EQ(drops().GetNextChestPrize(), drops().prizes.front().Weapon.Get());
  PlayerWeaponStockManager* stock = PlayerWeaponStockManager::I();
  for (size_t i = 0; i < drops().prizes.size(); ++i) {
    WeaponData* w = drops().prizes[i].Weapon.Get();
    // Alternating the two calls shows that either status is enough for a weapon to be passed over.
    if (i % 2 == 0) {
      stock->Acquire(*w, false);
    } else {
      stock->AddToAcquirable(*w, false);
    }
  }
  EXPECT_EQ(drops().GetNextChestPrize(), drops().moneyData.Get());

  // The box of a full bar then holds the money prize.
  Record().newPlaneDropProgress = 99.f;
  // 99 + 5 passes 100, so the box comes from the bar. Its button can be tapped straight away,
  // without waiting for the fill animation.
  r.ShowWin(0, 5.f, 0);
  ASSERT_TRUE(r.run.Tap("ContinueReceivePlaneButton"));
  r.run.Run(2.5);
  OpenBox();
  EXPECT_TRUE(Shown(drops().getMoneyWindow.Window));
  EXPECT_EQ(TextOf(drops().getMoneyWindow.MoneyCountText), std::to_string(drops().moneyData->Money));
}

TEST_F(DropSystemTest, PlainWinPlaysTheCoinsOnceAndReturnsToTheMenuByItself) {
  Record().currentMoney = 100;
  Record().newPlaneDropProgress = 0.f;
  r.ShowWin(0, 10.f, 25);
  EXPECT_EQ(Record().currentMoney, 125) << "the level's money is granted with the win screen";
  EXPECT_EQ(TextOf(area().MoneyReceiveText), "+25");
  ASSERT_TRUE(r.run.Tap("ContinueNormalButton"));
  // The flag goes up with the tap and is down again once the chain has reached the menu. While it
  // is up, further continue requests do nothing.
  EXPECT_TRUE(drops()._buttonBlockAnimationStarted);
  // A second tap while the coins fly is ignored.
  drops().SpecialNextButton();
  EXPECT_TRUE(Shown(UIController::instance->levelWinScreen));
  ClaimAnimation* coins = drops().claimAnimation.Get();
  ASSERT_NE(coins, nullptr);
  EXPECT_TRUE(r.run.RunUntil([&] { return r.InMainMenu(); }, 4.0)) << "the chain returns by itself";
  // The coins count up to the total already granted, 100 + 25 = 125. The animation only displays
  // the money, and granting it here too would give 150.
  EXPECT_EQ(coins->showResultMoneyValue, 125);
  EXPECT_EQ(TextOf(UIController::instance->moneyInfoText), "125");
  EXPECT_FALSE(drops()._buttonBlockAnimationStarted);
}

TEST_F(DropSystemTest, RefusingABoxWeaponMakesItAcquirableAndCountsAGift) {
  WeaponData* prize = drops().prizes.front().Weapon.Get();
  const int gifts = Record().newGiftsCount;
  Record().levelProgress = drops().prizes.front().LevelIndex;  // a chest level
  // No progress is added to the bar, so this box is owed to the level index alone and the normal
  // continue button leads to it.
  r.ShowWin(Record().levelProgress, 0.f, 10);
  ContinueAndLetCoinsLand();
  ASSERT_TRUE(r.run.Visible("OpenChestButton"));
  OpenBox();
  ASSERT_TRUE(Shown(drops().getWeaponWindow.Window));
  EXPECT_EQ(TextOf(drops().getWeaponWindow.WeaponNameText), prize->DisplayName);
  EXPECT_EQ(drops().getWeaponWindow.WeaponImage->sprite.Get(), prize->visualSprite.Get());
  ASSERT_TRUE(r.TapNode(drops().getWeaponWindow.RefuseButton));
  PlayerWeaponStockManager* stock = PlayerWeaponStockManager::I();
  // Refusing does not lose the weapon: it stays on offer for later without being owned.
  EXPECT_TRUE(stock->IsAcquirableAndNotAvailable(*prize));
  EXPECT_EQ(Record().newGiftsCount, gifts + 1);
  EXPECT_EQ(Stored().newGiftsCount, gifts + 1) << "saved at once";
  EXPECT_TRUE(r.run.RunUntil([&] { return r.InMainMenu(); }, 2.0));
}

TEST_F(DropSystemTest, RefusingATriedWeaponLeavesItAcquirableAndStillCountsAGift) {
  WeaponData* tried = test::Weapon("laser");
  ASSERT_NE(tried, nullptr);
  PlayerWeaponStockManager* stock = PlayerWeaponStockManager::I();
  // Together these two calls make the laser a tried weapon: acquirable but not owned, and in the
  // list of weapons used in this game.
  stock->AddToAcquirable(*tried, true);
  GameWeaponSelection::I()->AddWeaponToList(tried);
  const int gifts = Record().newGiftsCount;
  r.ShowWin(0, 0.f, 10);
  ContinueAndLetCoinsLand();
  ASSERT_TRUE(Shown(drops().testedWeaponGetWindow.Window));
  EXPECT_EQ(TextOf(drops().testedWeaponGetWindow.WeaponNameText), tried->DisplayName);
  EXPECT_TRUE(GameWeaponSelection::I()->GetGameWeapons().empty()) << "the offer is made once";
  // The status is copied by value, so the comparison after the tap is with the old state and not
  // with the same object.
  const AcquireStatus before = *stock->FindStatus(tried->IdName);
  ASSERT_TRUE(r.TapNode(drops().testedWeaponGetWindow.RefuseButton));
  EXPECT_EQ(*stock->FindStatus(tried->IdName), before);
  EXPECT_EQ(Record().newGiftsCount, gifts + 1);
  EXPECT_TRUE(r.run.RunUntil([&] { return r.InMainMenu(); }, 2.0));
}

TEST_F(DropSystemTest, TripleClaimAddsThreeTimesThePrizeOnTheRewardAndClosesTheWindow) {
  // Owning every prize weapon leaves the money prize as the only thing the box can hold.
  for (const DropSystem::Prize& p : drops().prizes) PlayerWeaponStockManager::I()->Acquire(*p.Weapon, false);
  Record().newPlaneDropProgress = 95.f;
  r.ShowWin(0, 10.f, 0);
  ASSERT_TRUE(r.run.Tap("ContinueReceivePlaneButton"));
  r.run.Run(2.5);
  OpenBox();
  ASSERT_TRUE(r.run.Visible("Claim3XButton"));
  const int before = Record().currentMoney;
  ASSERT_TRUE(r.run.Tap("Claim3XButton"));
  EXPECT_EQ(Record().currentMoney, before) << "nothing before the advertisement pays";
  r.WatchAdvertisement();
  // The reward is three times the prize in all, not the prize plus three more: a prize of 100
  // would pay 300, not 400.
  EXPECT_EQ(Record().currentMoney, before + 3 * drops().moneyData->Money);
  EXPECT_FALSE(Shown(drops().getMoneyWindow.Window));
  EXPECT_TRUE(r.run.RunUntil([&] { return r.InMainMenu(); }, 2.0));
}

TEST_F(DropSystemTest, PlainMoneyClaimClosesTheWindowAndGoesOn) {
  for (const DropSystem::Prize& p : drops().prizes) PlayerWeaponStockManager::I()->Acquire(*p.Weapon, false);
  // Calling GiveChest directly brings up the box without the win screen or the coins, so the purse
  // changes by the prize alone.
  drops().GiveChest();
  r.run.Frames(2);
  OpenBox();
  const int before = Record().currentMoney;
  ASSERT_TRUE(r.TapNode(drops().getMoneyWindow.SkipButton));
  EXPECT_EQ(Record().currentMoney, before + drops().moneyData->Money);
  EXPECT_FALSE(Shown(drops().getMoneyWindow.Window));
}

TEST_F(DropSystemTest, ClaimedBoxWeaponIsOwnedAndItsConfirmationLeadsBackToTheMenu) {
  WeaponData* prize = drops().prizes.front().Weapon.Get();
  // The level index of the first prize makes this a chest level, so the box appears although the
  // bar gains nothing.
  Record().levelProgress = drops().prizes.front().LevelIndex;
  r.ShowWin(Record().levelProgress, 0.f, 0);
  ContinueAndLetCoinsLand();
  OpenBox();
  // Claiming from the box takes an advertisement. The window that follows only confirms a weapon
  // already owned, and its own claim button needs no second one.
  ASSERT_TRUE(r.TapNode(drops().getWeaponWindow.ClaimButton));
  r.WatchAdvertisement();
  EXPECT_TRUE(PlayerWeaponStockManager::I()->IsAvailable(*prize));
  ASSERT_TRUE(Shown(drops().getWeaponFreeWindow.Window));
  EXPECT_EQ(TextOf(drops().getWeaponFreeWindow.WeaponNameText), prize->DisplayName);
  ASSERT_TRUE(r.TapNode(drops().getWeaponFreeWindow.ClaimButton));
  EXPECT_TRUE(r.run.RunUntil([&] { return r.InMainMenu(); }, 2.0));
}

TEST_F(DropSystemTest, PlaneSkinOfferIsReachableAndItsRefusalGoesOnWithTheChain) {
  ASSERT_TRUE(drops().planeData);
  r.ShowWin(0, 0.f, 5);
  ASSERT_TRUE(r.run.Visible("PlaneOfferButton")) << "shown while the plane is not owned";
  ASSERT_TRUE(r.run.Tap("PlaneOfferButton"));
  EXPECT_TRUE(Shown(drops().planeReceiveWindow.Window));
  // The offer takes the place of the win screen, so the chain has to be resumed from the offer's
  // own buttons.
  EXPECT_FALSE(Shown(UIController::instance->levelWinScreen));
  EXPECT_TRUE(drops().planeReceiveWindow.PlaneRendererObject.Get());
  ASSERT_TRUE(r.TapNode(drops().planeReceiveWindow.RefuseButton));
  // The record remembers that the plane was offered even though it was refused.
  EXPECT_TRUE(Record().planeTakeProposed);
  EXPECT_FALSE(drops().planeReceiveWindow.PlaneRendererObject.Get()) << "the preview goes with the window";
  // The coins have not flown yet at this point, because the offer was opened before any continue,
  // so the limit is longer than for the other refusals.
  EXPECT_TRUE(r.run.RunUntil([&] { return r.InMainMenu(); }, 3.0)) << "the coins fly, then the menu";
}

TEST_F(DropSystemTest, SpendMoneyRefusesMoreThanThePurseAndNegativeAmounts) {
  Record().currentMoney = 50;
  // Spending the whole purse is allowed; one more than it holds is not, and a refused call leaves
  // the money as it was.
  EXPECT_TRUE(DropSystem::CanSpendMoney(50));
  EXPECT_FALSE(DropSystem::SpendMoney(51));
  EXPECT_EQ(Record().currentMoney, 50);
  // Subtracting a negative amount would add money, so it is refused as well.
  EXPECT_FALSE(DropSystem::SpendMoney(-10));
  EXPECT_EQ(Record().currentMoney, 50);
  EXPECT_TRUE(DropSystem::SpendMoney(20));
  EXPECT_EQ(Record().currentMoney, 30);
  EXPECT_EQ(TextOf(UIController::instance->moneyInfoText), "30");
  Record().currentMoney = 2147483000;
  // 2147483000 + 1000000 is more than an int can hold, so the sum stops at the largest int,
  // 2147483647.
  DropSystem::GiveMoneyToPlayer(1000000);
  EXPECT_EQ(Record().currentMoney, 2147483647) << "the purse never wraps into debt";
}

// A won level from the start button to the main menu, as a player plays it.
TEST_F(DropSystemTest, WonLevelGoesThroughTheChainBackToTheMainMenu) {
  const int money = Record().currentMoney;
  const int progress = Record().levelProgress;
  ASSERT_TRUE(r.run.Tap("StartLevelButton"));
  // The panel needs about one second to open and its caption two more, so 4 seconds leave one to
  // spare.
  ASSERT_TRUE(r.run.RunUntil([&] { return r.run.Visible("SkipText"); }, 4.0)) << "the booster panel lets the player go on";
  ASSERT_TRUE(r.run.Tap("SkipText"));
  GameController* gc = GameController::instance.Get();
  ASSERT_TRUE(gc->isBoosterSelected);
  // The reward is read before WinLevel, since winning moves the player's progress on to the next
  // level.
  const int reward = gc->currentLevel->moneyGiven;
  gc->WinLevel();
  // Either button will do here, because the level's own content decides whether the bar fills.
  ASSERT_TRUE(r.run.RunUntil([&] { return r.run.Visible("ContinueNormalButton") ||
                                            r.run.Visible("ContinueReceivePlaneButton"); }, 8.0));
  EXPECT_EQ(Record().levelProgress, progress + 1);
  EXPECT_EQ(Record().currentMoney, money + reward);
  ASSERT_TRUE(r.run.Tap(r.run.Visible("ContinueNormalButton") ? "ContinueNormalButton" : "ContinueReceivePlaneButton"));
  // Waiting for either outcome ends the wait as soon as a box appears, and the next check then
  // fails because this win should lead to the menu without one.
  EXPECT_TRUE(r.run.RunUntil([&] { return r.InMainMenu() || r.run.Visible("OpenChestButton"); }, 4.0));
  EXPECT_TRUE(r.InMainMenu());
  EXPECT_FALSE(Shown(drops().mainDropWindow.Window));
}

}  // namespace
}  // namespace cg
