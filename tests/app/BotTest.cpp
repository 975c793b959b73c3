// The player bot through the real executable, headless, from a fresh store each time.
#include "app/TempDir.h"
#include "platform/core/Json.h"
#include "support/RunProgram.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace cg {
namespace {

namespace fs = std::filesystem;

// How the process ended and what it printed, next to the summary file it wrote.
struct BotRun {
  test::Outcome outcome;
  Json summary;
};

// Runs the program with the common bot flags followed by `extra`. The name picks both the data
// folder and the summary file, so two runs in one test share no progress. Text that is not JSON
// gives a discarded value instead of an exception, which lets a test check the exit status first
// and report stderr.
BotRun RunBot(const test::TempDir& tmp, const std::string& name, std::vector<std::string> extra) {
  const fs::path data = tmp.Path() / name, summary = tmp.Path() / (name + ".json");
  std::vector<std::string> args = {"--headless", "--autoplay", "--data-dir", data.string(), "--summary",
                                   summary.string()};
  args.insert(args.end(), extra.begin(), extra.end());
  BotRun r;
  r.outcome = test::RunProgram(tmp, args);
  const std::string text = test::ReadAll(summary);
  r.summary = Json::parse(text, nullptr, false);
  return r;
}

// Counts newline characters, so a last line without one is not counted.
size_t Lines(const std::string& s) { return static_cast<size_t>(std::count(s.begin(), s.end(), '\n')); }

TEST(PlayerBot, WinsTheFirstThreeLevelsFromAFreshStore) {
  test::TempDir tmp;
  const BotRun r = RunBot(tmp, "play", {"--levels", "3", "--seed", "11"});
  ASSERT_EQ(r.outcome.status, 0) << r.outcome.err;
  ASSERT_TRUE(r.summary.is_object()) << "no readable summary";
  const Json& levels = r.summary["levels"];
  ASSERT_EQ(levels.size(), 3u) << r.summary.dump(2);
  for (size_t i = 0; i < levels.size(); ++i) {
    SCOPED_TRACE("level " + std::to_string(i + 1));
    EXPECT_EQ(levels[i]["number"], static_cast<int>(i + 1));
    EXPECT_EQ(levels[i]["result"], "win");
    EXPECT_GT(levels[i]["enemiesKilled"].get<int>(), 0);
    EXPECT_GT(levels[i]["gameSeconds"].get<double>(), 0.0);
  }
  EXPECT_GT(levels[2]["money"].get<int>(), 0) << "won levels pay";
  // Entries 0 and 2 are levels 1 and 3, the nearest pair sure to lie on both sides of a two-level
  // switch.
  EXPECT_NE(levels[0]["environment"], levels[2]["environment"]) << "the environment switches every two levels";
  EXPECT_EQ(r.summary["levelProgress"], 3);
  EXPECT_EQ(Lines(r.outcome.out), 3u) << "one stdout line per finished level:\n" << r.outcome.out;
}

// The idle bot gives a certain loss with no kills, and the lost level leaves the progress at 0.
// The second run changes just the answer to the revive offer, so a different `revived` value comes
// from that answer.
TEST(PlayerBot, IdleBotLosesRevivesOnceAndLosesAgain) {
  test::TempDir tmp;
  const BotRun r = RunBot(tmp, "idle", {"--levels", "1", "--bot", "idle", "--revive", "yes", "--seed", "3"});
  ASSERT_EQ(r.outcome.status, 0) << r.outcome.err;
  ASSERT_EQ(r.summary["levels"].size(), 1u) << r.summary.dump(2);
  const Json& level = r.summary["levels"][0];
  EXPECT_EQ(level["result"], "lose");
  EXPECT_EQ(level["revived"], true);
  EXPECT_EQ(level["enemiesKilled"], 0);
  EXPECT_EQ(r.summary["levelProgress"], 0);

  const BotRun declined = RunBot(tmp, "decline", {"--levels", "1", "--bot", "idle", "--revive", "no", "--seed", "3"});
  ASSERT_EQ(declined.outcome.status, 0) << declined.outcome.err;
  ASSERT_EQ(declined.summary["levels"].size(), 1u);
  EXPECT_EQ(declined.summary["levels"][0]["result"], "lose");
  EXPECT_EQ(declined.summary["levels"][0]["revived"], false);
}

// Each run gets its own folder; on a shared one the second run would start from the progress of
// the first.
TEST(PlayerBot, TheSameSeedGivesTheSameSummary) {
  test::TempDir tmp;
  BotRun a = RunBot(tmp, "a", {"--levels", "2", "--seed", "42"});
  BotRun b = RunBot(tmp, "b", {"--levels", "2", "--seed", "42"});
  ASSERT_EQ(a.outcome.status, 0) << a.outcome.err;
  ASSERT_EQ(b.outcome.status, 0) << b.outcome.err;
  // Elapsed real time differs between equal runs, so it is taken out of both summaries before they
  // are compared as a whole.
  a.summary.erase("wallSeconds");
  b.summary.erase("wallSeconds");
  EXPECT_EQ(a.summary, b.summary) << a.summary.dump(2) << "\n" << b.summary.dump(2);
  EXPECT_EQ(a.outcome.out, b.outcome.out);
}

}  // namespace
}  // namespace cg
