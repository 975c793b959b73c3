// The ownership store: the first-start grant, the status moves, advertisements toward a weapon and
// which calls save.
#include "ProgressionTestSupport.h"

#include "platform/core/Log.h"

#include <gtest/gtest.h>

namespace cg {
namespace {

using test::Catalogue;
using test::Game;
using Keys = std::set<std::string>;

// Drives the ownership store of a running Game and checks two results after each step: the status
// held in memory and the commits seen by the recording store. The fixture's catalogue supplies the
// items, and it outlives each Game made in a test body, which the managers' raw pointers need. The
// last test uses no fixture, to query a weapon when there is no stock manager.
class OwnershipTest : public testing::Test {
 protected:
  OwnershipTest() {
    base = &cat.AddWeapon("base");
    gift = &cat.AddWeapon("gift", 3);
    noAds = &cat.AddWeapon("free", 0);
    jet = &cat.AddPlane("jet");
  }
  Catalogue cat;
  WeaponData *base, *gift, *noAds;
  PlayerPlaneData* jet;
};

TEST_F(OwnershipTest, AFreshStoreGrantsTheStartItemsOnceAndWritesOnce) {
  StoreValues file;
  {
    // The grant is done when the constructor returns, because Game activates its node there; no
    // Frame is needed.
    Game g(cat, {base, jet});
    EXPECT_TRUE(g.stock->IsAvailable(*base));
    EXPECT_TRUE(g.stock->IsAvailable("jet"));
    EXPECT_FALSE(g.stock->IsAvailable(*gift));
    ASSERT_EQ(g.store->Commits().size(), 1u);
    EXPECT_EQ(g.store->Commits()[0], (Keys{"AcquireStatuses"}));
    EXPECT_EQ(g.store->FlushedString("AcquireStatuses"),
              R"({"base":{"IsBought":true,"IsAcquirable":false,"AdsWatched":0},)"
              R"("jet":{"IsBought":true,"IsAcquirable":false,"AdsWatched":0}})");
    // Copied by value, since the store dies with its runtime at the end of this block. The block
    // must close before the next Game, as both reset the one StockData.
    file = g.store->Flushed();
  }
  // A later start with a grown list: the store is not empty, so nothing is granted or written.
  Game g(cat, {base, jet, gift}, file);
  EXPECT_FALSE(g.stock->IsAvailable(*gift));
  EXPECT_TRUE(g.store->Commits().empty());
}

TEST_F(OwnershipTest, AdvertisementsTowardAWeaponCountUntilItIsOwned) {
  Game g(cat, {base, jet});
  struct Step {
    int adsWatched;
    bool owned;
  };
  // numberOfAdsToGet 3: counted, counted, owned (and an owned weapon reports 0).
  for (const Step s : {Step{1, false}, Step{2, false}, Step{0, true}}) {
    g.stock->AddWatchAd(*gift, false);
    EXPECT_EQ(g.stock->GetNumberOfAdsWatched(*gift), s.adsWatched);
    EXPECT_EQ(g.stock->IsAvailable(*gift), s.owned);
  }
  // The count is cleared in the status itself, not just reported as 0 by the getter.
  EXPECT_EQ(*g.stock->FindStatus("gift"), (AcquireStatus{true, false, 0}));
  // numberOfAdsToGet 0: only counts; the weapon is never owned that way.
  for (int i = 1; i <= 5; ++i) {
    g.stock->AddWatchAd(*noAds, false);
    EXPECT_EQ(g.stock->GetNumberOfAdsWatched(*noAds), i);
    // With 0 to get, a bare "count >= target" test would hold from the first advertisement; the
    // answer must stay false through count 5.
    EXPECT_FALSE(g.stock->IsWatchedAds(*noAds));
    EXPECT_FALSE(g.stock->IsAvailable(*noAds));
  }
}

TEST_F(OwnershipTest, MakingAnItemAcquirableResetsItsCountButNeverDemotesOrRewrites) {
  Game g(cat, {base, jet});
  g.stock->AddWatchAd(*gift, false);
  g.stock->AddWatchAd(*gift, false);
  g.stock->AddToAcquirable(*gift, true);
  // Two advertisements were counted before, so the 0 shows that the offer drops the count.
  EXPECT_EQ(*g.stock->FindStatus("gift"), (AcquireStatus{false, true, 0}));
  // Taken after the saving call above, so only the two calls below are measured.
  const size_t commits = g.store->Commits().size();
  // Already acquirable, or owned: nothing changes and nothing is saved.
  g.stock->AddToAcquirable(*gift, true);
  g.stock->AddToAcquirable(*base, true);
  EXPECT_EQ(g.store->Commits().size(), commits);
  EXPECT_EQ(*g.stock->FindStatus("base"), (AcquireStatus{true, false, 0}));
  // A purchase replaces the offer.
  g.stock->Acquire(*gift, false);
  EXPECT_EQ(*g.stock->FindStatus("gift"), (AcquireStatus{true, false, 0}));
}

TEST_F(OwnershipTest, QueriesOverTheThreeStates) {
  Game g(cat, {base, jet});
  // Gives the three states: noAds has no status, gift is on offer, base is owned from the start.
  g.stock->AddToAcquirable(*gift, false);
  struct Case {
    const WeaponData* item;
    bool available, acquirable, eitherOne, offeredOnly;
  };
  for (const Case& c : {Case{noAds, false, false, false, false}, Case{gift, false, true, true, true},
                        Case{base, true, false, true, false}}) {
    SCOPED_TRACE(c.item->IdName);
    EXPECT_EQ(g.stock->IsAvailable(*c.item), c.available);
    EXPECT_EQ(g.stock->IsAcquirable(c.item->IdName), c.acquirable);
    EXPECT_EQ(g.stock->IsAcquirableOrAvailable(*c.item), c.eitherOne);
    EXPECT_EQ(g.stock->IsAcquirableAndNotAvailable(*c.item), c.offeredOnly);
  }
}

TEST_F(OwnershipTest, TheSaveFlagWritesTheOwnershipKeyAlone) {
  Game g(cat, {base, jet});
  // The first frame saves every record. Without it "_playerDataSave" would not be in the flushed
  // state, and the last check would dereference an empty optional.
  g.Frame();
  g.Player().currentMoney = 77;  // a change of another record must not ride along
  const size_t before = g.store->Commits().size();
  g.stock->Acquire(*gift, false);
  g.stock->AddWatchAd(*noAds, false);
  EXPECT_EQ(g.store->Commits().size(), before);
  // Saves the whole ownership record, so the two unsaved changes above go with it: gift is stored
  // as bought and "free" with a count of 2.
  g.stock->AddWatchAd(*noAds, true);
  ASSERT_EQ(g.store->Commits().size(), before + 1);
  EXPECT_EQ(g.store->Commits().back(), (Keys{"AcquireStatuses"}));
  const Json stored = Json::parse(*g.store->FlushedString("AcquireStatuses"));
  EXPECT_TRUE(stored["gift"]["IsBought"].get<bool>());
  EXPECT_EQ(stored["free"]["AdsWatched"], 2);
  EXPECT_EQ(Json::parse(*g.store->FlushedString("_playerDataSave"))["currentMoney"], 0);
}

TEST_F(OwnershipTest, TheWeaponsAvailabilityPropertyOwnsAndSavesButNeverTakesBack) {
  Game g(cat, {base, jet});
  EXPECT_FALSE(gift->IsAvailable());
  const size_t before = g.store->Commits().size();
  // False is ignored both for an item not owned and for an owned one.
  gift->SetIsAvailable(false);
  base->SetIsAvailable(false);
  EXPECT_TRUE(base->IsAvailable());
  EXPECT_EQ(g.store->Commits().size(), before);
  gift->SetIsAvailable(true);
  EXPECT_TRUE(gift->IsAvailable());
  ASSERT_EQ(g.store->Commits().size(), before + 1);
  EXPECT_EQ(g.store->Commits().back(), (Keys{"AcquireStatuses"}));
}

TEST(OwnershipWithoutStore, TheWeaponPropertyAnswersFalseWithoutAStockManager) {
  // StockData is shared by the whole process, so records left by an earlier test are dropped here
  // and again at the end.
  StockData::ResetForTests();
  Runtime rt;
  WeaponData w;
  w.IdName = "w";
  LogCapture log;
  EXPECT_FALSE(w.IsAvailable());
  EXPECT_TRUE(log.Contains(LogLevel::Error, "no PlayerWeaponStockManager"));
  StockData::ResetForTests();
}

}  // namespace
}  // namespace cg
