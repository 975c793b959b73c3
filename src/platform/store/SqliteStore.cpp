#include "platform/core/Log.h"
#include "platform/store/KeyValueStore.h"

#include <sqlite3.h>

#include <array>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <limits>
#include <set>
#include <vector>

namespace cg {

namespace fs = std::filesystem;

struct SqliteStore::Statements {
  sqlite3_stmt* begin = nullptr;
  sqlite3_stmt* commit = nullptr;
  sqlite3_stmt* rollback = nullptr;
  sqlite3_stmt* upsert = nullptr;
  sqlite3_stmt* remove = nullptr;
  sqlite3_stmt* clear = nullptr;

  ~Statements() {
    for (sqlite3_stmt* s : {begin, commit, rollback, upsert, remove, clear}) sqlite3_finalize(s);
  }
};

namespace {

constexpr const char* kFileName = "store.sqlite3";
constexpr const char* kCreateTable =
    "CREATE TABLE kv(key TEXT PRIMARY KEY NOT NULL, "
    "type TEXT NOT NULL CHECK (type IN ('string','int','float')), value NOT NULL)";
// Long enough to ride out a checkpoint of another connection, short enough not to stall a frame
// for long when another process really holds the file.
constexpr int kBusyTimeoutMs = 250;
// Side files SQLite keeps beside a database; they belong to it and move with it.
constexpr std::array<const char*, 3> kSideSuffixes = {"-wal", "-shm", "-journal"};
// Unreadable rows are each named in the log up to this count, then summarised.
constexpr int kMaxSkipWarnings = 10;

enum class Failure {
  None,
  Unusable,  // the file is damaged or not ours: set it aside and start fresh
  InUse,     // another connection holds it, or the process is out of memory: leave it alone
  ReadOnly,  // sound as far as we know, but we may not write it: read it, never set it aside
};

Failure Classify(int rc) {
  switch (rc & 0xff) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
    case SQLITE_NOMEM:
      return Failure::InUse;
    default:
      return Failure::Unusable;
  }
}

struct Attempt {
  sqlite3* db = nullptr;
  std::unique_ptr<SqliteStore::Statements> statements;
  std::vector<std::pair<std::string, StoreValue>> rows;
  Failure failure = Failure::None;
  std::string reason;

  bool Fail(Failure f, std::string why) {
    failure = f;
    reason = std::move(why);
    return false;
  }
  bool FailSql(int rc, const std::string& what) {
    return Fail(Classify(rc), what + ": " + (db ? sqlite3_errmsg(db) : sqlite3_errstr(rc)));
  }
  // Closes without touching the file further: no checkpoint, so a damaged database and its log
  // are kept exactly as found.
  void Close() {
    statements.reset();
    if (!db) return;
    sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    sqlite3_close_v2(db);
    db = nullptr;
  }
};

// Runs a statement without parameters; returns the first column of the first row in `firstRow`.
int Exec(sqlite3* db, const char* sql, std::string* firstRow = nullptr) {
  sqlite3_stmt* stmt = nullptr;
  int rc = sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr);
  if (rc != SQLITE_OK) return rc;
  bool first = true;
  while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
    if (first && firstRow) {
      const unsigned char* text = sqlite3_column_text(stmt, 0);
      *firstRow = text ? reinterpret_cast<const char*>(text) : "";
    }
    first = false;
  }
  sqlite3_finalize(stmt);
  return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

std::string Lower(std::string s) {
  for (char& c : s) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  return s;
}

// The column affinity SQLite derives from a declared type, by its documented rules.
enum class Affinity { Integer, Text, Blob, Real, Numeric };

Affinity AffinityOf(const std::string& declared) {
  const std::string t = Lower(declared);
  auto has = [&](const char* part) { return t.find(part) != std::string::npos; };
  if (has("int")) return Affinity::Integer;
  if (has("char") || has("clob") || has("text")) return Affinity::Text;
  if (t.empty() || has("blob")) return Affinity::Blob;
  if (has("real") || has("floa") || has("doub")) return Affinity::Real;
  return Affinity::Numeric;
}

