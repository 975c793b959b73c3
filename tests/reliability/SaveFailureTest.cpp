// Save points that cannot reach the disk: a disk that fills up, a file or folder the game may not
// write, a store whose flush fails. The game says so in the log, plays on with the records in
// memory, and the next save point that can write saves all of it.
//
// Permissions do not bind root, so the permission cases run in a child process as "nobody"; a full
// disk is a file-size limit, which binds every user.
#include "flow/GameController.h"
#include "platform/core/Log.h"
#include "platform/scene/Runtime.h"
#include "platform/store/KeyValueStore.h"
#include "platform/ui/Button.h"
#include "progression/PlayerDataSave.h"
#include "progression/SaveManager.h"
#include "progression/StockData.h"
#include "reliability/ProgramRun.h"
#include "support/GameRun.h"
#include "ui/UIController.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>

#include <string>

namespace cg {
namespace {

namespace fs = std::filesystem;

using test::ReadAll;

uintmax_t LargestFile(const fs::path& dir) {
  uintmax_t largest = 0;
  for (const auto& e : fs::directory_iterator(dir))
    if (e.is_regular_file()) largest = std::max(largest, e.file_size());
  return largest;
}

// Lowers this process's file-size limit for its lifetime; no file may grow past `bytes`.
class FullDisk {
 public:
  explicit FullDisk(rlim_t bytes) {
    getrlimit(RLIMIT_FSIZE, &_saved);
    _previous = signal(SIGXFSZ, SIG_IGN);
    rlimit limit = _saved;
    limit.rlim_cur = bytes;
    EXPECT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
  }
  ~FullDisk() {
    setrlimit(RLIMIT_FSIZE, &_saved);
    signal(SIGXFSZ, _previous);
  }
  FullDisk(const FullDisk&) = delete;
  FullDisk& operator=(const FullDisk&) = delete;

