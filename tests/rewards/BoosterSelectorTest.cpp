// The pre-game booster panel on the real content: what it offers, what its slots show, taking a
// free or an advertisement booster, the continue caption, and no panel after a revive.
#include "RewardsTestSupport.h"

#include "combat/GameWeaponSelection.h"
#include "platform/ui/Image.h"
#include "rewards/BoosterItem.h"
#include "rewards/BoosterSelector.h"
#include "rewards/PreGameBoosterData.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

namespace cg {
namespace {

using test::Record;
using test::Shown;
using test::TextOf;

// Starts levels on the real scene and checks what the booster panel offers, what each slot shows
// and how the player gets past it. The usual path is StartLevel, which taps the start button and
// waits for the panel, then a tap on a slot or on the skip caption. Entry i of the panel's offer
// belongs to slot i of its BoosterItems, and both the slot lookup and the checks rest on that
// pairing. A level has really begun when the panel is closed, isBoosterSelected is true and the
// time scale is 1 again.
BoosterSelector* Selector() {
  Node* n = Runtime::Current()->FindNode("BoosterSelector");
  return n ? n->GetComponent<BoosterSelector>() : nullptr;
}

// gtest builds a new fixture for each test, so every test gets its own RewardsRun.
class BoosterSelectorTest : public ::testing::Test {
 protected:
  test::RewardsRun r;
  BoosterSelector& panel() { return *Selector(); }
  GameController& gc() { return *GameController::instance; }