// The table must be one we can read and upsert into: exactly the columns key, type, value, with
// key the primary key. A missing table is created (the database is sound, just new to us).
bool CheckSchema(Attempt& a) {
  sqlite3_stmt* stmt = nullptr;
  int rc = sqlite3_prepare_v2(a.db, "SELECT type FROM sqlite_master WHERE lower(name) = 'kv'", -1, &stmt,
                              nullptr);
  if (rc != SQLITE_OK) return a.FailSql(rc, "reading the schema");
  std::string kind;
  bool found = false;
  while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
    found = true;
    const unsigned char* t = sqlite3_column_text(stmt, 0);
    kind = t ? reinterpret_cast<const char*>(t) : "";
  }
  sqlite3_finalize(stmt);
  if (rc != SQLITE_DONE) return a.FailSql(rc, "reading the schema");

  if (!found) {
    rc = Exec(a.db, kCreateTable);
    return rc == SQLITE_OK || a.FailSql(rc, "creating table kv");
  }
  if (kind != "table") return a.Fail(Failure::Unusable, "'kv' is a " + kind + ", not a table");

  rc = sqlite3_prepare_v2(a.db, "PRAGMA table_info(kv)", -1, &stmt, nullptr);
  if (rc != SQLITE_OK) return a.FailSql(rc, "reading the columns of kv");
  std::set<std::string> columns;
  std::string primaryKey;
  int primaryKeyColumns = 0;
  int count = 0;
  std::string badType;
  while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
    ++count;
    const unsigned char* n = sqlite3_column_text(stmt, 1);
    std::string name = Lower(n ? reinterpret_cast<const char*>(n) : "");
    columns.insert(name);
    const unsigned char* d = sqlite3_column_text(stmt, 2);
    const std::string declared = d ? reinterpret_cast<const char*>(d) : "";
    // A key column of another affinity turns keys that look like numbers into numbers (or, as the
    // rowid of INTEGER PRIMARY KEY, refuses text keys), and a value column with any affinity but
    // none converts between text and numbers: either way a flush would fail or a saved value would
    // come back as another type and be skipped.
    if (badType.empty() && name == "key" && AffinityOf(declared) != Affinity::Text) {
      badType = "column key is declared '" + declared + "', not TEXT";
    } else if (badType.empty() && name == "value" && AffinityOf(declared) != Affinity::Blob) {
      badType = "column value is declared '" + declared + "'; it must have no type, so values keep their own";
    }
    if (sqlite3_column_int(stmt, 5) != 0) {
      ++primaryKeyColumns;
      primaryKey = name;
    }
  }
  sqlite3_finalize(stmt);
  if (rc != SQLITE_DONE) return a.FailSql(rc, "reading the columns of kv");
  if (count != 3 || columns != std::set<std::string>{"key", "type", "value"} || primaryKeyColumns != 1 ||
      primaryKey != "key") {
    return a.Fail(Failure::Unusable, "table kv does not have the columns (key PRIMARY KEY, type, value)");
  }
  if (!badType.empty()) return a.Fail(Failure::Unusable, "table kv: " + badType);
  return true;
}

bool Prepare(Attempt& a) {
  a.statements = std::make_unique<SqliteStore::Statements>();
  auto& s = *a.statements;
  const std::pair<sqlite3_stmt**, const char*> all[] = {
      {&s.begin, "BEGIN IMMEDIATE"},
      {&s.commit, "COMMIT"},
      {&s.rollback, "ROLLBACK"},
      {&s.upsert,
       "INSERT INTO kv(key, type, value) VALUES (?1, ?2, ?3) "
       "ON CONFLICT(key) DO UPDATE SET type = excluded.type, value = excluded.value"},
      {&s.remove, "DELETE FROM kv WHERE key = ?1"},
      {&s.clear, "DELETE FROM kv"},
  };
  for (const auto& [stmt, sql] : all) {
    int rc = sqlite3_prepare_v3(a.db, sql, -1, SQLITE_PREPARE_PERSISTENT, stmt, nullptr);
    if (rc != SQLITE_OK) return a.FailSql(rc, std::string("preparing \"") + sql + "\"");
  }
  return true;
}

