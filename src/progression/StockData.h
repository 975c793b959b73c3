#pragma once
// The process-wide cache of the records kept in the key-value store. A record is read from the
// store once, at its first Get; the object handed out is the one the cache keeps, so every change a
// caller makes in place is what the next Save or SaveAll writes. Nothing reaches the store except
// at those calls.
//
// The store is the one of the current runtime (Runtime::Current()->Store()): the program installs
// its SQLite store there with Runtime::SetStore before the first scene loads; a test keeps the
// runtime's in-memory store or hands in its own. The cache outlives runtimes: a test that builds
// a second runtime (a "restart") calls StockData::ResetForTests() first.
//
// A stored text that is empty or white space is no record: the default object is used. A text that
// cannot be read as its record (not JSON, JSON null, a member of the wrong kind) also yields the
// default object, with a warning; before anything can overwrite it, the text is copied to the key
// followed by ".unreadable" (".unreadable.2", ... when an earlier, different copy sits there), so
// it reaches the file in the same flush that replaces the original. Main thread only.
#include "common/Singleton.h"
#include "platform/core/Json.h"
#include "platform/core/Log.h"
#include "progression/StoredForm.h"

#include <cassert>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <typeinfo>
#include <utility>
#include <vector>

namespace cg {

class KeyValueStore;

class StockData : public Singleton<StockData> {
 public:
  ~StockData();

  // The cached record under `key`, loaded with T's default constructor as the default on first use.
  // The reference stays valid until ResetForTests. Asking for a key cached as another type is a
  // programming mistake (asserted).
  template <StoredRecordType T>
  T& Get(std::string_view key) {
    return Get<T>(key, [] { return T(); });
  }
  // As above; `constructor()` makes the default object when the store holds no readable record.
  template <StoredRecordType T, class F>
  T& Get(std::string_view key, F&& constructor);

  // Reads the record under `key` from the store without touching the cache (see the top of the
  // file for absent and unreadable texts). With no current runtime: `constructor()`, logged.
  template <StoredRecordType T, class F>
  static T Load(std::string_view key, F&& constructor);

  // Writes the cached record under `key` and flushes the store. A key never loaded writes nothing
  // and does not flush. True when the record is durable; false when nothing was written or the
  // flush failed (the store logged why and retries the write at its next flush).
  bool Save(std::string_view key);
  // Writes every cached record, in the order they were first loaded, then flushes once. True when
  // all of them are durable (also when none is cached).
  bool SaveAll();

  // True when `key` has been loaded into the cache.
  bool Holds(std::string_view key) const { return Find(key) != nullptr; }

 private:
  friend class Singleton<StockData>;
  StockData() = default;

  struct Slot {
    Slot(std::string k, std::type_index t) : key(std::move(k)), type(t) {}
    virtual ~Slot() = default;
    virtual Json Write() const = 0;
    std::string key;
    std::type_index type;
  };
  template <class T>
  struct SlotOf final : Slot {
    SlotOf(std::string k, T v) : Slot(std::move(k), typeid(T)), value(std::move(v)) {}
    Json Write() const override { return StoredRecord<T>::Write(value); }
    T value;
  };

  Slot* Find(std::string_view key) const;
  // The current runtime's store, or null (logged) when no runtime exists.
  static KeyValueStore* Store(std::string_view forKey);
  // The stored text under `key`; empty when absent or blank.
  static std::string ReadText(KeyValueStore& store, std::string_view key);
  static void KeepUnreadable(KeyValueStore& store, std::string_view key, const std::string& text,
                             const std::string& why);
  static void WrongType(std::string_view key);

  std::vector<std::unique_ptr<Slot>> _savedValues;  // in first-load order
  std::vector<std::unique_ptr<Slot>> _strays;       // handed out after a type mismatch; never saved
};

template <StoredRecordType T, class F>
T& StockData::Get(std::string_view key, F&& constructor) {
  if (Slot* s = Find(key)) {
    if (s->type == std::type_index(typeid(T))) return static_cast<SlotOf<T>*>(s)->value;
    assert(false && "StockData::Get: the key is cached as another record type");
    WrongType(key);
    auto stray = std::make_unique<SlotOf<T>>(std::string(key), constructor());
    T& value = stray->value;
    _strays.push_back(std::move(stray));
    return value;
  }
  auto slot = std::make_unique<SlotOf<T>>(std::string(key), Load<T>(key, std::forward<F>(constructor)));
  T& value = slot->value;
  _savedValues.push_back(std::move(slot));
  return value;
}

template <StoredRecordType T, class F>
T StockData::Load(std::string_view key, F&& constructor) {
  KeyValueStore* store = Store(key);
  if (!store) return constructor();
  const std::string text = ReadText(*store, key);
  if (text.empty()) return constructor();
  std::string why;
  if (auto j = ParseJson(text, &why)) {
    T record{};
    if (StoredRecord<T>::Read(*j, record, why)) return record;
  }
  KeepUnreadable(*store, key, text, why);
  return constructor();
}

}  // namespace cg
