#pragma once
// The key-value store that keeps all progress: string keys; string, 32-bit int and float values.
// Changes live in memory until Flush, which makes all of them durable at once or none of them.
//
//   KeyValueStore  the interface the game uses.
//   BufferedStore  the shared in-memory half: the values, and the changes not yet flushed.
//   MemoryStore    for tests: Flush copies into a "flushed" map that a test can inspect or reopen.
//   SqliteStore    DIR/store.sqlite3; opening it never fails (see Open).
//
// Main thread only. A value has one type; a get that asks for another type returns its default
// (a stored "3" is not an int 3, an int 3 is not a float 3). Destroying a store does not flush:
// the game writes only at its save points, so whatever changed since the last Flush is dropped.
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

struct sqlite3;
struct sqlite3_stmt;

namespace cg {

// Alternative index = stored type: 0 "string", 1 "int", 2 "float".
using StoreValue = std::variant<std::string, int32_t, float>;
using StoreValues = std::map<std::string, StoreValue, std::less<>>;

// Name of the type as stored in the file's `type` column.
const char* StoreTypeName(const StoreValue& value);

class KeyValueStore {
 public:
  virtual ~KeyValueStore() = default;

  // Each get returns `def` when the key is absent or holds a value of another type.
  virtual std::string GetString(std::string_view key, std::string_view def = {}) const = 0;
  virtual int32_t GetInt(std::string_view key, int32_t def = 0) const = 0;
  virtual float GetFloat(std::string_view key, float def = 0.f) const = 0;

  // A set replaces the key's value whatever its previous type. Visible to gets at once, durable
  // only after Flush. SetFloat refuses NaN (logged, value unchanged): it has no stored form.
  virtual void SetString(std::string_view key, std::string_view value) = 0;
  virtual void SetInt(std::string_view key, int32_t value) = 0;
  virtual void SetFloat(std::string_view key, float value) = 0;

  // True when the key holds a value of any type.
  virtual bool HasKey(std::string_view key) const = 0;
  virtual void DeleteKey(std::string_view key) = 0;
  virtual void DeleteAll() = 0;

  // Makes every change since the last successful Flush durable, in one transaction. On failure
  // (logged) nothing of it is durable, the changes stay pending and the next Flush retries them.
  virtual bool Flush() = 0;
};

class BufferedStore : public KeyValueStore {
 public:
  std::string GetString(std::string_view key, std::string_view def = {}) const final;
  int32_t GetInt(std::string_view key, int32_t def = 0) const final;
  float GetFloat(std::string_view key, float def = 0.f) const final;
  void SetString(std::string_view key, std::string_view value) final;
  void SetInt(std::string_view key, int32_t value) final;
  void SetFloat(std::string_view key, float value) final;
  bool HasKey(std::string_view key) const final;
  void DeleteKey(std::string_view key) final;
  void DeleteAll() final;
  bool Flush() final;

  // Keys changed or deleted since the last successful Flush (a DeleteAll counts as one).
  size_t PendingCount() const { return _pending.size() + (_clearAll ? 1 : 0); }
  // Every value the gets see now, flushed or not; invalidated by the next change.
  const StoreValues& Values() const { return _values; }

 protected:
  // What a flush must make durable: first, when clearAll, remove every stored key; then each
  // entry is a new value or, when empty, a removal.
  using PendingWrites = std::map<std::string, std::optional<StoreValue>, std::less<>>;
  struct Changes {
    bool clearAll;
    const PendingWrites& writes;
  };
  // Returns true only when all of `changes` is durable; on false none of it may be (and the
  // implementation has logged why).
  virtual bool Commit(const Changes& changes) = 0;
  // Fills the values while opening, before the store is handed out; not a change.
  void Load(std::string key, StoreValue value);

 private:
  void Set(std::string_view key, StoreValue value);

  StoreValues _values;
  PendingWrites _pending;
  bool _clearAll = false;
};

class MemoryStore final : public BufferedStore {
 public:
  MemoryStore() = default;
  // Starts as a store reopened over `flushed`, e.g. the Flushed() of an earlier MemoryStore.
  explicit MemoryStore(StoreValues flushed);
  ~MemoryStore() override;

  // What would be in the file: the state after the last successful Flush.
  const StoreValues& Flushed() const { return _flushed; }
  // While set, every Flush fails with `reason` in the log, as a store with a broken disk would.
  void SetFlushFails(bool fails, std::string reason = "flush failure simulated");

 protected:
  bool Commit(const Changes& changes) override;

 private:
  StoreValues _flushed;
  bool _flushFails = false;
  std::string _failReason;
};

class SqliteStore final : public BufferedStore {
 public:
  // Opens or creates DIR/store.sqlite3 (and DIR) and reads every row. Never returns null and
  // never deletes a file: a file that cannot be opened or fails its checks is renamed, with its
  // side files, to store.sqlite3.corrupt-<unix seconds> (error logged) and a fresh file started;
  // if no file can be used at all, the result is a MemoryStore whose flushes fail, so the game
  // runs without saving (error logged). A file that can be read but not written is not set aside:
  // its rows are loaded into a MemoryStore whose flushes fail (error logged), so the game plays on
  // from the stored progress without saving. A table whose declared column types would change
  // values on the way in or out (a key that is not TEXT, a value with a type) counts as failing
  // the checks. A row that is not a value of its type is skipped with a warning and stays in the
  // file until its key is set or deleted.
  static std::unique_ptr<KeyValueStore> Open(const std::string& dir);
  ~SqliteStore() override;
  SqliteStore(const SqliteStore&) = delete;
  SqliteStore& operator=(const SqliteStore&) = delete;

  // DIR/store.sqlite3 as opened.
  const std::string& Path() const { return _path; }

  // The prepared statements, reused by every flush; defined beside the implementation.
  struct Statements;

 protected:
  bool Commit(const Changes& changes) override;

 private:
  SqliteStore(std::string path, sqlite3* db, std::unique_ptr<Statements> statements);

  std::string _path;
  sqlite3* _db = nullptr;
  std::unique_ptr<Statements> _statements;
};

}  // namespace cg
