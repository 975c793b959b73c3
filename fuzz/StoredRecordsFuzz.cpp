// The stored records as the game reads them at start-up: any text under a record's key must give
// either the record it holds or the fallback with the text kept under ".unreadable", and a record
// that was read must write a text that reads back as the same record.
#include "platform/core/Json.h"
#include "platform/core/Log.h"
#include "platform/scene/Runtime.h"
#include "platform/store/KeyValueStore.h"
#include "progression/PlaneUpgradeManager.h"
#include "progression/PlayerDataSave.h"
#include "progression/PlayerWeaponStockManager.h"
#include "progression/StockData.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

namespace {

using namespace cg;

[[noreturn]] void Fault(const char* what, const std::string& key) {
  std::fprintf(stderr, "stored-record fuzz: %s (key %s)\n", what, key.c_str());
  std::abort();
}

template <class T>
bool Same(const T& a, const T& b) {
  return ToJsonText(StoredRecord<T>::Write(a)) == ToJsonText(StoredRecord<T>::Write(b));
}

template <class T>
void Check(Runtime& rt, const std::string& key, const std::string& text, const T& marker) {
  auto owned = std::make_unique<MemoryStore>(StoreValues{{key, text}});
  MemoryStore& store = *owned;
  rt.SetStore(std::move(owned));
  const T got = StockData::Load<T>(key, [&] { return marker; });

  // What the record type itself makes of the text, without the store around it.
  T direct{};
  std::string why;
  const auto parsed = ParseJson(text, &why);
  const bool readable = !IsBlank(text) && parsed && StoredRecord<T>::Read(*parsed, direct, why);
  const bool copied = store.HasKey(key + ".unreadable");
  if (readable) {
    if (!Same(got, direct)) Fault("a readable text did not load as what it holds", key);
    if (copied) Fault("a readable text was copied aside", key);
    // Written and read again, the record is unchanged: a save never loses what was loaded.
    T again{};
    const auto written = ParseJson(ToJsonText(StoredRecord<T>::Write(got)), &why);
    if (!written || !StoredRecord<T>::Read(*written, again, why) || !Same(got, again))
      Fault("a loaded record does not survive its own save", key);
  } else {
    if (!Same(got, marker)) Fault("an unreadable text did not give the fallback", key);
    if (!IsBlank(text) && (!copied || store.GetString(key + ".unreadable") != text))
      Fault("an unreadable text was not kept byte for byte", key);
    if (IsBlank(text) && copied) Fault("a blank text was copied aside", key);
  }
}

Runtime* g_runtime = nullptr;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  Log::SetConsoleEnabled(false);
  g_runtime = new Runtime();  // lives for the whole run, as the game's does
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  PlayerDataSave player;
  player.currentMoney = -1;
  player.currentPlaneKey = "fallback";
  Check(*g_runtime, std::string(kPlayerDataSaveKey), text, player);
  Check(*g_runtime, std::string(PlayerWeaponStockManager::AcquireStatusesSaveKey), text,
        AcquireStatuses{{"fallback", {true, true, -1}}});
  Check(*g_runtime, std::string(PlaneUpgradeManager::BoughtStatusSaveKey), text,
        BoughtStatuses{{"fallback", {-1}}});
  return 0;
}