// Why a row cannot be read as a value, or empty when it can (then `out` holds it).
std::string ReadValue(sqlite3_stmt* stmt, StoreValue& out) {
  const unsigned char* t = sqlite3_column_text(stmt, 1);
  std::string type = t ? reinterpret_cast<const char*>(t) : "";
  int valueType = sqlite3_column_type(stmt, 2);
  if (type == "string") {
    if (valueType != SQLITE_TEXT) return "type 'string' without a text value";
    const char* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 2));
    out = std::string(text, static_cast<size_t>(sqlite3_column_bytes(stmt, 2)));
    return {};
  }
  if (type == "int") {
    if (valueType != SQLITE_INTEGER) return "type 'int' without an integer value";
    sqlite3_int64 v = sqlite3_column_int64(stmt, 2);
    if (v < std::numeric_limits<int32_t>::min() || v > std::numeric_limits<int32_t>::max()) {
      return "int value " + std::to_string(v) + " outside the 32-bit range";
    }
    out = static_cast<int32_t>(v);
    return {};
  }
  if (type == "float") {
    // An integer is a number too; another program may have written 3 for 3.0.
    if (valueType != SQLITE_FLOAT && valueType != SQLITE_INTEGER) return "type 'float' without a number";
    double v = sqlite3_column_double(stmt, 2);
    if (std::isfinite(v) && std::abs(v) > std::numeric_limits<float>::max()) {
      return "float value outside the range of a float";
    }
    out = static_cast<float>(v);
    return {};
  }
  return "unknown type '" + type + "'";
}

bool LoadRows(Attempt& a, const std::string& path) {
  sqlite3_stmt* stmt = nullptr;
  int rc = sqlite3_prepare_v2(a.db, "SELECT key, type, value FROM kv", -1, &stmt, nullptr);
  if (rc != SQLITE_OK) return a.FailSql(rc, "reading kv");
  int skipped = 0;
  while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
    std::string why;
    StoreValue value;
    if (sqlite3_column_type(stmt, 0) != SQLITE_TEXT) {
      why = "key is not text";
    } else {
      why = ReadValue(stmt, value);
    }
    const char* k = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
    std::string key = k ? std::string(k, static_cast<size_t>(sqlite3_column_bytes(stmt, 0))) : std::string();
    if (why.empty()) {
      a.rows.emplace_back(std::move(key), std::move(value));
      continue;
    }
    if (++skipped <= kMaxSkipWarnings) {
      Log::Warningf("Store: row \"{}\" of {} skipped ({}); the key reads as absent until it is set again.",
                    key, path, why);
    }
  }
  sqlite3_finalize(stmt);
  if (rc != SQLITE_DONE) return a.FailSql(rc, "reading kv");
  if (skipped > kMaxSkipWarnings) {
    Log::Warningf("Store: {} unreadable rows of {} skipped in all.", skipped, path);
  }
  return true;
}

// Runs the integrity check; `damage` is empty when the file is sound, else the first problem in
// one line. Rows that break the table's constraints are not damage: they are skipped at load.
int CheckIntegrity(sqlite3* db, std::string& damage) {
  sqlite3_stmt* stmt = nullptr;
  int rc = sqlite3_prepare_v2(db, "PRAGMA integrity_check(1000)", -1, &stmt, nullptr);
  if (rc != SQLITE_OK) return rc;
  int problems = 0;
  while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
    const unsigned char* t = sqlite3_column_text(stmt, 0);
    std::string text = t ? reinterpret_cast<const char*>(t) : "";
    size_t start = 0;
    while (start <= text.size()) {
      size_t end = text.find('\n', start);
      if (end == std::string::npos) end = text.size();
      std::string line = text.substr(start, end - start);
      start = end + 1;
      if (line.empty() || line == "ok" || line.rfind("*** in database", 0) == 0 ||
          line.rfind("CHECK constraint failed in ", 0) == 0 || line.rfind("NULL value in ", 0) == 0) {
        continue;
      }
      if (++problems == 1) damage = line;
    }
  }
  sqlite3_finalize(stmt);
  if (problems > 1) damage += " (and " + std::to_string(problems - 1) + " more)";
  return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