 private:
  rlimit _saved{};
  sighandler_t _previous = SIG_DFL;
};

std::string StoredRecordText(const fs::path& dir) {
  auto store = SqliteStore::Open(dir.string());
  return store->GetString(kPlayerDataSaveKey);
}

TEST(SaveFailure, AFullDiskAtASavePointKeepsTheRecordInMemoryAndTheNextSavePointWritesIt) {
  test::TempDir tmp;
  Runtime rt;
  StockData::ResetForTests();
  rt.SetStore(SqliteStore::Open(tmp.Path().string()));
  ASSERT_NE(dynamic_cast<SqliteStore*>(&rt.Store()), nullptr);
  PlayerDataSave& record = StockData::I().Get<PlayerDataSave>(kPlayerDataSaveKey);
  record.currentMoney = 10;
  ASSERT_TRUE(StockData::I().SaveAll());

  {
    FullDisk full(LargestFile(tmp.Path()));
    LogCapture log;
    record.currentMoney = 20;
    // Long enough that the write must grow a file.
    record.currentPlaneKey = std::string(1 << 20, 'p');
    EXPECT_FALSE(StockData::I().SaveAll()) << "a save that did not reach the disk must not report success";
    EXPECT_TRUE(log.Contains(LogLevel::Error, "flush to")) << "the failure is logged";
  }
  EXPECT_EQ(&StockData::I().Get<PlayerDataSave>(kPlayerDataSaveKey), &record) << "the same record plays on";
  EXPECT_EQ(record.currentMoney, 20);
  record.currentMoney = 30;
  {
    LogCapture log;
    EXPECT_TRUE(StockData::I().SaveAll()) << "the next save point with room saves";
    EXPECT_EQ(log.Count(LogLevel::Error), 0u);
  }
  rt.SetStore(std::make_unique<MemoryStore>());  // closes the file

  LogCapture reopen;
  const auto saved = ParseJson(StoredRecordText(tmp.Path()));
  ASSERT_TRUE(saved);
  EXPECT_EQ((*saved)["currentMoney"], 30);
  EXPECT_EQ((*saved)["currentPlaneKey"].get<std::string>().size(), size_t{1} << 20);
  EXPECT_EQ(reopen.Count(LogLevel::Error), 0u) << "the failed flush left a sound file";
  EXPECT_TRUE(test::NamesStartingWith(tmp.Path(), "store.sqlite3.corrupt-").empty());
  StockData::ResetForTests();
}

// The game itself over a store whose flushes fail: booting, starting a level and a save point all
// go on; once the store can write again, the next save point writes what the player has now.
TEST(SaveFailure, TheGamePlaysOnWhileItsStoreCannotFlushAndSavesOnceItCan) {
  test::GameRun run;
  auto owned = std::make_unique<MemoryStore>();
  MemoryStore& store = *owned;
  store.SetFlushFails(true, "no space left on device (injected)");
  run.rt.SetStore(std::move(owned));

  LogCapture log;
  ASSERT_TRUE(run.Boot());
  EXPECT_TRUE(log.Contains(LogLevel::Error, "no space left on device (injected)"))
      << "the start-up save of a fresh player failed, and said so";
  ASSERT_TRUE(SaveManager::instance);
  ASSERT_TRUE(UIController::instance && UIController::instance->startLevelButton);
  ASSERT_TRUE(run.Tap(UIController::instance->startLevelButton->GetNode().Name()));
  ASSERT_TRUE(GameController::instance && GameController::instance->inGame);

  PlayerDataSave& record = SaveManager::instance->GetPlayerDataSave();
  record.currentMoney += 250;
  log.Clear();
  EXPECT_FALSE(SaveManager::instance->UpdateSavedData());
  EXPECT_EQ(log.Count(LogLevel::Error), 1u);
  run.Run(2.0);
  EXPECT_TRUE(GameController::instance->inGame) << "the level goes on";
  EXPECT_TRUE(store.Flushed().empty()) << "nothing reached the disk";
  EXPECT_NE(store.GetString(kPlayerDataSaveKey).find("\"currentMoney\":250"), std::string::npos)
      << "the write waits in memory for the next flush";

  store.SetFlushFails(false);
  record.currentMoney += 5;
  EXPECT_TRUE(SaveManager::instance->UpdateSavedData());
  const auto& file = store.Flushed();
  ASSERT_TRUE(file.count(std::string(kPlayerDataSaveKey)));
  const auto saved = ParseJson(std::get<std::string>(file.at(std::string(kPlayerDataSaveKey))));
  ASSERT_TRUE(saved);
  EXPECT_EQ((*saved)["currentMoney"], 255);
  EXPECT_FALSE((*saved)["currentWeaponKey"].is_null()) << "the start-up choice that could not be saved is saved now";
  EXPECT_TRUE(file.count("AcquireStatuses")) << "every cached record is written";
}

// The real program on a disk with room for almost nothing: no store file can be made, the log
// cannot grow. It still plays its frames and ends normally, and says it is not saving.
TEST(SaveFailure, TheProgramOnAFullDiskPlaysOnAndSaysItCannotSave) {
  test::TempDir tmp;
  const fs::path data = tmp.Path() / "data";
  fs::create_directories(data);
  test::ProgramConditions full;
  full.fileSizeLimit = 6000;  // below two database pages
  const auto run = test::RunProgram(
      tmp.Path(), {"--headless", "--frames", "60", "--data-dir", data.string(), "--seed", "7"}, full);
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.err.find("without saving"), std::string::npos) << run.err;
  EXPECT_TRUE(test::NamesStartingWith(data, "store.sqlite3.corrupt-").empty()) << "a full disk damages nothing";
}

// ---- permissions, as a user they bind ------------------------------------------------------------

// Root is not bound by permissions, so as root the children below drop to "nobody"; as any other
// user they run as that user, whom the permissions already bind.
bool Root() { return geteuid() == 0; }

test::ProgramConditions AsNobody() {
  test::ProgramConditions c;
  if (Root()) c.user = test::kNobody;
  return c;
}

// Makes `dir` and what it holds belong to the user the children run as.
void GiveToNobody(const fs::path& dir) {
  if (!Root()) return;
  ASSERT_EQ(chown(dir.c_str(), test::kNobody, test::kNobody), 0);
  for (const auto& e : fs::recursive_directory_iterator(dir))
    ASSERT_EQ(chown(e.path().c_str(), test::kNobody, test::kNobody), 0);
  fs::permissions(dir.parent_path(), fs::perms::owner_all | fs::perms::others_exec | fs::perms::group_exec);
}

void MakeProgress(const fs::path& dir, int money) {
  auto store = SqliteStore::Open(dir.string());
  store->SetString(kPlayerDataSaveKey, "{\"currentMoney\":" + std::to_string(money) +
                                           ",\"currentWeaponKey\":\"minigun\",\"currentPlaneKey\":\"hawk\"}");
  ASSERT_TRUE(store->Flush());
}

// Exit codes of the children below: 0 when every step held, else the number of the first that did not.
TEST(SaveFailure, AReadOnlyStoreFileIsReadButNeverSetAsideAndNothingIsReportedSaved) {
  test::TempDir tmp;
  const fs::path data = tmp.Path() / "data";
  fs::create_directories(data);
  MakeProgress(data, 777);
  GiveToNobody(data);
  fs::permissions(data / "store.sqlite3", fs::perms::owner_read);
  const std::string before = ReadAll(data / "store.sqlite3");

  const int status = test::RunChild(
      [&] {
        Log::SetConsoleEnabled(false);
        LogCapture log;
        auto store = SqliteStore::Open(data.string());
        if (store->GetString(kPlayerDataSaveKey).find("\"currentMoney\":777") == std::string::npos) _exit(1);
        if (!log.Contains(LogLevel::Error, "read-only")) _exit(2);
        store->SetInt("gamesPlayedSaveName", 3);
        if (store->Flush()) _exit(3);
        if (store->GetInt("gamesPlayedSaveName") != 3) _exit(4);
      },
      AsNobody());
  EXPECT_EQ(status, 0) << "step " << status << " failed";
  EXPECT_EQ(ReadAll(data / "store.sqlite3"), before) << "the file is untouched";
  EXPECT_TRUE(test::NamesStartingWith(data, "store.sqlite3.corrupt-").empty()) << "a read-only file is not damaged";
}

TEST(SaveFailure, TheProgramOverAReadOnlyStoreFilePlaysFromItAndSaysItCannotSave) {
  test::TempDir tmp;
  const fs::path data = tmp.Path() / "data";
  fs::create_directories(data);
  MakeProgress(data, 777);
  GiveToNobody(data);
  fs::permissions(data / "store.sqlite3", fs::perms::owner_read);
  const std::string before = ReadAll(data / "store.sqlite3");
  const fs::path scratch = data / "scratch";
  fs::create_directories(scratch);
  GiveToNobody(scratch);

  const auto run = test::RunHeadless(scratch, data, {}, AsNobody());
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.err.find("is read-only; progress is loaded from it"), std::string::npos) << run.err;
  EXPECT_EQ(ReadAll(data / "store.sqlite3"), before);
  EXPECT_TRUE(test::NamesStartingWith(data, "store.sqlite3.corrupt-").empty());
}

