#pragma once
// The ownership store: which items the player owns, which are offered for a single rewarded
// advertisement, and how many advertisements were watched toward an item. Keyed by IdName only,
// so weapons and planes share it. Its dictionary is StockData's record "AcquireStatuses"; an
// operation with its save flag set writes that key alone and flushes.
#include "common/SingletonMono.h"
#include "progression/CheckedAssetList.h"
#include "progression/ScriptableIdNameObject.h"
#include "progression/StoredForm.h"

#include <map>
#include <span>
#include <string>
#include <string_view>

namespace cg {

class WeaponData;

struct AcquireStatus {
  bool IsBought = false;      // owned
  bool IsAcquirable = false;  // offered for a single rewarded advertisement
  int AdsWatched = 0;         // toward WeaponData::numberOfAdsToGet

  template <class Self, class Visitor>
  static void VisitStored(Self& r, Visitor& v) {
    v("IsBought", r.IsBought);
    v("IsAcquirable", r.IsAcquirable);
    v("AdsWatched", r.AdsWatched);
  }
  bool operator==(const AcquireStatus&) const = default;
};

// Item IdName -> status. An item without an entry is neither owned nor acquirable.
using AcquireStatuses = std::map<std::string, AcquireStatus, std::less<>>;

// The items owned from the first start: every entry names an item, and at least one weapon and one
// plane are among them (the start-up repair picks from them).
struct AutoBoughtItemsRule {
  static void Check(std::span<const AssetRef<ScriptableIdNameObject>> list, ReadContext& ctx);
};

class PlayerWeaponStockManager final : public SingletonMono<PlayerWeaponStockManager> {
 public:
  using SingletonMono::SingletonMono;

  static constexpr std::string_view AcquireStatusesSaveKey = "AcquireStatuses";

  CheckedAssetList<ScriptableIdNameObject, AutoBoughtItemsRule> AutoBoughtItems;

  // The entry becomes { owned, not acquirable, 0 ads }, whatever it was.
  void Acquire(const ScriptableIdNameObject& item, bool save) { Acquire(item.IdName, save); }
  void Acquire(std::string_view idName, bool save);
  // Unless owned or already acquirable (then nothing happens and nothing is saved), the entry
  // becomes { not owned, acquirable, 0 ads }.
  void AddToAcquirable(const ScriptableIdNameObject& item, bool save) { AddToAcquirable(item.IdName, save); }
  void AddToAcquirable(std::string_view idName, bool save);
  // One more advertisement watched; once IsWatchedAds holds, the weapon becomes owned (count 0).
  void AddWatchAd(const WeaponData& weapon, bool save);

  bool IsAvailable(const ScriptableIdNameObject& item) const { return IsAvailable(item.IdName); }
  bool IsAvailable(std::string_view idName) const;
  bool IsAcquirable(std::string_view idName) const;
  bool IsAcquirableOrAvailable(const ScriptableIdNameObject& item) const;
  bool IsAcquirableAndNotAvailable(const ScriptableIdNameObject& item) const;
  // An entry exists, the weapon is offered for ads (numberOfAdsToGet > 0) and enough were watched.
  bool IsWatchedAds(const WeaponData& weapon) const;
  int GetNumberOfAdsWatched(const WeaponData& weapon) const;

  // The entry of an item, or null; valid until the next change of the store.
  const AcquireStatus* FindStatus(std::string_view idName) const;

  // Registers the singleton, loads the record and, while it is empty, grants AutoBoughtItems.
  void Awake() override;

  static void Reflect(Reflector<PlayerWeaponStockManager>& r);

 private:
  AcquireStatuses& Statuses() const;
  void SaveIf(bool save) const;

  AcquireStatuses* _acquireStatuses = nullptr;  // StockData's record, from Awake on
};

}  // namespace cg
