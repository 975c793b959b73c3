// The upgrade store: the next stage and its extrapolation, the value of the bought stages, and
// purchases that charge or not.
#include "ProgressionTestSupport.h"

#include "platform/core/Log.h"
#include "progression/UpgradeDataHelper.h"

#include <gtest/gtest.h>

#include <limits>

namespace cg {
namespace {

using test::Catalogue;
using test::Game;
using Keys = std::set<std::string>;

class UpgradeTest : public testing::Test {
 protected:
  UpgradeTest() {
    gun = &cat.AddWeapon("gun");
    jet = &cat.AddPlane("jet");
    hp = &cat.AddLine("hp", UpgradeStat::Health, {100, 200, 400}, {2, 5, 9});
    dmg = &cat.AddLine("dmg", UpgradeStat::Damage, {50, 100}, {1, 3});
  }
  // Buys with the free flag set, so the purchases go through without money. The ASSERT returns
  // from this helper only; the calling test runs on.
  void Buy(Game& g, const char* line, int times) {
    for (int i = 0; i < times; ++i) ASSERT_TRUE(g.upgrades->TryBuy(line, true));
  }
  Catalogue cat;
  WeaponData* gun;
  PlayerPlaneData* jet;
  PlaneUpgradeData *hp, *dmg;
};

TEST_F(UpgradeTest, TheNextStageFollowsTheAuthoredStagesThenRepeatsTheirExtrapolation) {
  Game g(cat, {gun, jet});
  struct Case {
    int bought;
    int cost;
    float value;
  };
  // Beyond: (400 / 200) x 400 = 800, worth 9 x 9 / 5 = 16.2, for every later purchase alike.
  const Case cases[] = {{0, 100, 2.f}, {1, 200, 5.f}, {2, 400, 9.f}, {3, 800, 16.2f}, {4, 800, 16.2f}, {5, 800, 16.2f}};
  // The rows share one game and give running totals, so each row buys only the difference from the
  // row before. They must stay in rising order: a lower total would give Buy a negative count and
  // buy nothing.
  int bought = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.bought << " bought");
    Buy(g, "hp", c.bought - bought);
    bought = c.bought;
    auto next = g.upgrades->GetNextStageOrNull("hp");
    ASSERT_TRUE(next);
    EXPECT_EQ(next->Cost, c.cost);
    ASSERT_EQ(next->Upgrades.size(), 1u);
    EXPECT_EQ(next->Upgrades[0].Stat, UpgradeStat::Health);
    EXPECT_FLOAT_EQ(next->Upgrades[0].Value, c.value);
  }
}

TEST_F(UpgradeTest, TheExtrapolatedCostUsesWholeDivisionAndStopsAtTheLargestAmount) {
  struct Case {
    int prev, last;
    int expected;
  };
  // The quotient is cut to a whole number before it multiplies the last cost: 300 / 200 = 1 gives
  // 300, where 300 x 300 / 200 would give 450. The last row's 100000 x 100000 is above 2147483647
  // and is held at that limit.
  const Case cases[] = {
      {200, 300, 300},   // 300 / 200 = 1
      {200, 400, 800},   // 400 / 200 = 2
      {300, 200, 0},     // 200 / 300 = 0
      {1, 100000, std::numeric_limits<int>::max()},  // 10^10 does not fit
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.prev << ", " << c.last);
    Catalogue one;
    one.AddWeapon("gun");
    one.AddPlane("jet");
    one.AddLine("line", UpgradeStat::Damage, {c.prev, c.last}, {1, 2});
    Game g(one, {one.weapons[0].get(), one.planes[0].get()});
    Buy(g, "line", 2);
    EXPECT_EQ(g.upgrades->GetNextStageOrNull("line")->Cost, c.expected);
  }
}

