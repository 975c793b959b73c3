/*
 * Keeps one map from IdName to ownership, offer and advertisement count, and answers the ownership
 * questions from it. Queries go through FindStatus, which does not create entries; the changing
 * operations write through Statuses and then save if asked. Awake ties the map to StockData's
 * record and fills it from AutoBoughtItems while it is empty. The rule run at content load makes
 * sure that list offers both a weapon and a plane.
 */
#include "progression/PlayerWeaponStockManager.h"

#include "combat/WeaponData.h"
#include "progression/PlayerPlaneData.h"
#include "progression/StockData.h"

#include <limits>

namespace cg {

void AutoBoughtItemsRule::Check(std::span<const AssetRef<ScriptableIdNameObject>> list, ReadContext& ctx) {
  EveryEntrySet::Check(list, ctx);
  bool weapon = false, plane = false;
  for (const auto& item : list) {
    // A null item casts to null, so an entry already reported as empty counts as neither kind.
    weapon = weapon || dynamic_cast<const WeaponData*>(item.Get());
    plane = plane || dynamic_cast<const PlayerPlaneData*>(item.Get());
  }
  if (!weapon) ctx.Error("the items owned from the first start include no WeaponData; add the base weapon");
  if (!plane) ctx.Error("the items owned from the first start include no PlayerPlaneData; add the first plane");
}

AcquireStatuses& PlayerWeaponStockManager::Statuses() const {
  return _acquireStatuses ? *_acquireStatuses : StockData::I().Get<AcquireStatuses>(AcquireStatusesSaveKey);
}

void PlayerWeaponStockManager::SaveIf(bool save) const {
  if (save) StockData::I().Save(AcquireStatusesSaveKey);
}

const AcquireStatus* PlayerWeaponStockManager::FindStatus(std::string_view idName) const {
  const AcquireStatuses& s = Statuses();
  auto it = s.find(idName);
  return it == s.end() ? nullptr : &it->second;
}

void PlayerWeaponStockManager::Acquire(std::string_view idName, bool save) {
  Statuses().insert_or_assign(std::string(idName), AcquireStatus{true, false, 0});
  SaveIf(save);
}

void PlayerWeaponStockManager::AddToAcquirable(std::string_view idName, bool save) {
  // Without this test an owned item would be turned back into a merely offered one.
  if (IsAvailable(idName) || IsAcquirable(idName)) return;
  Statuses().insert_or_assign(std::string(idName), AcquireStatus{false, true, 0});
  SaveIf(save);
}

void PlayerWeaponStockManager::AddWatchAd(const WeaponData& weapon, bool save) {
  // Creates a default entry on the first advertisement. IsWatchedAds below looks up this same
  // entry, so it sees the raised count.
  AcquireStatus& status = Statuses()[weapon.IdName];
  if (status.AdsWatched < std::numeric_limits<int>::max()) ++status.AdsWatched;
  // With numberOfAdsToGet 3, the third call brings the count to 3 and the weapon becomes owned.
  if (IsWatchedAds(weapon)) status = AcquireStatus{true, false, 0};
  SaveIf(save);
}

bool PlayerWeaponStockManager::IsAvailable(std::string_view idName) const {
  const AcquireStatus* s = FindStatus(idName);
  return s && s->IsBought;
}

bool PlayerWeaponStockManager::IsAcquirable(std::string_view idName) const {
  const AcquireStatus* s = FindStatus(idName);
  return s && s->IsAcquirable;
}

bool PlayerWeaponStockManager::IsAcquirableOrAvailable(const ScriptableIdNameObject& item) const {
  return IsAvailable(item.IdName) || IsAcquirable(item.IdName);
}

bool PlayerWeaponStockManager::IsAcquirableAndNotAvailable(const ScriptableIdNameObject& item) const {
  // The operations here set at most one of the two flags, so the second test matters only for a
  // loaded entry that holds both.
  return IsAcquirable(item.IdName) && !IsAvailable(item.IdName);
}

bool PlayerWeaponStockManager::IsWatchedAds(const WeaponData& weapon) const {
  const AcquireStatus* s = FindStatus(weapon.IdName);
  // The test for more than 0 keeps a weapon that asks for no advertisements from counting as
  // earned with 0 watched.
  return s && weapon.numberOfAdsToGet > 0 && s->AdsWatched >= weapon.numberOfAdsToGet;
}

int PlayerWeaponStockManager::GetNumberOfAdsWatched(const WeaponData& weapon) const {
  const AcquireStatus* s = FindStatus(weapon.IdName);
  return s ? s->AdsWatched : 0;
}

void PlayerWeaponStockManager::Awake() {
  SingletonMono::Awake();
  // Only the registered singleton may bind the record and grant items.
  if (I() != this) return;
  _acquireStatuses = &StockData::I().Get<AcquireStatuses>(AcquireStatusesSaveKey);
  // Granted only into an empty store: an item later removed from the list stays owned, and one
  // added to it reaches only fresh stores.
  if (!_acquireStatuses->empty()) return;
  // Each grant skips its own save, so the whole set is written once after the loop.
  for (const auto& item : AutoBoughtItems)
    if (item) Acquire(*item, false);
  StockData::I().Save(AcquireStatusesSaveKey);
}

void PlayerWeaponStockManager::Reflect(Reflector<PlayerWeaponStockManager>& r) {
  r.Field("AutoBoughtItems", &PlayerWeaponStockManager::AutoBoughtItems)
      .Required()
      .Doc("items owned from the first start: at least one weapon and one plane");
}

}  // namespace cg
