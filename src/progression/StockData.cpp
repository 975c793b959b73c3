/*
 * Finds cached records and writes them out as JSON, and sets aside stored text that could not be
 * read. Get and Load in the header call these helpers: Find before loading, Store and ReadText to
 * fetch the text, KeepUnreadable when parsing or reading fails. Saving hands text to the store
 * first and then flushes, and the flush decides the result.
 */
#include "progression/StockData.h"

#include "platform/scene/Runtime.h"
#include "platform/store/KeyValueStore.h"

namespace cg {

StockData::~StockData() = default;

// A linear search in first-load order; the slot stays owned by the cache.
StockData::Slot* StockData::Find(std::string_view key) const {
  for (const auto& s : _savedValues)
    if (s->key == key) return s.get();
  return nullptr;
}

KeyValueStore* StockData::Store(std::string_view forKey) {
  Runtime* runtime = Runtime::Current();
  if (!runtime) {
    Log::Errorf("StockData: no runtime, so no store for '{}'; create the Runtime before using StockData", forKey);
    return nullptr;
  }
  return &runtime->Store();
}

std::string StockData::ReadText(KeyValueStore& store, std::string_view key) {
  std::string text = store.GetString(key);
  if (IsBlank(text)) text.clear();
  return text;
}

namespace {

// The reader's reason quotes the text it stopped at; a damaged record may hold anything there, so
// the log gets one short printable line.
std::string Printable(const std::string& why) {
  // A reason of 161 characters keeps its first 160 and gains "..."; one of exactly 160 is left
  // whole.
  constexpr size_t kMaxReason = 160;
  std::string out;
  for (char c : why) {
    if (out.size() >= kMaxReason) {
      out += "...";
      break;
    }
    const auto u = static_cast<unsigned char>(c);
    out += (u >= 0x20 && u < 0x7f) ? c : '?';
  }
  return out;
}

}  // namespace

void StockData::KeepUnreadable(KeyValueStore& store, std::string_view key, const std::string& text,
                               const std::string& why) {
  // An earlier copy may hold other lost progress; never put this one over it.
  std::string copyKey = std::string(key) + ".unreadable";
  // Stops at a free key or at one already holding this same text, so meeting the same damaged
  // record again adds no further copy. If "K.unreadable" holds other text and "K.unreadable.2" is
  // free, the copy goes to the latter.
  for (int n = 2; store.HasKey(copyKey) && store.GetString(copyKey) != text; ++n)
    copyKey = std::string(key) + ".unreadable." + std::to_string(n);
  store.SetString(copyKey, text);
  Log::Warningf("stored record '{}' cannot be read ({}); the game continues from a fresh record, and the stored "
                "text is kept under '{}' (restore it there by hand once it is repaired)",
                key, Printable(why), copyKey);
}

void StockData::WrongType(std::string_view key) {
  Log::Errorf("StockData: '{}' is cached as another record type; this caller gets a fresh record that is never saved. "
              "Use one record type per key.",
              key);
}

bool StockData::Save(std::string_view key) {
  Slot* s = Find(key);
  if (!s) return false;
  KeyValueStore* store = Store(key);
  if (!store) return false;
  store->SetString(key, ToJsonText(s->Write()));
  return store->Flush();
}

bool StockData::SaveAll() {
  KeyValueStore* store = Store("every record");
  if (!store) return false;
  // Each record is serialised from its live object at this moment, so changes made in place need
  // no separate marking.
  for (const auto& s : _savedValues) store->SetString(s->key, ToJsonText(s->Write()));
  return store->Flush();
}

}  // namespace cg