bool TryOpen(Attempt& a, const std::string& path) {
  int rc = sqlite3_open_v2(path.c_str(), &a.db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  if (rc != SQLITE_OK) return a.FailSql(rc, "opening");
  sqlite3_extended_result_codes(a.db, 1);
  sqlite3_busy_timeout(a.db, kBusyTimeoutMs);
  if (sqlite3_db_readonly(a.db, "main") == 1) return a.Fail(Failure::ReadOnly, "the file is read-only");

  // The first statement that reads the file; a file that is not a database fails here.
  rc = Exec(a.db, "SELECT count(*) FROM sqlite_master");
  if (rc != SQLITE_OK) return a.FailSql(rc, "reading the file");
  rc = Exec(a.db, "PRAGMA synchronous=FULL");
  if (rc != SQLITE_OK) return a.FailSql(rc, "setting synchronous=FULL");

  // Everything up to the journal switch only reads, so a file found unusable is set aside as it
  // was found (the switch rewrites the header).
  std::string damage;
  rc = CheckIntegrity(a.db, damage);
  if (rc != SQLITE_OK) return a.FailSql(rc, "checking integrity");
  if (!damage.empty()) return a.Fail(Failure::Unusable, "integrity check: " + damage);
  if (!CheckSchema(a) || !Prepare(a) || !LoadRows(a, path)) return false;

  std::string mode;
  rc = Exec(a.db, "PRAGMA journal_mode=WAL", &mode);
  if (rc != SQLITE_OK) return a.FailSql(rc, "setting the journal mode");
  if (Lower(mode) != "wal") {
    Log::Warningf("Store: {} cannot use a write-ahead log here (journal mode {}); flushes stay atomic but are "
                  "slower.", path, mode);
  }
  return true;
}

bool Exists(const fs::path& p) {
  std::error_code ec;
  return fs::exists(fs::symlink_status(p, ec));
}

// Moves the database and its side files to store.sqlite3.corrupt-<unix seconds>[-N]; returns the
// new name, or nullopt (with `why`) when they could not all be moved, in which case none is.
std::optional<std::string> SetAside(const std::string& path, std::string& why) {
  auto seconds = std::chrono::duration_cast<std::chrono::seconds>(
                     std::chrono::system_clock::now().time_since_epoch()).count();
  const std::string base = path + ".corrupt-" + std::to_string(seconds);
  std::string target;
  for (int n = 0;; ++n) {
    target = n == 0 ? base : base + "-" + std::to_string(n);
    bool taken = Exists(target);
    for (const char* suffix : kSideSuffixes) taken = taken || Exists(target + suffix);
    if (!taken) break;
  }

  // Side files first: a log left under the old name would be replayed into the fresh database.
  std::vector<std::pair<std::string, std::string>> moved;
  auto undo = [&] {
    std::error_code ignored;
    for (auto it = moved.rbegin(); it != moved.rend(); ++it) fs::rename(it->second, it->first, ignored);
  };
  for (const char* suffix : kSideSuffixes) {
    if (!Exists(path + suffix)) continue;
    std::error_code ec;
    fs::rename(path + suffix, target + suffix, ec);
    if (ec) {
      why = "renaming " + path + suffix + ": " + ec.message();
      undo();
      return std::nullopt;
    }
    moved.emplace_back(path + suffix, target + suffix);
  }
  std::error_code ec;
  fs::rename(path, target, ec);
  if (ec) {
    why = "renaming " + path + ": " + ec.message();
    undo();
    return std::nullopt;
  }
  return target;
}

std::unique_ptr<KeyValueStore> Unsaved(const std::string& dir) {
  auto store = std::make_unique<MemoryStore>();
  store->SetFlushFails(true, "no store file in " + dir + " could be used; this session is not saved");
  return store;
}

// A file we may read but not write keeps the player's progress: it is loaded into memory, so the
// game plays on from it, and every flush fails (logged) instead of the file being set aside as
// damaged. Null when it cannot even be read; the caller then runs unsaved on nothing.
std::unique_ptr<KeyValueStore> ReadOnlyCopy(const std::string& path, std::string& why) {
  Attempt a;
  int rc = sqlite3_open_v2(path.c_str(), &a.db, SQLITE_OPEN_READONLY, nullptr);
  bool ok = rc == SQLITE_OK || a.FailSql(rc, "opening read-only");
  if (ok) {
    sqlite3_extended_result_codes(a.db, 1);
    sqlite3_busy_timeout(a.db, kBusyTimeoutMs);
    std::string damage;
    rc = CheckIntegrity(a.db, damage);
    ok = rc == SQLITE_OK || a.FailSql(rc, "checking integrity");
    if (ok && !damage.empty()) ok = a.Fail(Failure::Unusable, "integrity check: " + damage);
  }
  std::string table;
  if (ok) {
    rc = Exec(a.db, "SELECT type FROM sqlite_master WHERE lower(name) = 'kv'", &table);
    ok = rc == SQLITE_OK || a.FailSql(rc, "reading the schema");
  }
  // A database without the table holds nothing of ours; one with a table we cannot read is left
  // as it is, since nothing is written to it this session anyway.
  if (ok && !table.empty()) ok = CheckSchema(a) && LoadRows(a, path);
  a.Close();
  if (!ok) {
    why = a.reason;
    return nullptr;
  }
  StoreValues values;
  for (auto& [key, value] : a.rows) values.insert_or_assign(std::move(key), std::move(value));
  auto store = std::make_unique<MemoryStore>(std::move(values));
  store->SetFlushFails(true, path + " is read-only; this session is not saved");
  return store;
}

}  // namespace

