/*
 * Keeps two views of the data: the values that gets read, and the pending changes that the next
 * flush hands to Commit. Every set or delete updates both, while Load fills only the values, so
 * freshly opened data is not pending. MemoryStore supplies a Commit that applies the changes to a
 * second map.
 */
#include "platform/store/KeyValueStore.h"

#include "platform/core/Log.h"

#include <cmath>

namespace cg {

const char* StoreTypeName(const StoreValue& value) {
  switch (value.index()) {
    case 0: return "string";
    case 1: return "int";
    default: return "float";
  }
}

namespace {

// Gives null both for an absent key and for a value of another type, which is how the getters fall
// back to their default in either case.
template <class T, class Map>
const T* Find(const Map& values, std::string_view key) {
  auto it = values.find(key);
  return it == values.end() ? nullptr : std::get_if<T>(&it->second);
}

}  // namespace

std::string BufferedStore::GetString(std::string_view key, std::string_view def) const {
  const std::string* v = Find<std::string>(_values, key);
  return v ? *v : std::string(def);
}

int32_t BufferedStore::GetInt(std::string_view key, int32_t def) const {
  const int32_t* v = Find<int32_t>(_values, key);
  return v ? *v : def;
}

float BufferedStore::GetFloat(std::string_view key, float def) const {
  const float* v = Find<float>(_values, key);
  return v ? *v : def;
}

void BufferedStore::SetString(std::string_view key, std::string_view value) { Set(key, std::string(value)); }

void BufferedStore::SetInt(std::string_view key, int32_t value) { Set(key, value); }

void BufferedStore::SetFloat(std::string_view key, float value) {
  if (std::isnan(value)) {
    // The file would store NaN as NULL, which the schema refuses: accepting it here would make
    // every later flush fail.
    Log::Errorf("Store: SetFloat(\"{}\", NaN) ignored; the key keeps its value. Check the computation "
                "that produced the NaN.", key);
    return;
  }
  Set(key, value);
}

// Only the latest value per key is kept: setting a key to 1 and then to 2 leaves one pending
// write, of 2.
void BufferedStore::Set(std::string_view key, StoreValue value) {
  auto it = _values.find(key);
  if (it == _values.end()) it = _values.emplace(std::string(key), StoreValue{}).first;
  it->second = value;
  auto p = _pending.find(key);
  if (p == _pending.end()) p = _pending.emplace(std::string(key), std::nullopt).first;
  p->second = std::move(value);
}

bool BufferedStore::HasKey(std::string_view key) const { return _values.find(key) != _values.end(); }

void BufferedStore::DeleteKey(std::string_view key) {
  if (auto it = _values.find(key); it != _values.end()) _values.erase(it);
  if (_clearAll) {
    // The pending DeleteAll already removes it from the file.
    if (auto p = _pending.find(key); p != _pending.end()) _pending.erase(p);
    return;
  }
  // Recorded even when the key is not among the values: the file may hold a row for it that was
  // skipped at open as unreadable, and a delete should remove that too.
  auto p = _pending.find(key);
  if (p == _pending.end()) p = _pending.emplace(std::string(key), std::nullopt).first;
  // An empty optional marks a removal, and it replaces any unflushed write of the same key.
  p->second.reset();
}

void BufferedStore::DeleteAll() {
  _values.clear();
  // Earlier writes are moot once everything is cleared, while later ones collect here and are
  // applied after the clear. Setting a, calling DeleteAll, then setting b leaves just b pending
  // and a PendingCount of 2.
  _pending.clear();
  _clearAll = true;
}

bool BufferedStore::Flush() {
  if (!_clearAll && _pending.empty()) return true;
  // Changes refers to _pending without copying it, so the map may be cleared only after Commit has
  // succeeded; on failure it stays whole for the retry.
  if (!Commit(Changes{_clearAll, _pending})) return false;
  _pending.clear();
  _clearAll = false;
  return true;
}

void BufferedStore::Load(std::string key, StoreValue value) { _values.insert_or_assign(std::move(key), std::move(value)); }

// ---- MemoryStore --------------------------------------------------------------------------------

MemoryStore::MemoryStore(StoreValues flushed) : _flushed(std::move(flushed)) {
  for (const auto& [key, value] : _flushed) Load(key, value);
}

MemoryStore::~MemoryStore() = default;

void MemoryStore::SetFlushFails(bool fails, std::string reason) {
  _flushFails = fails;
  _failReason = std::move(reason);
}

bool MemoryStore::Commit(const Changes& changes) {
  // Tested before _flushed is touched, so a failed flush leaves no part of the changes behind.
  if (_flushFails) {
    Log::Errorf("Store: flush failed ({}); {} change(s) stay pending for the next flush.", _failReason,
                PendingCount());
    return false;
  }
  // The clear must come first, or it would wipe out the writes made after DeleteAll.
  if (changes.clearAll) _flushed.clear();
  for (const auto& [key, value] : changes.writes) {
    if (value) {
      _flushed.insert_or_assign(key, *value);
    } else if (auto it = _flushed.find(key); it != _flushed.end()) {
      _flushed.erase(it);
    }
  }
  return true;
}

}  // namespace cg