TEST(SaveFailure, AFolderMadeReadOnlyMidSessionNeverLosesTheLastReportedSave) {
  test::TempDir tmp;
  const fs::path data = tmp.Path() / "data";
  fs::create_directories(data);
  GiveToNobody(data);
  const int status = test::RunChild(
      [&] {
        Log::SetConsoleEnabled(false);
        auto store = SqliteStore::Open(data.string());
        if (!dynamic_cast<SqliteStore*>(store.get())) _exit(1);
        store->SetInt("money", 1);
        if (!store->Flush()) _exit(2);
        fs::permissions(data / "store.sqlite3", fs::perms::owner_read);
        fs::permissions(data, fs::perms::owner_read | fs::perms::owner_exec);
        LogCapture log;
        store->SetInt("money", 2);
        const bool savedWhileReadOnly = store->Flush();
        if (!savedWhileReadOnly && !log.Contains(LogLevel::Error, "flush to")) _exit(3);
        fs::permissions(data, fs::perms::owner_all);
        fs::permissions(data / "store.sqlite3", fs::perms::owner_read | fs::perms::owner_write);
        store->SetInt("money", 3);
        if (!store->Flush()) _exit(4);
        store.reset();
        auto again = SqliteStore::Open(data.string());
        if (again->GetInt("money") != 3) _exit(5);
      },
      AsNobody());
  EXPECT_EQ(status, 0) << "step " << status << " failed";
}

}  // namespace
}  // namespace cg