// The value is that of the last bought stage and not a sum: two purchases give 5, not 2 + 5. Past
// the authored stages it differs from GetNextStageOrNull: after three purchases that returns a
// stage worth 16.2, while one stage more counts here as 9 + 2 = 11.
TEST_F(UpgradeTest, TheValueOfTheBoughtStagesAndOfOneStageMore) {
  Game g(cat, {gun, jet});
  struct Case {
    int bought;
    float now, next;
  };
  // Stages beyond the authored ones add stage 0's value each: after four purchases 9 + 1 x 2.
  const Case cases[] = {{0, 0.f, 2.f}, {1, 2.f, 5.f}, {2, 5.f, 9.f}, {3, 9.f, 11.f}, {4, 11.f, 13.f}, {6, 15.f, 17.f}};
  int bought = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.bought << " bought");
    Buy(g, "hp", c.bought - bought);
    bought = c.bought;
    EXPECT_FLOAT_EQ(g.upgrades->CalculateUpgrade(UpgradeStat::Health, false, ""), c.now);
    EXPECT_FLOAT_EQ(g.upgrades->CalculateUpgrade(UpgradeStat::Health, true, "hp"), c.next);
    EXPECT_EQ(g.upgrades->CalculateUpgrade(UpgradeStat::Damage, false, ""), 0.f);  // another line's stat
  }
  Buy(g, "dmg", 1);
  EXPECT_FLOAT_EQ(g.upgrades->CalculateUpgrade(UpgradeStat::Damage, false, ""), 1.f);
  EXPECT_FLOAT_EQ(g.upgrades->CalculateUpgrade(UpgradeStat::Damage, true, "dmg"), 3.f);
  EXPECT_FLOAT_EQ(g.upgrades->CalculateUpgrade(UpgradeStat::Health, false, ""), 15.f);
  EXPECT_EQ(g.upgrades->CalculateUpgrade(UpgradeStat::FireRate, false, ""), 0.f);
}

TEST_F(UpgradeTest, APurchaseChargesWhenThePlayerCanPayAndAFreeOneGoesOnWhenNot) {
  struct Case {
    int money;
    bool free;
    bool bought;
    int moneyAfter;
  };
  const Case cases[] = {
      {150, false, true, 50}, {100, false, true, 0}, {99, false, false, 99},
      {150, true, true, 50},  // free, but the player can pay: charged
      {50, true, true, 50},   // free and the player cannot pay: not charged
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "money " << c.money << (c.free ? " free" : ""));
    Game g(cat, {gun, jet});
    g.Frame();
    g.Player().currentMoney = c.money;
    // Counted after the first frame, so anything committed up to then is not mistaken for the
    // purchase's own save.
    const size_t before = g.store->Commits().size();
    // CanBuy looks at the money alone, so it is false for the free purchase with 50 that TryBuy
    // then grants.
    EXPECT_EQ(g.upgrades->CanBuy("hp"), c.money >= 100);
    EXPECT_EQ(g.upgrades->TryBuy("hp", c.free), c.bought);
    EXPECT_EQ(g.Player().currentMoney, c.moneyAfter);
    EXPECT_EQ(g.upgrades->IsBought(*hp, 0), c.bought);
    EXPECT_FALSE(g.upgrades->IsBought(*hp, 1));
    if (c.bought) {
      ASSERT_EQ(g.store->Commits().size(), before + 1);
      // One purchase makes one commit that holds the stage and the money together, so the store
      // cannot end up with one and not the other. This goes for the uncharged purchase as well.
      EXPECT_EQ(g.store->Commits().back(), (Keys{"AcquireStatuses", "_boughtStatus", "_playerDataSave"}));
      EXPECT_EQ(g.store->FlushedString("_boughtStatus"), R"({"hp":{"BoughtStage":0}})");
      EXPECT_EQ(Json::parse(*g.store->FlushedString("_playerDataSave"))["currentMoney"], c.moneyAfter);
    } else {
      EXPECT_EQ(g.store->Commits().size(), before);
    }
  }
}

TEST_F(UpgradeTest, AStoredStageIsWhereBuyingGoesOn) {
  Game g(cat, {gun, jet}, {{"_boughtStatus", std::string(R"({"hp":{"BoughtStage":1}})")}});
  // BoughtStage 1 means that stages 0 and 1 are owned: the next is stage 2 at 400, and the value
  // is stage 1's 5. The line dmg has no entry, so not even its stage 0 is bought.
  EXPECT_EQ(g.upgrades->GetNextStageOrNull("hp")->Cost, 400);
  EXPECT_TRUE(g.upgrades->IsBought(*hp, 1));
  EXPECT_FALSE(g.upgrades->IsBought(*dmg, 0));
  EXPECT_FLOAT_EQ(g.upgrades->CalculateUpgrade(UpgradeStat::Health, false, ""), 5.f);
}