std::unique_ptr<KeyValueStore> SqliteStore::Open(const std::string& dir) {
  if (dir.empty()) {
    Log::Error("Store: no data directory given; the game runs without saving. Pass --data-dir DIR.");
    return Unsaved("(none)");
  }
  std::error_code ec;
  if (fs::create_directories(dir, ec)) {
    fs::permissions(dir, fs::perms::owner_all, fs::perm_options::replace, ec);
  }
  if (!fs::is_directory(dir)) {
    Log::Errorf("Store: cannot create the data directory {} ({}); the game runs without saving this session. "
                "Choose a writable --data-dir.", dir, ec ? ec.message() : "not a directory");
    return Unsaved(dir);
  }
  const std::string path = (fs::path(dir) / kFileName).string();

  for (int round = 0; round < 2; ++round) {
    const bool existed = Exists(path);
    Attempt a;
    if (TryOpen(a, path)) {
      auto store = std::unique_ptr<SqliteStore>(new SqliteStore(path, a.db, std::move(a.statements)));
      for (auto& [key, value] : a.rows) store->Load(std::move(key), std::move(value));
      Log::Infof("Store: opened {} ({} keys).", path, store->Values().size());
      return store;
    }
    a.Close();
    if (a.failure == Failure::ReadOnly) {
      std::string why;
      std::unique_ptr<KeyValueStore> copy = ReadOnlyCopy(path, why);
      if (!copy) {
        Log::Errorf("Store: {} is read-only and cannot be read ({}); the game runs without saving this session. "
                    "Make the file and {} writable.", path, why, dir);
        return Unsaved(dir);
      }
      Log::Errorf("Store: {} is read-only; progress is loaded from it, but nothing is saved this session. Make "
                  "the file and {} writable and restart.", path, dir);
      return copy;
    }
    if (a.failure == Failure::InUse) {
      Log::Errorf("Store: {} is in use ({}); the game runs without saving this session. Close any other "
                  "instance of the game and restart.", path, a.reason);
      return Unsaved(dir);
    }
    if (!existed || round == 1) {
      // Nothing of ours was there to blame, or a fresh file failed too: the directory is the problem.
      Log::Errorf("Store: cannot create a store file {} ({}); the game runs without saving this session. "
                  "Make {} writable, free some disk space or choose another --data-dir.", path, a.reason, dir);
      return Unsaved(dir);
    }
    std::string why;
    std::optional<std::string> kept = SetAside(path, why);
    if (!kept) {
      Log::Errorf("Store: {} is unusable ({}) and could not be set aside ({}); the game runs without saving "
                  "this session. Move the file away and restart.", path, a.reason, why);
      return Unsaved(dir);
    }
    Log::Errorf("Store: {} was unusable ({}); it is kept as {} and a fresh store is started, so earlier "
                "progress is not loaded. Nothing was deleted.", path, a.reason, *kept);
  }
  return Unsaved(dir);
}

