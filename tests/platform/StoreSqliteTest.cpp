// The SQLite store against its file: what a second connection sees, what survives a killed
// process, and what happens to files that are not a usable store.
#include "platform/core/Log.h"
#include "platform/store/KeyValueStore.h"

#include <sqlite3.h>

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace cg {
namespace {

namespace fs = std::filesystem;

// A fresh directory per test, removed afterwards.
class StoreFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    static int counter = 0;
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    // Test name, process id and counter together keep test processes running side by side, and
    // repeated runs within one process, out of each other's directories.
    std::string name = std::string("cg_store_file_") + info->name() + "_" + std::to_string(getpid()) + "_" +
                       std::to_string(++counter);
    for (char& c : name) {
      // Names of parameterised tests contain slashes, which would otherwise turn into nested
      // directories.
      if (c == '/') c = '_';
    }
    dir = (fs::path(::testing::TempDir()) / name).string();
    // Process ids are reused, so a directory left by an earlier run could have the same name.
    fs::remove_all(dir);
    fs::create_directories(dir);
    path = (fs::path(dir) / "store.sqlite3").string();
  }
  void TearDown() override { fs::remove_all(dir); }

  // Open can answer with a memory store instead of failing, and a test of the file would then
  // prove nothing. The cast catches that, and a null result too.
  std::unique_ptr<KeyValueStore> OpenSqlite() {
    auto store = SqliteStore::Open(dir);
    EXPECT_NE(dynamic_cast<SqliteStore*>(store.get()), nullptr) << "fell back to a memory store";
    return store;
  }

  std::vector<std::string> CorruptFiles() const {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir)) {
      std::string n = e.path().filename().string();
      // Finding the prefix at position 0 means that the name starts with it. Side files such as
      // "-wal" match as well, since the suffix follows the stamp.
      if (n.rfind("store.sqlite3.corrupt-", 0) == 0) names.push_back(n);
    }
    // Directory order is unspecified. After sorting, a database comes before its own side files,
    // because its name is a prefix of theirs; the tests rely on that when they take element 0.
    std::sort(names.begin(), names.end());
    return names;
  }

  std::string dir;
  std::string path;
};

