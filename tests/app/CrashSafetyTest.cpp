// Progress survives the process being killed at any moment: the headless bot is started again and
// again on one data folder and killed with SIGKILL at random moments of a 30-level run. After
// every kill the store opens, the progress on disk never goes down, and every level the bot had
// reported as won before the kill is on disk (a level is reported only after its save point).
//
// The kill moments are wall-clock delays by nature; the test draws them from a seeded generator
// and asserts nothing about time.
#include "app/TempDir.h"
#include "platform/core/Json.h"
#include "platform/store/KeyValueStore.h"
#include "support/RunProgram.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace cg {
namespace {

namespace fs = std::filesystem;

int StoredProgress(const fs::path& data) {
  auto store = SqliteStore::Open(data.string());
  const std::string text = store->GetString("_playerDataSave");
  if (text.empty()) return 0;
  const Json j = Json::parse(text, nullptr, false);
  if (!j.is_object() || !j.contains("levelProgress") || !j["levelProgress"].is_number_integer()) return -1;
  return j["levelProgress"].get<int>();
}

int WinLines(const std::string& out) {
  int wins = 0;
  for (size_t at = out.find(": win"); at != std::string::npos; at = out.find(": win", at + 1)) ++wins;
  return wins;
}

TEST(CrashSafety, KilledAtRandomMomentsTheProgressNeverGoesBackAndNothingFlushedIsLost) {
  test::TempDir tmp;
  const fs::path data = tmp.Path() / "data";
  std::mt19937 random(20261223);
  std::uniform_int_distribution<int> delayMs(30, 1500);
  int progress = 0;
  int kills = 0;
  // Every run is the start of a 30-level run; all but the last are killed, and the last plays one
  // level to the end to show the game goes on from what survived.
  constexpr int kRuns = 25;
  for (int run = 0; run < kRuns; ++run) {
    const bool killThisRun = run < kRuns - 1;
    const std::string seed = std::to_string(1000 + run);
    const fs::path outPath = tmp.Path() / "stdout.txt";
    const pid_t pid = test::SpawnProgram({"--headless", "--autoplay", "--levels", killThisRun ? "30" : "1", "--seed", seed,
                                          "--data-dir", data.string()},
                                         outPath, "/dev/null");
    ASSERT_GT(pid, 0);

    if (killThisRun) {
      std::this_thread::sleep_for(std::chrono::milliseconds(delayMs(random)));
      kill(pid, SIGKILL);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    const bool killed = WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
    if (killed) ++kills;
    if (!killed) {
      ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "run " << run << " failed";
    }

    const int reportedWins = WinLines(test::ReadAll(outPath));
    const int stored = StoredProgress(data);
    SCOPED_TRACE("run " + std::to_string(run));
    ASSERT_GE(stored, 0) << "the stored record is unreadable";
    EXPECT_GE(stored, progress) << "progress went back";
    EXPECT_GE(stored, progress + reportedWins) << "a level reported as won is not on disk";
    progress = std::max(progress, stored);
  }
  EXPECT_GE(kills, 20) << "too few runs were really killed to show anything";
  EXPECT_GE(progress, 1);
}

}  // namespace
}  // namespace cg
