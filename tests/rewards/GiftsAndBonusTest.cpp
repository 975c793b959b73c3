// The gift window, the bonus-level window and the flying-coins animation on the real content.
#include "RewardsTestSupport.h"

#include "platform/ui/Image.h"
#include "rewards/BonusLevelWindow.h"
#include "rewards/ClaimAnimation.h"
#include "rewards/GiftTableItem.h"
#include "rewards/GiftWindow.h"

#include <gtest/gtest.h>

#include <vector>

namespace cg {
namespace {

using test::Record;
using test::Shown;
using test::TextOf;

// Rows share their control names, so their buttons are clicked from code rather than by name.
class GiftWindowTest : public ::testing::Test {
 protected:
  // gtest constructs a fresh fixture for each test, so the game is booted and has run for one
  // second before a test body starts.
  test::RewardsRun r;
  GiftWindow& gifts() { return *GiftWindow::I(); }
  // The badge is the node around the count label, so hiding it hides the number too.
  Node* Badge() { return gifts().NewGiftsBadge->GetNode().Parent(); }
  // Collects the rows from the table's children on each call. Take a new list after anything that
  // rebuilds the table instead of keeping row pointers across it.
  std::vector<GiftTableItem*> Rows() {
    std::vector<GiftTableItem*> rows;
    for (Node* n : gifts().TableContent->Children()) {
      if (GiftTableItem* row = n->GetComponent<GiftTableItem>(); row && n->ActiveSelf()) rows.push_back(row);
    }
    return rows;
  }
  // Null means that no active row offers the weapon; the tests below use that as proof that it has
  // left the table.
  GiftTableItem* RowOf(const WeaponData* w) {
    for (GiftTableItem* row : Rows())
      if (row->weapon == w) return row;
    return nullptr;
  }
  // A placeholder is recognised by what it lacks: it is an active child of the table without a
  // GiftTableItem.
  int Placeholders() {
    int n = 0;
    for (Node* c : gifts().TableContent->Children())
      if (c->ActiveSelf() && !c->GetComponent<GiftTableItem>()) ++n;
    return n;
  }
};

TEST_F(GiftWindowTest, FirstStartCountsEveryListedWeaponAndOpeningClearsTheBadge) {
  const size_t listed = GiftWindow::GetWeaponsForAd().size();
  ASSERT_EQ(listed, 3u) << "the content offers three weapons for advertisements";
  EXPECT_TRUE(Record().giftCountInited);
  EXPECT_TRUE(Shown(Badge()));
  EXPECT_EQ(TextOf(gifts().NewGiftsBadge), "3");
  ASSERT_TRUE(r.run.Tap("GiftMenuButton"));
  EXPECT_TRUE(Shown(gifts().Window));
  EXPECT_FALSE(Shown(UIController::instance->mainMenu));
  EXPECT_FALSE(Shown(Badge()));
  // Read through Load instead of Record(), so the check covers the stored count and not just the
  // record object in use.
  EXPECT_EQ(StockData::Load<PlayerDataSave>(kPlayerDataSaveKey, [] { return PlayerDataSave(); }).newGiftsCount, 0);
  EXPECT_EQ(Rows().size(), listed);
  EXPECT_EQ(Placeholders(), 2);
  ASSERT_TRUE(r.run.Tap("CloseButton"));
  EXPECT_FALSE(Shown(gifts().Window));
  EXPECT_TRUE(Shown(UIController::instance->mainMenu));
  EXPECT_FALSE(Shown(Badge()));
}

TEST_F(GiftWindowTest, AdvertisementMarksShowWatchedAndUnwatchedAndTheLastOneGivesTheWeapon) {
  // Picks the weapon that needs the fewest advertisements, which keeps the watching loop short.
  // The comparison is strict, so the first listed weapon wins a tie.
  WeaponData* w = nullptr;
  for (WeaponData* candidate : GiftWindow::GetWeaponsForAd())
    if (!w || candidate->numberOfAdsToGet < w->numberOfAdsToGet) w = candidate;
  ASSERT_NE(w, nullptr);
  const int needed = w->numberOfAdsToGet;
  ASSERT_GE(needed, 3);
  // Credited before the window opens, so the row must pick up existing progress: one mark watched,
  // the rest not.
  PlayerWeaponStockManager::I()->AddWatchAd(*w, true);
  ASSERT_TRUE(r.run.Tap("GiftMenuButton"));
  GiftTableItem* row = RowOf(w);
  ASSERT_NE(row, nullptr);
  EXPECT_EQ(TextOf(row->AdsProgressText), "ADS 1/" + std::to_string(needed));
  EXPECT_TRUE(Shown(row->AdsProgressButton));
  EXPECT_FALSE(Shown(row->SingleAdsButton));
  const std::vector<Node*>& marks = row->AdsProgressList->Children();
  ASSERT_EQ(marks.size(), static_cast<size_t>(needed));
  for (size_t i = 0; i < marks.size(); ++i) {
    const Color c = marks[i]->GetComponent<Image>()->color;
    EXPECT_EQ(c, i < 1 ? gifts().WatchedAdMarkColor : gifts().NotWatchedAdMarkColor) << "mark " << i;
  }
  // Starts at 1 because one advertisement is already credited. With three needed, the body runs
  // for 1 and 2, and the second pass completes the count. The row is looked up again on each pass
  // because the table may have been rebuilt since the last one.
  for (int watched = 1; watched < needed; ++watched) {
    row = RowOf(w);
    ASSERT_NE(row, nullptr) << "after " << watched << " advertisements";
    row->AdsProgressButton->Press();
    r.WatchAdvertisement();
  }
  EXPECT_TRUE(PlayerWeaponStockManager::I()->IsAvailable(*w));
  EXPECT_EQ(RowOf(w), nullptr) << "the table is rebuilt without it";
  DropSystem* drops = DropSystem::instance.Get();
  ASSERT_TRUE(Shown(drops->getWeaponFreeWindow.Window));
  EXPECT_EQ(TextOf(drops->getWeaponFreeWindow.WeaponNameText), w->DisplayName);
  // From the gift window the confirmation only closes.
  ASSERT_TRUE(r.TapNode(drops->getWeaponFreeWindow.ClaimButton));
  EXPECT_FALSE(Shown(drops->getWeaponFreeWindow.Window));
  EXPECT_TRUE(Shown(gifts().Window));
}

TEST_F(GiftWindowTest, RefusedWeaponHasOnlyTheSingleAdvertisementButton) {
  WeaponData* refused = test::Weapon("shotgun");
  ASSERT_NE(refused, nullptr);
  // Has to happen before the window is opened, so that the table is filled with this weapon in it.
  PlayerWeaponStockManager::I()->AddToAcquirable(*refused, true);
  ASSERT_TRUE(r.run.Tap("GiftMenuButton"));
  GiftTableItem* row = RowOf(refused);
  ASSERT_NE(row, nullptr);
  EXPECT_TRUE(Shown(row->SingleAdsButton));
  EXPECT_FALSE(Shown(row->AdsProgressButton));
  EXPECT_FALSE(Shown(row->AdsProgressText));
  EXPECT_FALSE(Shown(row->AdsProgressList));
  // Pressing only asks for the advertisement; the weapon arrives while WatchAdvertisement runs the
  // game on.
  row->SingleAdsButton->Press();
  EXPECT_FALSE(PlayerWeaponStockManager::I()->IsAvailable(*refused)) << "nothing before the reward";
  r.WatchAdvertisement();
  EXPECT_TRUE(PlayerWeaponStockManager::I()->IsAvailable(*refused));
  EXPECT_EQ(RowOf(refused), nullptr);
}

TEST_F(GiftWindowTest, EmptyListShowsThreePlaceholdersAndNoBadge) {
  for (WeaponData* w : GiftWindow::GetWeaponsForAd()) PlayerWeaponStockManager::I()->Acquire(*w, false);
  // A stale count of 5 against an empty list: the badge has to follow the smaller number, 0, and
  // stay hidden.
  Record().newGiftsCount = 5;
  gifts().UpdateBadge();
  EXPECT_FALSE(Shown(Badge())) << "never more new gifts than listed ones";
  ASSERT_TRUE(r.run.Tap("GiftMenuButton"));
  EXPECT_TRUE(Rows().empty());
  EXPECT_EQ(Placeholders(), 3);
}

TEST(ClaimAnimationShares, LastCoinCarriesTheRemainder) {
  struct Case {
    int money;
    std::vector<int> shares;
  };
  // Each coin carries the whole-number quotient and the last one adds what is left. For 25 over
  // ten coins, nine carry 2, which makes 18, and the last carries 7. Below ten, the quotient is 0
  // and the last coin carries everything.
  const std::vector<Case> cases = {
      {7, {0, 0, 0, 0, 0, 0, 0, 0, 0, 7}},
      {0, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
      {25, {2, 2, 2, 2, 2, 2, 2, 2, 2, 7}},
      {300, {30, 30, 30, 30, 30, 30, 30, 30, 30, 30}},
  };
  for (const Case& c : cases) EXPECT_EQ(ClaimAnimation::Shares(c.money, 10), c.shares) << c.money;
}

TEST(ClaimAnimationRun, TenCoinsLandAndTheEndActionRunsEvenForNothing) {
  test::RewardsRun r;
  DropSystem* drops = DropSystem::instance.Get();
  ClaimAnimation* coins = drops->claimAnimation.Get();
  ASSERT_NE(coins, nullptr);
  r.ShowWin(0, 0.f, 0);
  // Both amounts go through the same animation object, so the second pass also shows that the
  // first left nothing behind.
  for (int amount : {0, 25}) {
    int ended = 0;
    coins->PlayAnimation(40, amount, [&] { ++ended; });
    EXPECT_FALSE(coins->claimButton->interactable);
    // Stops partway through the flight, when the end action must not have run yet.
    r.run.Run(0.55);
    EXPECT_EQ(ended, 0);
    r.run.Run(2.0);
    EXPECT_EQ(ended, 1) << amount;
    EXPECT_EQ(coins->showResultMoneyValue, 40 + amount);
    EXPECT_EQ(TextOf(coins->endMoneyText), std::to_string(40 + amount));
    EXPECT_EQ(TextOf(coins->moneyBonusText), "0");
    EXPECT_TRUE(coins->claimButton->interactable);
    EXPECT_EQ(coins->parentForCloneTransf->ChildCount(), 0u) << "every flying copy is gone";
  }
}

TEST(BonusLevelWindowRun, TripleClaimGivesTheRewardThriceAndClosesIntoTheMenu) {
  test::RewardsRun r;
  BonusLevelWindow* bonus = BonusLevelWindow::I();
  ASSERT_NE(bonus, nullptr);
  Record().currentMoney = 40;
  // The win screen is up first, as InMainMenu holds only once it is hidden again.
  UIController::instance->ShowWinScreen(true, nullptr);
  // The level number counts from zero, so 4 is shown as LEVEL 5.
  bonus->Open(4, 100);
  r.run.Frames(2);
  EXPECT_EQ(Record().currentMoney, 140) << "granted at opening";
  EXPECT_EQ(TextOf(bonus->LevelText), "LEVEL 5");
  EXPECT_EQ(TextOf(bonus->MoneyText), "100");
  ASSERT_TRUE(r.run.Tap("Claim3XButton"));
  r.WatchAdvertisement();
  // The single reward was already paid at opening, so tripling adds only two more: 140 + 200 =
  // 340.
  EXPECT_EQ(Record().currentMoney, 340);
  ASSERT_TRUE(r.run.RunUntil([&] { return r.InMainMenu(); }, 4.0));
  EXPECT_EQ(bonus->ClaimAnimation->showResultMoneyValue, 340) << "the counter ran from 40 to 40 + 300";
  EXPECT_FALSE(Shown(bonus->Window));
}

TEST(BonusLevelWindowRun, ContinueIgnoresTapsWhileTheCoinsFly) {
  test::RewardsRun r;
  BonusLevelWindow* bonus = BonusLevelWindow::I();
  Record().currentMoney = 0;
  UIController::instance->ShowWinScreen(true, nullptr);
  bonus->Open(0, 50);
  r.run.Frames(2);
  ASSERT_TRUE(r.run.Tap("ContinueButton"));
  EXPECT_TRUE(bonus->_buttonBlockAnimationStarted);
  // Called directly instead of tapped, so the method itself has to turn the request down.
  bonus->Claim3XButton();  // ignored: no advertisement is asked for
  // Gives a wrongly requested advertisement time to pay out, which would raise the money above 50,
  // and lets the coins finish and the menu return.
  r.WatchAdvertisement();
  EXPECT_EQ(Record().currentMoney, 50);
  EXPECT_TRUE(r.InMainMenu());
}

}  // namespace
}  // namespace cg