SqliteStore::SqliteStore(std::string path, sqlite3* db, std::unique_ptr<Statements> statements)
    : _path(std::move(path)), _db(db), _statements(std::move(statements)) {}

SqliteStore::~SqliteStore() {
  if (PendingCount() > 0) {
    Log::Infof("Store: closing {} with {} unflushed change(s); they are dropped (only a flush saves).", _path,
               PendingCount());
  }
  _statements.reset();
  sqlite3_close_v2(_db);
}

namespace {

// Steps a statement to completion and makes it reusable; on failure returns the message.
bool Run(sqlite3* db, sqlite3_stmt* stmt, std::string& error) {
  int rc = sqlite3_step(stmt);
  if (rc != SQLITE_DONE) error = sqlite3_errmsg(db);
  sqlite3_reset(stmt);
  sqlite3_clear_bindings(stmt);
  return rc == SQLITE_DONE;
}

void BindText(sqlite3_stmt* stmt, int index, std::string_view text) {
  // SQLITE_STATIC: the text outlives the step, which is followed at once by a reset.
  sqlite3_bind_text64(stmt, index, text.data(), text.size(), SQLITE_STATIC, SQLITE_UTF8);
}

}  // namespace

bool SqliteStore::Commit(const Changes& changes) {
  Statements& s = *_statements;
  std::string error;
  const char* step = "BEGIN";
  bool ok = Run(_db, s.begin, error);
  if (ok && changes.clearAll) {
    step = "DELETE FROM kv";
    ok = Run(_db, s.clear, error);
  }
  for (auto it = changes.writes.begin(); ok && it != changes.writes.end(); ++it) {
    const auto& [key, value] = *it;
    if (value) {
      step = "INSERT";
      BindText(s.upsert, 1, key);
      BindText(s.upsert, 2, StoreTypeName(*value));
      if (const auto* str = std::get_if<std::string>(&*value)) {
        BindText(s.upsert, 3, *str);
      } else if (const auto* i = std::get_if<int32_t>(&*value)) {
        sqlite3_bind_int64(s.upsert, 3, *i);
      } else {
        sqlite3_bind_double(s.upsert, 3, static_cast<double>(std::get<float>(*value)));
      }
      ok = Run(_db, s.upsert, error);
    } else {
      step = "DELETE";
      BindText(s.remove, 1, key);
      ok = Run(_db, s.remove, error);
    }
  }
  if (ok) {
    step = "COMMIT";
    ok = Run(_db, s.commit, error);
  }
  if (ok) return true;

  if (!sqlite3_get_autocommit(_db)) {
    std::string ignored;
    Run(_db, s.rollback, ignored);
  }
  Log::Errorf("Store: flush to {} failed at {} ({}); {} change(s) stay pending and the next flush retries. If "
              "this repeats, check free disk space and that no other program holds the file.",
              _path, step, error, PendingCount());
  return false;
}

}  // namespace cg
