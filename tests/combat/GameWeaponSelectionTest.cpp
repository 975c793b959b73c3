// The in-level weapon bar: the base weapon at every level start, booster weapons with limited
// shots and a refill, taps on slots, revives, and a bar that is full.
#include "combat/CombatScene.h"
#include "platform/core/Log.h"
#include "progression/PlayerDataSave.h"

#include <gtest/gtest.h>

namespace cg {
namespace {

using combattest::CombatScene;

constexpr glm::vec2 kPress{300.f, 300.f};

WeaponData* Current(CombatScene& s) { return s.Game().playerData().CurrentWeapon(); }

TEST(GameWeaponSelection, LevelStartShowsTheBaseWeaponAloneWhateverWasStored) {
  CombatScene s;
  WeaponData* other = s.MakeWeapon("other", 5, 1.f);
  s.scene->Start();
  s.Game().playerData().SetCurrentWeapon(other);
  s.scene->Play();
  s.Frames(2);
  EXPECT_EQ(Current(s), s.assets.weapon.get()) << "the first catalogue weapon";
  ASSERT_EQ(s.Bar().GetGameWeapons().size(), 1u);
  EXPECT_TRUE(s.slots[0].content->ActiveSelf());
  EXPECT_FALSE(s.slots[1].content->ActiveSelf());
  EXPECT_TRUE(s.slots[0].selected->ActiveSelf());
  EXPECT_FALSE(s.slots[1].selected->ActiveSelf());
  EXPECT_FALSE(s.slots[0].count->GetNode().ActiveSelf()) << "no shot counter for endless shots";
  EXPECT_TRUE(s.Bar().TableContent->ActiveSelf()) << "the bar shows while playing";
}

TEST(GameWeaponSelection, BoosterWeaponRunsOutRefillsAndWaitsForATap) {
  CombatScene s;
  WeaponData* booster = s.MakeWeapon("booster", 3, 2.f);
  s.Play();
  ASSERT_TRUE(s.Bar().AddWeaponToList(booster));
  EXPECT_EQ(Current(s), booster) << "the base weapon was selected, so the new one takes over";
  EXPECT_EQ(s.slots[1].count->text, "3");
  s.Seconds(0.2);
  s.finger->Press(kPress);
  s.Seconds(0.4);  // three shots at 0.1 s, and the base weapon is back
  s.finger->Release();
  s.Frames(3);
  EXPECT_EQ(s.slots[1].count->text, "0");
  EXPECT_EQ(s.slots[1].count->color, s.Bar().NoAmmoColor);
  EXPECT_EQ(Current(s), s.assets.weapon.get());
  EXPECT_LT(s.slots[1].fill->fillAmount, 0.5f) << "the refill is under way";

  // A tap on a refilling slot changes nothing.
  s.slots[1].button->Press();
  EXPECT_EQ(Current(s), s.assets.weapon.get());
  EXPECT_EQ(s.Bar().SelectedWeaponIndex(), 0);

  s.Seconds(2.1);
  EXPECT_EQ(s.slots[1].count->text, "3");
  EXPECT_EQ(s.slots[1].count->color, s.Bar().NormalAmmoColor);
  EXPECT_FLOAT_EQ(s.slots[1].fill->fillAmount, 1.f);
  EXPECT_EQ(Current(s), s.assets.weapon.get()) << "not selected by itself";
  s.slots[1].button->Press();
  EXPECT_EQ(Current(s), booster);
  EXPECT_TRUE(s.slots[1].selected->ActiveSelf());
}

TEST(GameWeaponSelection, SecondBoosterIsOnlyShown) {
  CombatScene s;
  WeaponData* a = s.MakeWeapon("a", 5, 1.f);
  WeaponData* b = s.MakeWeapon("b", 5, 1.f);
  s.Play();
  s.Bar().AddWeaponToList(a);
  s.Bar().AddWeaponToList(b);
  EXPECT_EQ(Current(s), a);
  EXPECT_EQ(s.Bar().SelectedWeaponIndex(), 1);
  EXPECT_TRUE(s.slots[2].content->ActiveSelf());
  EXPECT_FALSE(s.slots[2].selected->ActiveSelf());
}

TEST(GameWeaponSelection, AReviveDropsTheAddedWeapons) {
  CombatScene s;
  s.Play();
  s.Bar().AddWeaponToList(s.MakeWeapon("a", 5, 1.f));
  s.Game().GameStatusChanged.Invoke(true, true);
  EXPECT_EQ(s.Bar().GetGameWeapons().size(), 1u);
  EXPECT_EQ(Current(s), s.assets.weapon.get());
  EXPECT_FALSE(s.slots[1].content->ActiveSelf());
}

// The bar never holds more weapons than it has slots: a weapon beyond them is refused with a
// warning instead of reaching for a slot that does not exist.
TEST(GameWeaponSelection, AFullBarRefusesAnotherWeaponWithAWarning) {
  CombatScene s;
  s.Play();
  EXPECT_TRUE(s.Bar().AddWeaponToList(s.MakeWeapon("a", 5, 1.f)));
  EXPECT_TRUE(s.Bar().AddWeaponToList(s.MakeWeapon("b", 5, 1.f)));
  LogCapture log;
  EXPECT_FALSE(s.Bar().AddWeaponToList(s.MakeWeapon("c", 5, 1.f)));
  EXPECT_TRUE(log.Contains(LogLevel::Warning, "no free slot for 'c'"));
  EXPECT_EQ(s.Bar().GetGameWeapons().size(), 3u);
  for (const auto& slot : s.slots) EXPECT_TRUE(slot.content->ActiveSelf());
}

TEST(GameWeaponSelection, TappingASlotNeverFires) {
  CombatScene s;
  WeaponData* a = s.MakeWeapon("a", 5, 1.f);
  s.Play();
  s.Bar().AddWeaponToList(a);
  s.Seconds(0.3);
  const int before = s.Shots();
  s.finger->Press(kPress);
  s.slots[0].button->Press();  // the same finger's tap lands on the slot
  s.Frames(3);
  EXPECT_EQ(s.Shots(), before) << "held back for 0.1 s after the selection";
}

}  // namespace
}  // namespace cg