std::string ReadBytes(const std::string& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

void WriteBytes(const std::string& p, const std::string& bytes) {
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out << bytes;
}

// Compares file contents without printing kilobytes of binary on failure.
::testing::AssertionResult SameBytes(const std::string& actual, const std::string& expected) {
  if (actual == expected) return ::testing::AssertionSuccess();
  // Stops at the end of the shorter string, so for a file that was merely cut off the offset
  // equals its length: "abc" against "abcd" gives 3.
  size_t i = 0;
  while (i < actual.size() && i < expected.size() && actual[i] == expected[i]) ++i;
  return ::testing::AssertionFailure() << actual.size() << " bytes against " << expected.size()
                                       << " expected, first difference at offset " << i;
}

std::string RandomBytes(size_t n, unsigned seed) {
  // A fixed seed gives the same bytes in every run, so a failure can be repeated.
  std::mt19937 gen(seed);
  std::string s(n, '\0');
  for (char& c : s) c = static_cast<char>(gen());
  return s;
}

// An independent connection, as another program would open the file.
class Reader {
 public:
  explicit Reader(const std::string& path) {
    // The create flag lets the same class prepare database files before the store opens them,
    // besides reading them afterwards.
    EXPECT_EQ(sqlite3_open_v2(path.c_str(), &_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr), SQLITE_OK);
  }
  ~Reader() { sqlite3_close(_db); }
  Reader(const Reader&) = delete;
  Reader& operator=(const Reader&) = delete;

  // Rows as "key|type|typeof(value)|value", ordered by key.
  std::vector<std::string> Rows() const {
    // Adding typeof shows how SQLite stored the value, which the text alone would hide: 3 and '3'
    // look the same.
    return Query("SELECT key || '|' || type || '|' || typeof(value) || '|' || value FROM kv ORDER BY key");
  }
  std::vector<std::string> Query(const std::string& sql) const {
    std::vector<std::string> out;
    sqlite3_stmt* stmt = nullptr;
    EXPECT_EQ(sqlite3_prepare_v2(_db, sql.c_str(), -1, &stmt, nullptr), SQLITE_OK) << sqlite3_errmsg(_db);
    while (sqlite3_step(stmt) == SQLITE_ROW) {
      // Takes the first column only, so queries must fold what they need into one. The text
      // belongs to the statement and is copied before the next step; SQL NULL arrives as a null
      // pointer.
      const unsigned char* t = sqlite3_column_text(stmt, 0);
      out.emplace_back(t ? reinterpret_cast<const char*>(t) : "NULL");
    }
    sqlite3_finalize(stmt);
    return out;
  }
  void Exec(const std::string& sql) {
    char* err = nullptr;
    EXPECT_EQ(sqlite3_exec(_db, sql.c_str(), nullptr, nullptr, &err), SQLITE_OK) << (err ? err : "");
    // Freeing null does nothing, so the call needs no test after a success.
    sqlite3_free(err);
  }

 private:
  sqlite3* _db = nullptr;
};

TEST_F(StoreFileTest, NothingReachesTheFileBeforeAFlushAndAFlushWritesTheStoredForm) {
  auto store = OpenSqlite();
  store->SetString("_playerDataSave", "{\"currentMoney\":5}");
  store->SetInt("gamesPlayedSaveName", 3);
  store->SetFloat("GameScene_SoundTime", 1.5f);
  // Opened while the store is still open, so it sees committed data and none of the store's
  // pending changes.
  Reader reader(path);
  EXPECT_TRUE(reader.Rows().empty());
  EXPECT_EQ(reader.Query("PRAGMA journal_mode"), std::vector<std::string>{"wal"});

  ASSERT_TRUE(store->Flush());
  // SQLite compares these keys byte by byte, which puts 'G' (71) before '_' (95) and 'g' (103).
  const std::vector<std::string> flushed = {
      "GameScene_SoundTime|float|real|1.5",
      "_playerDataSave|string|text|{\"currentMoney\":5}",
      "gamesPlayedSaveName|int|integer|3",
  };
  EXPECT_EQ(reader.Rows(), flushed);

  store->SetInt("gamesPlayedSaveName", 4);
  store->DeleteKey("_playerDataSave");
  store->SetInt("another", 1);
  EXPECT_EQ(reader.Rows(), flushed);
  // Also has to cancel the pending values above: if "another" or the 4 outlived it, the last flush
  // would write them.
  store->DeleteAll();
  EXPECT_EQ(reader.Rows(), flushed);
  ASSERT_TRUE(store->Flush());
  EXPECT_TRUE(reader.Rows().empty());
}

TEST_F(StoreFileTest, RowsThatAreNotValuesAreSkippedWithAWarningAndCanBeDeleted) {
  {
    // The connection closes at the end of the block, before the store opens the file.
    Reader writer(path);
    writer.Exec(
        "CREATE TABLE kv(key TEXT PRIMARY KEY NOT NULL, "
        "type TEXT NOT NULL CHECK (type IN ('string','int','float')), value NOT NULL);"
        "INSERT INTO kv VALUES ('s','string','hi'), ('i','int',-42), ('f','float',1.25), ('whole','float',3),"
        " ('text as int','int','7'), ('int as string','string',7), ('real as int','int',1.5),"
        " ('too big','int',4294967296), ('text as float','float','x'), ('huge float','float',1e300);"
        "INSERT INTO kv VALUES (x'00ff','string','blob key');"
        "PRAGMA ignore_check_constraints=ON;"
        "INSERT INTO kv VALUES ('odd type','bool',1);");
  }
  LogCapture log;
  auto store = OpenSqlite();
  EXPECT_EQ(log.Count(LogLevel::Error), 0u);
  // Six rows whose value does not fit their type, the blob key and the unknown type make eight;
  // the first four rows are good.
  EXPECT_EQ(log.Count(LogLevel::Warning), 8u);
  EXPECT_TRUE(log.Contains(LogLevel::Warning, "\"odd type\""));
  EXPECT_TRUE(CorruptFiles().empty()) << "bad rows do not make the file unusable";

  EXPECT_EQ(store->GetString("s"), "hi");
  EXPECT_EQ(store->GetInt("i"), -42);
  EXPECT_EQ(store->GetFloat("f"), 1.25f);
  // A whole number in a float row is accepted, whereas a fraction in an int row is not.
  EXPECT_EQ(store->GetFloat("whole"), 3.f);
  // "too big" is 2^32, one bit beyond 32 bits, and 1e300 lies far above the largest float, about
  // 3.4e38.
  for (const char* bad : {"text as int", "int as string", "real as int", "too big", "text as float",
                          "huge float", "odd type"}) {
    EXPECT_FALSE(store->HasKey(bad)) << bad;
  }
  EXPECT_EQ(store->GetInt("text as int", -1), -1);

  // The store skipped this row on loading, yet deleting the key must still remove it from the
  // file. Setting "too big" likewise replaces a row that was skipped.
  store->DeleteKey("odd type");
  store->SetInt("too big", 1);
  ASSERT_TRUE(store->Flush());
  Reader reader(path);
  EXPECT_TRUE(reader.Query("SELECT key FROM kv WHERE key = 'odd type'").empty());
  EXPECT_EQ(reader.Query("SELECT value FROM kv WHERE key = 'too big'"), std::vector<std::string>{"1"});
}

// A child process works on the store and reports through a pipe; the parent kills it with SIGKILL,
// as a crash or the system would, and then reads what the file kept.
class Child {
 public:
  explicit Child(const std::function<void(int reportFd)>& body) {
    int fds[2];
    EXPECT_EQ(pipe(fds), 0);
    _pid = fork();
    if (_pid == 0) {
      // Each side closes the end it does not use. If the parent kept its write end open, Read
      // would never see the end of the file once the child is dead.
      close(fds[0]);
      Log::SetConsoleEnabled(false);
      body(fds[1]);
      // Leaves without running exit handlers or flushing buffers copied from the parent, so the
      // child cannot carry on as a second test run.
      _exit(0);
    }
    close(fds[1]);
    _fd = fds[0];
  }
  ~Child() {
    if (_fd >= 0) close(_fd);
  }
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;

  // Blocks for the next report; false at end of file.
  bool Read(int32_t& value) {
    size_t got = 0;
    char* p = reinterpret_cast<char*>(&value);
    // A pipe may deliver fewer bytes than asked for, so the value is put together piece by piece.
    // End of file and errors both give false, even with part of a value received.
    while (got < sizeof value) {
      ssize_t n = read(_fd, p + got, sizeof value - got);
      if (n <= 0) return false;
      got += static_cast<size_t>(n);
    }
    return true;
  }
  void Kill() {
    // SIGKILL cannot be caught, so no destructor gets a chance to save anything.
    ASSERT_EQ(kill(_pid, SIGKILL), 0);
    int status = 0;
    // Waits until the process is really gone, so its file locks are released before the parent
    // opens the store.
    ASSERT_EQ(waitpid(_pid, &status, 0), _pid);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the child ended before the kill";
  }

 private:
  pid_t _pid = -1;
  int _fd = -1;
};

void Report(int fd, int32_t value) {
  // Exiting here makes a failed report visible: the parent's Read fails, or Kill finds that the
  // child ended by itself.
  if (write(fd, &value, sizeof value) != static_cast<ssize_t>(sizeof value)) _exit(3);
}

TEST_F(StoreFileTest, AKilledProcessLeavesWhatItFlushedAndNothingElse) {
  Child child([&](int fd) {
    auto store = SqliteStore::Open(dir);
    store->SetString("A", "flushed");
    store->SetInt("counter", 1);
    // Ends before reporting, so the parent's Read returns false and the test stops there.
    if (!store->Flush()) _exit(2);
    store->SetString("B", "never flushed");
    store->SetInt("counter", 2);
    // Sent after the unflushed changes, so the kill is sure to find them pending.
    Report(fd, 1);
    // Returning would destroy the store in an orderly way; the child has to stay here until it is
    // killed.
    for (;;) pause();
  });
  int32_t ready = 0;
  ASSERT_TRUE(child.Read(ready));
  child.Kill();

  LogCapture log;
  auto store = OpenSqlite();
  EXPECT_EQ(log.Count(LogLevel::Error), 0u);
  EXPECT_EQ(store->GetString("A"), "flushed");
  EXPECT_EQ(store->GetInt("counter"), 1);
  EXPECT_FALSE(store->HasKey("B"));
}

TEST_F(StoreFileTest, AProcessKilledAmidFlushesLeavesAnIntactFileWithTheLastFlush) {
  // Kill after different numbers of reported flushes, so the kill lands at different points of
  // the next flush.
  for (int killAfter : {1, 5, 23, 60}) {
    SCOPED_TRACE("killed after " + std::to_string(killAfter) + " flushes");
    // Removes the previous round's file, whose higher counter could otherwise pass for this
    // round's.
    fs::remove_all(dir);
    fs::create_directories(dir);
    Child child([&](int fd) {
      auto store = SqliteStore::Open(dir);
      for (int32_t i = 1; i < 1000000; ++i) {
        // Two keys per flush: a flush is one transaction, so they must always agree.
        store->SetInt("counter", i);
        store->SetString("_playerDataSave", "{\"levelProgress\":" + std::to_string(i) + "}");
        if (store->Flush()) Report(fd, i);
      }
    });
    int32_t last = 0;
    for (int n = 0; n < killAfter; ++n) ASSERT_TRUE(child.Read(last));
    child.Kill();
    // Reports sent before the kill may still lie in the pipe. They are read up to the end of file,
    // so last is the highest flush the child confirmed.
    for (int32_t more = 0; child.Read(more);) last = more;

    LogCapture log;
    auto store = OpenSqlite();
    EXPECT_EQ(log.Count(LogLevel::Error), 0u);
    EXPECT_TRUE(CorruptFiles().empty());
    // The flush after the last report may have committed before the kill; nothing later can have.
    int32_t counter = store->GetInt("counter", -1);
    // With 23 as the last report, flush 24 may have committed before its report went out, but 25
    // starts after that report. So 23 and 24 are the possible values.
    EXPECT_TRUE(counter == last || counter == last + 1) << "counter " << counter << ", last reported " << last;
    EXPECT_EQ(store->GetString("_playerDataSave"), "{\"levelProgress\":" + std::to_string(counter) + "}");
  }
}

// Files that must be set aside. `make` writes the bad file (and maybe side files) into the
// directory; the test then checks that every byte of them is kept under the new name.
struct BadFile {
  const char* name;
  std::function<void(const std::string& dir, const std::string& path)> make;
};

void MakeValidStoreWithManyRows(const std::string& dir) {
  auto store = SqliteStore::Open(dir);
  // 200 values of 300 bytes make 60,000 bytes, enough to spread over many pages so that damage can
  // hit one beyond the first. The store is destroyed on return, before the callers read the file.
  for (int i = 0; i < 200; ++i) store->SetString("key" + std::to_string(i), std::string(300, 'a' + i % 26));
  ASSERT_TRUE(store->Flush());
}

const BadFile kBadFiles[] = {
    {"random bytes", [](const std::string&, const std::string& p) { WriteBytes(p, RandomBytes(8192, 1)); }},
    {"text file", [](const std::string&, const std::string& p) { WriteBytes(p, "not a database\n"); }},
    {"valid header, garbage after",
     [](const std::string&, const std::string& p) {
       // The explicit length keeps the zero byte that ends the header text; a plain C string would
       // lose it. 16 + 4080 bytes make 4096.
       WriteBytes(p, std::string("SQLite format 3\0", 16) + RandomBytes(4080, 2));
     }},
    {"damaged page",
     [](const std::string& dir, const std::string& p) {
       MakeValidStoreWithManyRows(dir);
       std::string bytes = ReadBytes(p);
       ASSERT_GT(bytes.size(), 4u * 4096);
       // Overwrites offsets 8292 to 10291, inside the third block of 4096 bytes. The start of the
       // file stays intact, so the header alone does not give the damage away.
       bytes.replace(2 * 4096 + 100, 2000, RandomBytes(2000, 3));
       WriteBytes(p, bytes);
     }},
    {"truncated",
     [](const std::string& dir, const std::string& p) {
       MakeValidStoreWithManyRows(dir);
       std::string bytes = ReadBytes(p);
       // The header survives, but half of the content it describes is gone.
       WriteBytes(p, bytes.substr(0, bytes.size() / 2));
     }},
    {"kv with other columns", [](const std::string&, const std::string& p) { Reader(p).Exec("CREATE TABLE kv(k, v)"); }},
    {"kv without a primary key",
     [](const std::string&, const std::string& p) { Reader(p).Exec("CREATE TABLE kv(key TEXT, type TEXT, value)"); }},
    {"kv is a view",
     [](const std::string&, const std::string& p) {
       // The view offers the right column names, so checking names alone would accept it although
       // it is not a table that can be written.
       Reader(p).Exec("CREATE TABLE t(x); CREATE VIEW kv AS SELECT x AS key, x AS type, x AS value FROM t");
     }},
    {"garbage with a write-ahead log beside it",
     [](const std::string&, const std::string& p) {
       WriteBytes(p, RandomBytes(4096, 4));
       WriteBytes(p + "-wal", RandomBytes(5000, 5));
       WriteBytes(p + "-shm", RandomBytes(32768, 6));
     }},
};

TEST_F(StoreFileTest, AnUnusableFileIsKeptUnderANewNameAndAFreshStoreStarts) {
  for (const BadFile& bad : kBadFiles) {
    SCOPED_TRACE(bad.name);
    fs::remove_all(dir);
    fs::create_directories(dir);
    bad.make(dir, path);
    // Taken before the store opens, because opening moves the files and may add side files.
    std::vector<std::pair<std::string, std::string>> before;  // suffix, bytes
    for (const char* suffix : {"", "-wal", "-shm"}) {
      if (fs::exists(path + suffix)) before.emplace_back(suffix, ReadBytes(path + suffix));
    }

    LogCapture log;
    auto store = OpenSqlite();
    ASSERT_NE(store, nullptr);
    // The damaged and the truncated file were made from a store that held key0, so finding it
    // would mean that old data had been taken over.
    EXPECT_EQ(store->HasKey("key0"), false) << "a fresh store";

    // The database, with whatever side files it has by now (opening it may have added some).
    std::vector<std::string> kept = CorruptFiles();
    ASSERT_FALSE(kept.empty());
    for (const std::string& n : kept) {
      // The first name is the database itself; whatever a longer name has beyond that length must
      // be a side file's suffix.
      const std::string side = n.substr(kept[0].size());
      EXPECT_TRUE(side.empty() || side == "-wal" || side == "-shm") << n;
    }
    const std::string keptPath = (fs::path(dir) / kept[0]).string();
    EXPECT_TRUE(log.Contains(LogLevel::Error, keptPath)) << "the error names the kept file";
    EXPECT_EQ(log.Count(LogLevel::Error), 1u);
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(
                             std::chrono::system_clock::now().time_since_epoch()).count();
    // Reads the digits after the prefix, which are seconds since the epoch. The stamp must not lie
    // ahead of the current time nor more than a minute behind it.
    const long long stamp = std::stoll(kept[0].substr(std::string("store.sqlite3.corrupt-").size()));
    EXPECT_LE(stamp, seconds);
    EXPECT_GE(stamp, seconds - 60);
    for (const auto& [suffix, bytes] : before) {
      // The shared-memory file is only an index SQLite rebuilds from the log; opening may rewrite it.
      if (suffix == std::string("-shm")) {
        EXPECT_TRUE(fs::exists(keptPath + suffix));
        continue;
      }
      EXPECT_TRUE(SameBytes(ReadBytes(keptPath + suffix), bytes)) << "kept unchanged: '" << suffix << "'";
    }

    store->SetInt("fresh", 7);
    ASSERT_TRUE(store->Flush());
    // Closes the store before the file is opened again, so the second open reads what was saved.
    store.reset();
    LogCapture again;
    store = OpenSqlite();
    EXPECT_EQ(store->GetInt("fresh"), 7);
    EXPECT_EQ(again.Count(LogLevel::Error), 0u);
    // The second open must accept the new file and set nothing further aside.
    EXPECT_EQ(CorruptFiles(), kept);
  }
}

TEST_F(StoreFileTest, SoundDatabasesWithoutTheTableAreUsedAsTheyAre) {
  const std::pair<const char*, std::function<void()>> cases[] = {
      {"no file", [] {}},
      {"empty file", [&] { WriteBytes(path, ""); }},
      {"database with another table", [&] { Reader(path).Exec("CREATE TABLE other(x); INSERT INTO other VALUES (1)"); }},
  };
  for (const auto& [name, make] : cases) {
    SCOPED_TRACE(name);
    fs::remove_all(dir);
    fs::create_directories(dir);
    make();
    LogCapture log;
    auto store = OpenSqlite();
    EXPECT_EQ(log.Count(LogLevel::Error), 0u);
    EXPECT_EQ(log.Count(LogLevel::Warning), 0u);
    EXPECT_TRUE(CorruptFiles().empty());
    store->SetString("k", "v");
    ASSERT_TRUE(store->Flush());
    Reader reader(path);
    EXPECT_EQ(reader.Rows(), std::vector<std::string>{"k|string|text|v"});
  }
  // Looks at the directory left by the last round, so the case with the other table has to stay
  // last in the list.
  Reader reader(path);
  EXPECT_EQ(reader.Query("SELECT x FROM other"), std::vector<std::string>{"1"}) << "the other table is untouched";
}

TEST_F(StoreFileTest, AKeptNameAlreadyTakenGetsACounter) {
  const auto now = std::chrono::duration_cast<std::chrono::seconds>(
                       std::chrono::system_clock::now().time_since_epoch()).count();
  // Cover the seconds the open may fall into; each holds a marker that must survive.
  for (long long s = now; s < now + 10; ++s) WriteBytes(path + ".corrupt-" + std::to_string(s), "older " + std::to_string(s));
  const std::string bad = RandomBytes(4096, 9);
  WriteBytes(path, bad);

  LogCapture log;
  auto store = OpenSqlite();
  for (long long s = now; s < now + 10; ++s) {
    EXPECT_EQ(ReadBytes(path + ".corrupt-" + std::to_string(s)), "older " + std::to_string(s));
  }
  std::vector<std::string> withCounter;
  for (const std::string& n : CorruptFiles()) {
    // The stamp consists of digits directly after "corrupt-", so a name ending in "-1" must carry
    // the counter.
    if (n.size() > 2 && n.substr(n.size() - 2) == "-1") withCounter.push_back(n);
  }
  ASSERT_EQ(withCounter.size(), 1u);
  EXPECT_TRUE(SameBytes(ReadBytes((fs::path(dir) / withCounter[0]).string()), bad));
  // Ten markers and the one file set aside; no marker was replaced.
  EXPECT_EQ(CorruptFiles().size(), 11u);
}

TEST_F(StoreFileTest, WithoutAUsableDirectoryTheGameRunsOnAMemoryStoreThatReportsItDoesNotSave) {
  WriteBytes((fs::path(dir) / "plain-file").string(), "x");
  LogCapture log;
  // A path below a regular file cannot become a directory, whatever rights the user has. The
  // fixture's OpenSqlite is not used because it expects a file store.
  auto store = SqliteStore::Open((fs::path(dir) / "plain-file" / "data").string());
  ASSERT_NE(dynamic_cast<MemoryStore*>(store.get()), nullptr);
  EXPECT_TRUE(log.Contains(LogLevel::Error, "without saving"));
  store->SetInt("gamesPlayedSaveName", 2);
  EXPECT_EQ(store->GetInt("gamesPlayedSaveName"), 2);
  // Drops the error from opening, so the count below covers the flush alone.
  log.Clear();
  EXPECT_FALSE(store->Flush()) << "a flush that saved nothing must not report success";
  EXPECT_EQ(log.Count(LogLevel::Error), 1u);
}

}  // namespace
}  // namespace cg
