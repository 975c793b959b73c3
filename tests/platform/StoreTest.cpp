// Behaviour every key-value store shares, run on the memory store and on the SQLite store.
// "Reopen" means what the game sees at its next start: the memory store is rebuilt from its
// flushed map, the SQLite store is closed and opened again from its directory.
#include "platform/core/Log.h"
#include "platform/store/KeyValueStore.h"

#include <sqlite3.h>

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <filesystem>
#include <limits>
#include <string>
#include <unistd.h>

namespace cg {
namespace {

namespace fs = std::filesystem;

// Runs the same test bodies against a memory store and a SQLite store through one fixture that
// talks mostly to the KeyValueStore interface. A typical test writes with the setters, flushes,
// calls Reopen and reads again, so a check before Reopen sees the live values and a check after it
// sees what the flush kept. What outlives a store object is held by the fixture: a map of flushed
// values for the memory store, a directory for SQLite. BreakFlushes and RestoreFlushes must be
// used as a pair around the flushes meant to fail.
std::string UniqueTempDir(const char* tag) {
  static int counter = 0;
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  std::string name = std::string("cg_store_") + tag + "_" + (info ? info->name() : "x") + "_" +
                     std::to_string(getpid()) + "_" + std::to_string(++counter);
  // Names of parameterized tests contain a slash, which would otherwise turn the one directory
  // name into nested directories.
  for (char& c : name) {
    if (c == '/') c = '_';
  }
  fs::path dir = fs::path(::testing::TempDir()) / name;
  // Clears what an earlier process with the same id may have left. The directory is not created
  // here, so the first open starts from a path that does not exist.
  fs::remove_all(dir);
  return dir.string();
}

enum class Kind { Memory, Sqlite };

class StoreTest : public ::testing::TestWithParam<Kind> {
 protected:
  void SetUp() override {
    // Must precede Open, which reads _dir. For the memory store it stays empty, and TearDown takes
    // that as nothing to remove.
    if (GetParam() == Kind::Sqlite) _dir = UniqueTempDir("api");
    store = Open();
  }
  void TearDown() override {
    store.reset();
    // Non-null only when a test ended between BreakFlushes and RestoreFlushes, for example on a
    // failed ASSERT. Closing the connection also rolls back its open transaction.
    if (_blocker) sqlite3_close(_blocker);
    if (!_dir.empty()) fs::remove_all(_dir);
  }

  std::unique_ptr<KeyValueStore> Open() {
    if (GetParam() == Kind::Memory) return std::make_unique<MemoryStore>(_flushed);
    auto s = SqliteStore::Open(_dir);
    // Without this check the SQLite runs could pass on a memory store. It is an EXPECT because
    // ASSERT macros need a function returning void.
    EXPECT_NE(dynamic_cast<SqliteStore*>(s.get()), nullptr) << "fell back to memory";
    return s;
  }
  // As the next start of the game would see it; unflushed changes are dropped with the store.
  void Reopen() {
    // The flushed map lives inside the store, so it has to be copied out before the reset destroys
    // it.
    if (auto* m = dynamic_cast<MemoryStore*>(store.get())) _flushed = m->Flushed();
    // The old store must be gone before Open runs. A direct assignment would open the new one on
    // the same directory while the old one still held it.
    store.reset();
    store = Open();
  }