TEST_F(UpgradeTest, AnUnknownLineHasNoNextStageAndCannotBeBought) {
  Game g(cat, {gun, jet});
  g.Frame();
  // 1000 covers each cost authored in the fixture, so the refusals come from the unknown name and
  // not from a lack of money.
  g.Player().currentMoney = 1000;
  const size_t before = g.store->Commits().size();
  LogCapture log;
  EXPECT_FALSE(g.upgrades->GetNextStageOrNull("speed"));
  EXPECT_FALSE(g.upgrades->CanBuy("speed"));
  EXPECT_FALSE(g.upgrades->TryBuy("speed", true));
  EXPECT_EQ(g.upgrades->CalculateUpgrade(UpgradeStat::Health, true, "speed"), 0.f);
  EXPECT_TRUE(log.Contains(LogLevel::Error, "no upgrade line 'speed'"));
  EXPECT_EQ(g.Player().currentMoney, 1000);
  EXPECT_EQ(g.store->Commits().size(), before);
}

TEST_F(UpgradeTest, ALineThatCannotBeExtendedEndsAtItsLastStage) {
  Catalogue one;
  one.AddWeapon("gun");
  one.AddPlane("jet");
  // Extrapolating needs a last stage and one before it, and a single stage has no such pair.
  one.AddLine("short", UpgradeStat::Health, {10}, {1});
  Game g(one, {one.weapons[0].get(), one.planes[0].get()});
  Buy(g, "short", 1);
  LogCapture log;
  EXPECT_FALSE(g.upgrades->GetNextStageOrNull("short"));
  EXPECT_FALSE(g.upgrades->TryBuy("short", true));
  EXPECT_TRUE(log.Contains(LogLevel::Error, "'short'"));
  // The value calculation needs no pair: it adds stage 0's value once more, 1 + 1 x 1 = 2,
  // although no such stage can be bought.
  EXPECT_FLOAT_EQ(g.upgrades->CalculateUpgrade(UpgradeStat::Health, true, "short"), 2.f);
}

TEST(UpgradeText, AnUpgradeReadsAsStatAndValue) {
  // The outer parentheses keep the comma inside the braces from splitting the macro's arguments.
  EXPECT_EQ((Upgrade{UpgradeStat::Damage, 2.5f}.ToString()), "Damage: 2.5");
  EXPECT_EQ((Upgrade{UpgradeStat::FireRate, 16.2f}.ToString()), "FireRate: 16.2");
  EXPECT_EQ((Upgrade{UpgradeStat::Health, 3.f}.ToString()), "Health: 3");
}

TEST(UpgradeAuthoringAid, StageValuesGrowByOneTwoThreeTimesOneAndAHalf) {
  Runtime rt;
  PlaneUpgradeData line;
  for (int k = 0; k < 8; ++k) line.UpgradeStages.push_back({k, {Upgrade{UpgradeStat::Damage, 0.f}}});
  line.UpgradeStages[6].Upgrades.clear();  // skipped, but still counts
  UpgradeDataHelper* helper = rt.CreateNode("Helper")->AddComponent<UpgradeDataHelper>();
  helper->data = &line;
  helper->DoStuff();
  // The steps 1.5, 3 and 4.5 repeat and are added up: 1.5, 4.5, 9, then 10.5, 13.5, 18. Stage 6
  // has no upgrade to write to but still takes its step to 19.5, so stage 7 gets 22.5. The -1 only
  // fills its place and is not compared.
  const float expected[] = {1.5f, 4.5f, 9.f, 10.5f, 13.5f, 18.f, -1.f, 22.5f};
  for (int k = 0; k < 8; ++k) {
    if (k == 6) {
      EXPECT_TRUE(line.UpgradeStages[6].Upgrades.empty());
      continue;
    }
    EXPECT_FLOAT_EQ(line.UpgradeStages[k].Upgrades[0].Value, expected[k]) << "stage " << k;
  }
}

}  // namespace
}  // namespace cg
