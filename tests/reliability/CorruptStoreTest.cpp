// The real program started over a damaged store file. A file that is not a usable store is kept
// under a new name byte for byte, the game starts fresh and says so in the log; a sound database
// is used as it is; rows that cannot be read are skipped with a warning while the rest of the
// progress loads.
#include "platform/store/KeyValueStore.h"
#include "reliability/ProgramRun.h"

#include <sqlite3.h>

#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <string>
#include <vector>

namespace cg {
namespace {

namespace fs = std::filesystem;

using test::ReadAll;
using test::WriteAll;

std::string RandomBytes(size_t n, unsigned seed) {
  std::mt19937 gen(seed);
  std::string s(n, '\0');
  for (char& c : s) c = static_cast<char>(gen());
  return s;
}

// An independent connection, as another program would open the file.
std::vector<std::string> Query(const fs::path& db, const std::string& sql) {
  std::vector<std::string> out;
  sqlite3* h = nullptr;
  if (sqlite3_open_v2(db.c_str(), &h, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
    sqlite3_close(h);
    return {"<cannot open>"};
  }
  sqlite3_stmt* stmt = nullptr;
  if (sqlite3_prepare_v2(h, sql.c_str(), -1, &stmt, nullptr) == SQLITE_OK) {
    while (sqlite3_step(stmt) == SQLITE_ROW) {
      const unsigned char* t = sqlite3_column_text(stmt, 0);
      out.emplace_back(t ? reinterpret_cast<const char*>(t) : "NULL");
    }
  } else {
    out.emplace_back(std::string("<error: ") + sqlite3_errmsg(h) + ">");
  }
  sqlite3_finalize(stmt);
  sqlite3_close(h);
  return out;
}

void Exec(const fs::path& db, const std::string& sql) {
  sqlite3* h = nullptr;
  ASSERT_EQ(sqlite3_open(db.c_str(), &h), SQLITE_OK);
  char* err = nullptr;
  EXPECT_EQ(sqlite3_exec(h, sql.c_str(), nullptr, nullptr, &err), SQLITE_OK) << (err ? err : "");
  sqlite3_free(err);
  sqlite3_close(h);
}

// A store the game wrote, large enough that losing half of it cuts through its pages.
void MakeStoreWithProgress(const fs::path& dir) {
  auto store = SqliteStore::Open(dir.string());
  store->SetString("_playerDataSave", "{\"currentMoney\":777,\"currentWeaponKey\":\"minigun\",\"currentPlaneKey\":\"hawk\"}");
  for (int i = 0; i < 300; ++i) store->SetString("filler" + std::to_string(i), std::string(200, 'a' + i % 26));
  ASSERT_TRUE(store->Flush());
}

const std::string kRecordWith77 =
    "{\"currentMoney\":77,\"currentWeaponKey\":\"minigun\",\"currentPlaneKey\":\"hawk\",\"levelProgress\":3}";

enum class Expect { KeptAside, UsedAsIs, RowsSkipped };

struct BadStore {
  const char* name;
  std::function<void(const fs::path& db)> make;
  Expect expect;
};

const BadStore kStores[] = {
    {"random bytes", [](const fs::path& db) { WriteAll(db, RandomBytes(8192, 11)); }, Expect::KeptAside},
    {"text instead of a database", [](const fs::path& db) { WriteAll(db, "{\"currentMoney\": 5}\n"); },
     Expect::KeptAside},
    {"truncated to half",
     [](const fs::path& db) {
       MakeStoreWithProgress(db.parent_path());
       const std::string bytes = ReadAll(db);
       ASSERT_GT(bytes.size(), 8u * 4096);
       WriteAll(db, bytes.substr(0, bytes.size() / 2));
     },
     Expect::KeptAside},
    {"truncated inside the header",
     [](const fs::path& db) {
       MakeStoreWithProgress(db.parent_path());
       WriteAll(db, ReadAll(db).substr(0, 60));
     },
     Expect::KeptAside},
    {"key column declared INTEGER PRIMARY KEY",
     [](const fs::path& db) {
       Exec(db, "CREATE TABLE kv(key INTEGER PRIMARY KEY, type TEXT, value); INSERT INTO kv VALUES (1, 'int', 5)");
     },
     Expect::KeptAside},
    {"value column declared TEXT",
     [](const fs::path& db) {
       Exec(db, "CREATE TABLE kv(key TEXT PRIMARY KEY NOT NULL, type TEXT NOT NULL, value TEXT NOT NULL);"
                "INSERT INTO kv VALUES ('gamesPlayedSaveName', 'int', '4')");
     },
     Expect::KeptAside},
    {"a sound database without the table",
     [](const fs::path& db) { Exec(db, "CREATE TABLE notes(x); INSERT INTO notes VALUES ('keep me')"); },
     Expect::UsedAsIs},
    {"rows of the wrong types beside a sound record",
     [](const fs::path& db) {
       Exec(db,
            "CREATE TABLE kv(key TEXT PRIMARY KEY NOT NULL, "
            "type TEXT NOT NULL CHECK (type IN ('string','int','float')), value NOT NULL);"
            "INSERT INTO kv VALUES ('_playerDataSave', 'string', '" + kRecordWith77 + "'),"
            " ('gamesPlayedSaveName', 'int', 'four'), ('GameScene_SoundTime', 'float', x'00ff'),"
            " ('GameScene_Sound', 'int', 99999999999)");
     },
     Expect::RowsSkipped},
};

TEST(CorruptStore, TheGameStartsAndNoStoredByteIsLost) {
  for (const BadStore& bad : kStores) {
    SCOPED_TRACE(bad.name);
    test::TempDir tmp;
    const fs::path data = tmp.Path() / "data";
    fs::create_directories(data);
    const fs::path db = data / "store.sqlite3";
    bad.make(db);
    const std::string before = ReadAll(db);

    const auto run = test::RunHeadless(tmp.Path(), data);
    ASSERT_EQ(run.status, 0) << run.err;
    const std::string log = ReadAll(data / "log.txt");
    // The set-aside database; its side files (-wal, -shm), when it had any, sit beside it.
    std::vector<std::string> kept;
    for (const std::string& n : test::NamesStartingWith(data, "store.sqlite3.corrupt-"))
      if (!n.ends_with("-wal") && !n.ends_with("-shm") && !n.ends_with("-journal")) kept.push_back(n);

    switch (bad.expect) {
      case Expect::KeptAside: {
        ASSERT_EQ(kept.size(), 1u) << log;
        EXPECT_EQ(ReadAll(data / kept[0]), before) << "kept byte for byte";
        EXPECT_NE(log.find("[error] Store: " + db.string() + " was unusable"), std::string::npos) << log;
        EXPECT_NE(log.find((data / kept[0]).string()), std::string::npos) << "the log names the kept file";
        // The fresh store took the start-up save: a default record, with no money of the old one.
        const auto record = Query(db, "SELECT value FROM kv WHERE key = '_playerDataSave'");
        ASSERT_EQ(record.size(), 1u);
        EXPECT_NE(record[0].find("\"currentMoney\":0"), std::string::npos) << record[0];
        break;
      }
      case Expect::UsedAsIs:
        EXPECT_TRUE(kept.empty());
        EXPECT_EQ(log.find("[error]"), std::string::npos) << log;
        EXPECT_EQ(Query(db, "SELECT x FROM notes"), std::vector<std::string>{"keep me"});
        EXPECT_EQ(Query(db, "SELECT count(*) FROM kv WHERE key = '_playerDataSave'"), std::vector<std::string>{"1"});
        break;
      case Expect::RowsSkipped: {
        EXPECT_TRUE(kept.empty());
        for (const char* key : {"gamesPlayedSaveName", "GameScene_SoundTime", "GameScene_Sound"}) {
          EXPECT_NE(log.find(std::string("[warning] Store: row \"") + key + "\""), std::string::npos) << key;
        }
        const auto record = Query(db, "SELECT value FROM kv WHERE key = '_playerDataSave'");
        ASSERT_EQ(record.size(), 1u);
        EXPECT_NE(record[0].find("\"currentMoney\":77"), std::string::npos) << "the readable progress stays";
        break;
      }
    }
  }
}

// A second start after the first set a file aside: the kept file stays, nothing new is set aside.
TEST(CorruptStore, TheKeptFileSurvivesLaterStarts) {
  test::TempDir tmp;
  const fs::path data = tmp.Path() / "data";
  fs::create_directories(data);
  const std::string garbage = RandomBytes(4096, 5);
  WriteAll(data / "store.sqlite3", garbage);
  ASSERT_EQ(test::RunHeadless(tmp.Path(), data).status, 0);
  ASSERT_EQ(test::RunHeadless(tmp.Path(), data).status, 0);
  const auto kept = test::NamesStartingWith(data, "store.sqlite3.corrupt-");
  ASSERT_EQ(kept.size(), 1u);
  EXPECT_EQ(ReadAll(data / kept[0]), garbage);
}

}  // namespace
}  // namespace cg