  // Makes flushes fail the way the store can fail: the memory store is told to, the SQLite store
  // finds the file's write lock held by another connection.
  void BreakFlushes() {
    if (auto* m = dynamic_cast<MemoryStore*>(store.get())) {
      m->SetFlushFails(true);
      return;
    }
    // The file name must match the one the SQLite store uses. sqlite3_open creates a missing file,
    // so a different name would lock an unrelated database and the flushes would still succeed.
    ASSERT_EQ(sqlite3_open((fs::path(_dir) / "store.sqlite3").c_str(), &_blocker), SQLITE_OK);
    // IMMEDIATE takes the write lock at once; a plain BEGIN would wait for the first write and
    // block nothing.
    ASSERT_EQ(sqlite3_exec(_blocker, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
  }
  void RestoreFlushes() {
    if (auto* m = dynamic_cast<MemoryStore*>(store.get())) {
      m->SetFlushFails(false);
      return;
    }
    ASSERT_EQ(sqlite3_exec(_blocker, "ROLLBACK", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(_blocker);
    // Keeps TearDown from closing the same connection twice.
    _blocker = nullptr;
  }

  std::unique_ptr<KeyValueStore> store;

 private:
  std::string _dir;
  StoreValues _flushed;
  sqlite3* _blocker = nullptr;
};

std::string Json2K(int seed) {
  std::string s = "{\"items\":[";
  // Each entry ends in a comma, and the last comma becomes the closing bracket. With seed 1 an
  // entry is 28 bytes, so 72 entries after the 10-byte prefix give 2026 bytes, 2027 with the final
  // brace.
  for (int i = 0; s.size() < 2000; ++i) s += "{\"IdName\":\"item" + std::to_string(seed * 1000 + i) + "\",\"n\":1},";
  s.back() = ']';
  return s + "}";
}

TEST_P(StoreTest, EveryTypeRoundTripsExactlyAcrossReopen) {
  struct Case {
    std::string key;
    StoreValue value;
  };
  // Keys must be distinct, since all cases share one store. The string with the embedded nul
  // passes its length explicitly, as the plain constructor would stop at "a".
  const std::vector<Case> cases = {
      {"_playerDataSave", Json2K(1)},
      {"empty", std::string()},
      {"utf8 ключ ☁", std::string("Wolkenschütze ☁ 雲")},
      {"embedded nul", std::string("a\0b", 3)},
      {"quote'); DROP TABLE kv; --", std::string("'; DELETE FROM kv; --")},
      {"", std::string("the empty key is a key")},
      {"gamesPlayedSaveName", int32_t{17}},
      {"int min", std::numeric_limits<int32_t>::min()},
      {"int max", std::numeric_limits<int32_t>::max()},
      {"int minus one", int32_t{-1}},
      {"GameScene_SoundTime", 93.371826f},
      {"float max", std::numeric_limits<float>::max()},
      {"float denormal", std::numeric_limits<float>::denorm_min()},
      {"float negative zero", -0.0f},
      {"float infinity", -std::numeric_limits<float>::infinity()},
  };
  for (const Case& c : cases) {
    // A variant holds one alternative, so exactly one of the three setters runs for each case.
    if (auto* s = std::get_if<std::string>(&c.value)) store->SetString(c.key, *s);
    if (auto* i = std::get_if<int32_t>(&c.value)) store->SetInt(c.key, *i);
    if (auto* f = std::get_if<float>(&c.value)) store->SetFloat(c.key, *f);
  }
  ASSERT_TRUE(store->Flush());
  Reopen();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    ASSERT_TRUE(store->HasKey(c.key));
    if (auto* s = std::get_if<std::string>(&c.value)) {
      EXPECT_EQ(store->GetString(c.key, "default"), *s);
    }
    if (auto* i = std::get_if<int32_t>(&c.value)) {
      EXPECT_EQ(store->GetInt(c.key, 12345), *i);
    }
    if (auto* f = std::get_if<float>(&c.value)) {
      // Compares bits because 0.0f == -0.0f is true, so a lost sign would pass an ordinary
      // comparison.
      EXPECT_EQ(std::bit_cast<uint32_t>(store->GetFloat(c.key, 12345.f)), std::bit_cast<uint32_t>(*f));
    }
  }
}

TEST_P(StoreTest, AGetOfAnotherTypeReturnsTheDefaultBeforeAndAfterReopen) {
  store->SetString("s", "42");
  store->SetInt("i", 42);
  store->SetFloat("f", 42.f);
  // A key that changes type keeps only its latest type.
  store->SetInt("changed", 5);
  store->SetString("changed", "five");
  // The first pass reads unflushed values and ends with a flush and reopen, so the second repeats
  // the same checks on reloaded ones.
  for (int pass = 0; pass < 2; ++pass) {
    SCOPED_TRACE(pass == 0 ? "in memory" : "after reopen");
    // The text "42" is not converted to a number; only the stored type counts.
    EXPECT_EQ(store->GetInt("s", -7), -7);
    EXPECT_EQ(store->GetFloat("s", -7.f), -7.f);
    EXPECT_EQ(store->GetString("i", "def"), "def");
    EXPECT_EQ(store->GetFloat("i", -7.f), -7.f);
    EXPECT_EQ(store->GetString("f", "def"), "def");
    EXPECT_EQ(store->GetInt("f", -7), -7);
    EXPECT_EQ(store->GetInt("changed", -7), -7);
    EXPECT_EQ(store->GetString("changed"), "five");
    EXPECT_EQ(store->GetString("absent", "def"), "def");
    EXPECT_FALSE(store->HasKey("absent"));
    // A get of the wrong type returns the default, yet the key still exists.
    for (const char* key : {"s", "i", "f", "changed"}) EXPECT_TRUE(store->HasKey(key)) << key;
    ASSERT_TRUE(store->Flush());
    Reopen();
  }
}

TEST_P(StoreTest, DeletesReachTheFileAtTheFlush) {
  store->SetInt("keep", 1);
  store->SetInt("drop", 2);
  store->SetString("GameData", "x");
  ASSERT_TRUE(store->Flush());

  store->DeleteKey("drop");
  // Deleting an absent key must neither create it nor make the next flush fail.
  store->DeleteKey("never there");
  EXPECT_FALSE(store->HasKey("drop"));
  EXPECT_EQ(store->GetInt("drop", -1), -1);
  ASSERT_TRUE(store->Flush());
  Reopen();
  EXPECT_EQ(store->GetInt("keep"), 1);
  EXPECT_FALSE(store->HasKey("drop"));
  EXPECT_TRUE(store->HasKey("GameData"));

  // Erasing everything, then writing again before the flush: only the new key survives.
  store->DeleteAll();
  EXPECT_FALSE(store->HasKey("keep"));
  // Order matters: the pending DeleteAll covers only keys set before it, so this one must outlive
  // it.
  store->SetInt("after", 3);
  store->DeleteKey("GameData");
  ASSERT_TRUE(store->Flush());
  Reopen();
  EXPECT_FALSE(store->HasKey("keep"));
  EXPECT_FALSE(store->HasKey("GameData"));
  EXPECT_EQ(store->GetInt("after"), 3);
}

TEST_P(StoreTest, ChangesAfterTheLastFlushAreDroppedWithTheStore) {
  store->SetString("_playerDataSave", "{\"currentMoney\":10}");
  ASSERT_TRUE(store->Flush());
  store->SetString("_playerDataSave", "{\"currentMoney\":99}");
  store->SetInt("unsaved", 1);
  // Even a DeleteAll is only pending until a flush, so the value 10 must come back after Reopen.
  store->DeleteAll();
  Reopen();
  EXPECT_EQ(store->GetString("_playerDataSave"), "{\"currentMoney\":10}");
  EXPECT_FALSE(store->HasKey("unsaved"));
}

TEST_P(StoreTest, AFailedFlushKeepsItsChangesForTheNextFlush) {
  store->SetInt("a", 1);
  store->SetInt("b", 2);
  ASSERT_TRUE(store->Flush());

  BreakFlushes();
  store->DeleteAll();
  store->SetInt("c", 3);
  {
    LogCapture log;
    EXPECT_FALSE(store->Flush());
    EXPECT_TRUE(log.Contains(LogLevel::Error, "stay pending")) << "a failed flush must say so";
    // A second failure shows that the first did not discard the pending changes and then report
    // success with nothing left to write.
    EXPECT_FALSE(store->Flush()) << "still failing";
  }
  EXPECT_EQ(store->GetInt("c"), 3) << "the values in memory are unaffected";
  RestoreFlushes();
  ASSERT_TRUE(store->Flush());
  Reopen();
  EXPECT_FALSE(store->HasKey("a")) << "the DeleteAll was retried too";
  EXPECT_FALSE(store->HasKey("b"));
  // The retry must keep the order too: had the DeleteAll been applied after the set, this key
  // would be gone.
  EXPECT_EQ(store->GetInt("c"), 3);
}

TEST_P(StoreTest, NaNIsRefusedAndDoesNotBreakLaterFlushes) {
  store->SetFloat("GameScene_SoundTime", 2.5f);
  LogCapture log;
  store->SetFloat("GameScene_SoundTime", std::nanf(""));
  store->SetFloat("new", std::nanf(""));
  // One error for each refused set, whether or not the key already had a value.
  EXPECT_EQ(log.Count(LogLevel::Error), 2u);
  EXPECT_EQ(store->GetFloat("GameScene_SoundTime"), 2.5f);
  EXPECT_FALSE(store->HasKey("new"));
  ASSERT_TRUE(store->Flush());
  Reopen();
  EXPECT_EQ(store->GetFloat("GameScene_SoundTime"), 2.5f);
}

// The generator replaces the default index suffixes with Memory and Sqlite, so a failing run names
// its store.
INSTANTIATE_TEST_SUITE_P(Stores, StoreTest, ::testing::Values(Kind::Memory, Kind::Sqlite),
                         [](const auto& info) { return info.param == Kind::Memory ? "Memory" : "Sqlite"; });

TEST(MemoryStore, FlushedShowsExactlyWhatTheLastSuccessfulFlushWrote) {
  MemoryStore store(StoreValues{{"old", int32_t{1}}, {"gone", std::string("x")}});
  EXPECT_EQ(store.GetInt("old"), 1);
  store.SetFloat("new", 0.5f);
  store.DeleteKey("gone");
  EXPECT_EQ(store.Flushed(), (StoreValues{{"old", int32_t{1}}, {"gone", std::string("x")}}));
  // The new key and the deletion count as one change each; the untouched "old" counts as none.
  EXPECT_EQ(store.PendingCount(), 2u);
  ASSERT_TRUE(store.Flush());
  EXPECT_EQ(store.Flushed(), (StoreValues{{"old", int32_t{1}}, {"new", 0.5f}}));
  EXPECT_EQ(store.PendingCount(), 0u);
}

}  // namespace
}  // namespace cg