  // Starts a level with the start button and runs until the panel is up.
  void StartLevel() {
    ASSERT_TRUE(r.run.Tap("StartLevelButton"));
    // The limit of 2 seconds is twice the expected delay, and the wait ends as soon as the panel
    // is open.
    ASSERT_TRUE(r.run.RunUntil([&] { return panel().IsOpen(); }, 2.0)) << "the panel opens a second after the start";
  }
  // The slot that offers `item`; null when it is not on offer.
  BoosterItem* SlotOf(const ScriptableIdNameObject* item) {
    // Both sizes bound the loop, so an offer shorter than the row of slots, or longer, never
    // indexes past either. Items are matched by address, not by id.
    for (size_t i = 0; i < panel().offer.size() && i < panel().BoosterItems.size(); ++i)
      if (panel().offer[i] == item) return panel().BoosterItems[i].Get();
    return nullptr;
  }
  bool HasWeapon(const WeaponData* w) {
    const auto& list = GameWeaponSelection::I()->GetGameWeapons();
    return std::any_of(list.begin(), list.end(), [&](const auto& e) { return e.weaponData == w; });
  }
};

TEST_F(BoosterSelectorTest, WithoutEligibleWeaponsThreeBasicBoostersAreOffered) {
  ASSERT_NE(Selector(), nullptr);
  StartLevel();
  EXPECT_EQ(r.run.rt.GetTime().TimeScale(), 0.f) << "the panel stops time";
  EXPECT_FALSE(gc().isBoosterSelected);
  ASSERT_EQ(panel().offer.size(), 3u);
  std::set<const ScriptableIdNameObject*> seen;
  for (size_t i = 0; i < 3; ++i) {
    // The offer mixes weapons and basic boosters under one base type, so the cast is what proves
    // this entry is a booster.
    auto* booster = dynamic_cast<PreGameBoosterData*>(panel().offer[i]);
    ASSERT_NE(booster, nullptr) << "slot " << i;
    seen.insert(booster);
    BoosterItem& slot = *panel().BoosterItems[i];
    EXPECT_TRUE(Shown(slot.FreeButton));
    EXPECT_FALSE(Shown(slot.AdButton));
    EXPECT_TRUE(Shown(slot.BonusHorizontalList));
    EXPECT_EQ(TextOf(slot.BonusListTexts[0]), booster->DisplayName);
    EXPECT_EQ(TextOf(slot.BonusListTexts[2]), std::to_string(booster->Value));
    EXPECT_EQ(slot.BonusListTexts[0]->color, booster->TextColor);
    EXPECT_EQ(slot.SubFrame->color, booster->SubFrameColor);
  }
  // The set holds addresses, so a booster offered twice would leave fewer than three entries.
  EXPECT_EQ(seen.size(), 3u);
}

TEST_F(BoosterSelectorTest, TakingAFreeBasicBoosterAppliesItAndStartsTheLevel) {
  StartLevel();
  auto* booster = dynamic_cast<PreGameBoosterData*>(panel().offer[0]);
  ASSERT_NE(booster, nullptr);
  // Both values are read before the tap, because the tap changes the same record.
  const float damage = Record().damageMultiplier;
  const float health = Record().health;
  ASSERT_TRUE(r.TapNode(&panel().BoosterItems[0]->GetNode()));
  EXPECT_FALSE(panel().IsOpen());
  EXPECT_TRUE(gc().isBoosterSelected);
  EXPECT_EQ(r.run.rt.GetTime().TimeScale(), 1.f);
  // Which booster lands in slot 0 is not fixed, so the check follows its Stat. For a stat other
  // than damage or health, only the closing of the panel is checked.
  if (booster->Stat == UpgradeStat::Damage) {
    EXPECT_GT(Record().damageMultiplier, damage);
  }
  if (booster->Stat == UpgradeStat::Health) {
    EXPECT_GT(Record().health, health);
  }
}

TEST_F(BoosterSelectorTest, OwnedWeaponIsFreeWithItsUpperCaseNameAndStartsTheLevel) {
  WeaponData* owned = test::Weapon("shotgun");
  WeaponData* other = test::Weapon("mortar");
  // The stock and the booster list are set before StartLevel because the offer is drawn from them
  // when the level starts.
  PlayerWeaponStockManager::I()->Acquire(*owned, false);
  PlayerWeaponStockManager::I()->Acquire(*other, false);
  panel().BasicBoosters.resize(1);  // two weapons and one booster: all three are on offer
  StartLevel();
  BoosterItem* slot = SlotOf(owned);
  ASSERT_NE(slot, nullptr);
  EXPECT_EQ(TextOf(slot->GunNameText), "SHOTGUN");
  EXPECT_TRUE(Shown(slot->GunNameText));
  EXPECT_TRUE(Shown(slot->FreeButton));
  EXPECT_FALSE(Shown(slot->AdButton));
  EXPECT_FALSE(Shown(slot->TryItText));
  EXPECT_FALSE(Shown(slot->BonusHorizontalList));
  EXPECT_EQ(slot->SubFrame->color, panel().FullyAvailableWeaponFrameColor);
  EXPECT_EQ(slot->Icon->sprite.Get(), owned->visualSprite.Get());
  ASSERT_TRUE(r.TapNode(&slot->GetNode()));
  EXPECT_TRUE(HasWeapon(owned));
  EXPECT_FALSE(panel().IsOpen());
  EXPECT_TRUE(gc().isBoosterSelected);
}

TEST_F(BoosterSelectorTest, AcquirableWeaponCostsAnAdvertisementAndThenEveryOtherSlotDoes) {
  WeaponData* tried = test::Weapon("laser");
  PlayerWeaponStockManager::I()->AddToAcquirable(*tried, false);
  StartLevel();
  // With three slots for four candidates, an even draw leaves the weapon out one time in four.
  // Calling the status handler directly draws again without a new level, and the limit of 50 keeps
  // the loop finite.
  if (!SlotOf(tried)) {
    // One weapon among four candidates: reshuffle until it is on offer.
    for (int i = 0; i < 50 && !SlotOf(tried); ++i) panel().OnGameStatusChanged(true, false);
  }
  BoosterItem* slot = SlotOf(tried);
  ASSERT_NE(slot, nullptr);
  EXPECT_TRUE(Shown(slot->TryItText));
  EXPECT_TRUE(Shown(slot->AdButton));
  EXPECT_FALSE(Shown(slot->FreeButton));
  EXPECT_FALSE(Shown(slot->GunNameText));
  EXPECT_EQ(slot->SubFrame->color, panel().NotFullyAvailableWeaponFrameColor);
  // The tap only asks for the advertisement. The weapon joins the game's list after the reward,
  // which is why HasWeapon is checked on both sides of it.
  ASSERT_TRUE(r.TapNode(&slot->GetNode()));
  EXPECT_TRUE(panel().IsOpen()) << "the panel waits for the advertisement";
  EXPECT_FALSE(HasWeapon(tried));
  r.WatchAdvertisement();
  EXPECT_TRUE(HasWeapon(tried));
  EXPECT_TRUE(Shown(slot->Disabled));
  EXPECT_FALSE(Shown(slot->Active));
  // The loop also visits the slot just taken, which shows Disabled instead of an advertisement
  // button, so either is accepted.
  for (const Ref<BoosterItem>& other : panel().BoosterItems) {
    EXPECT_TRUE(Shown(other->AdButton) || Shown(other->Disabled));
    EXPECT_FALSE(Shown(other->FreeButton));
  }
  EXPECT_TRUE(r.run.Visible("SkipText"));
  // The same label reads "NO, THANKS" while nothing has been taken.
  EXPECT_EQ(TextOf(panel().SkipLabel), "CONTINUE");
  ASSERT_TRUE(r.run.Tap("SkipText"));
  EXPECT_FALSE(panel().IsOpen());
  EXPECT_TRUE(gc().isBoosterSelected);
}

TEST_F(BoosterSelectorTest, TakingTheLastUntakenSlotClosesThePanel) {
  StartLevel();
  // The handler is called directly because, after the first booster, the other slots would each
  // need an advertisement.
  panel().OnBoosterActivation(panel().BoosterItems[0].Get());
  panel().OnBoosterActivation(panel().BoosterItems[1].Get());
  EXPECT_TRUE(panel().IsOpen());
  panel().OnBoosterActivation(panel().BoosterItems[2].Get());
  EXPECT_FALSE(panel().IsOpen());
  EXPECT_TRUE(gc().isBoosterSelected);
}

TEST_F(BoosterSelectorTest, NoThanksAppearsTwoSecondsAfterOpeningAndStartsTheLevel) {
  StartLevel();
  // The panel has set the time scale to 0, so the caption's delay must count unscaled time. The
  // two runs add up to 2.1 seconds, just past the two-second mark.
  r.run.Run(1.5);
  EXPECT_FALSE(r.run.Visible("SkipText")) << "the caption waits";
  EXPECT_FALSE(gc().isBoosterSelected);
  r.run.Run(0.6);
  ASSERT_TRUE(r.run.Visible("SkipText"));
  EXPECT_EQ(TextOf(panel().SkipLabel), "NO, THANKS");
  ASSERT_TRUE(r.run.Tap("SkipText"));
  EXPECT_FALSE(panel().IsOpen());
  EXPECT_TRUE(gc().isBoosterSelected);
  EXPECT_EQ(r.run.rt.GetTime().TimeScale(), 1.f);
}

TEST_F(BoosterSelectorTest, RevivalDoesNotOpenThePanel) {
  StartLevel();
  r.run.Run(2.1);
  ASSERT_TRUE(r.run.Tap("SkipText"));
  gc().RevivePlayer(0.5f);
  // This outlasts the one-second delay after which a level start opens the panel, so a panel
  // opened by the revival would be seen here.
  r.run.Run(2.5);
  EXPECT_FALSE(panel().IsOpen());
  EXPECT_EQ(r.run.rt.GetTime().TimeScale(), 1.f);
}

TEST_F(BoosterSelectorTest, LeavingBeforeThePanelOpensKeepsItClosed) {
  ASSERT_TRUE(r.run.Tap("StartLevelButton"));
  // Five frames are far less than the one-second delay, so the opening is still pending when the
  // level is left. The run of 2 seconds then passes the moment it was due.
  r.run.Frames(5);
  UIController::instance->LeaveGameToMainMenu();
  r.run.Run(2.0);
  EXPECT_FALSE(panel().IsOpen()) << "a panel of a level that ended must not freeze the menu";
  EXPECT_EQ(r.run.rt.GetTime().TimeScale(), 1.f);
}

}  // namespace
}  // namespace cg
