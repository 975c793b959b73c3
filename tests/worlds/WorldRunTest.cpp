// The first level of every world, played through the real executable by the player bot (pointer
// input only), on a data folder whose store already holds a record placed at that level.
#include "app/TempDir.h"
#include "platform/core/Json.h"
#include "platform/store/KeyValueStore.h"
#include "support/RunProgram.h"

#include <gtest/gtest.h>

#include <string>

namespace cg {
namespace {

namespace fs = std::filesystem;

struct WorldStart {
  int world;
  int levelProgress;         // levels won before the world's first level
  const char* environment;   // the loader's choice for that progress
};

// Level counts 1, 11 and 21: (L / 2) mod 2 gives the coast, the canyon and the coast again.
const WorldStart kStarts[] = {{0, 0, "EnvCoast"}, {1, 10, "EnvCanyon"}, {2, 20, "EnvCoast"}};

void PrintTo(const WorldStart& s, std::ostream* os) { *os << "world " << s.world + 1 << " in " << s.environment; }

class WorldRun : public ::testing::TestWithParam<WorldStart> {};

TEST_P(WorldRun, TheBotWinsTheFirstLevelOfTheWorldAndTheProgressMovesOn) {
  const WorldStart s = GetParam();
  test::TempDir tmp;
  const fs::path data = tmp.Path() / "data", summaryPath = tmp.Path() / "summary.json";
  {
    std::unique_ptr<KeyValueStore> store = SqliteStore::Open(data.string());
    Json record = Json::object();
    record["currentWorldFromPool"] = s.world;
    record["currentLevelInWorld"] = 0;
    record["levelProgress"] = s.levelProgress;
    store->SetString("_playerDataSave", record.dump());
    ASSERT_TRUE(store->Flush());
  }
  const test::Outcome out = test::RunProgram(
      tmp, {"--headless", "--autoplay", "--levels", "1", "--seed", std::to_string(7 + s.world), "--data-dir",
            data.string(), "--summary", summaryPath.string()});
  ASSERT_EQ(out.status, 0) << out.err;
  const Json summary = Json::parse(test::ReadAll(summaryPath), nullptr, false);
  ASSERT_TRUE(summary.is_object()) << "no readable summary\n" << out.err;
  ASSERT_EQ(summary["levels"].size(), 1u) << summary.dump(2);
  const Json& level = summary["levels"][0];
  EXPECT_EQ(level["world"], s.world);
  EXPECT_EQ(level["levelInWorld"], 0);
  EXPECT_EQ(level["number"], s.levelProgress + 1);
  EXPECT_EQ(level["environment"], s.environment);
  EXPECT_EQ(level["bonus"], false);
  EXPECT_EQ(level["result"], "win") << summary.dump(2);
  EXPECT_GE(level["enemiesKilled"].get<int>(), 3) << "the opening level of a world is more than a skirmish";
  EXPECT_GT(level["money"].get<int>(), 0) << "the win paid";
  EXPECT_EQ(summary["levelProgress"], s.levelProgress + 1);
}

INSTANTIATE_TEST_SUITE_P(FirstLevels, WorldRun, ::testing::ValuesIn(kStarts),
                         [](const ::testing::TestParamInfo<WorldStart>& i) {
                           return "World" + std::to_string(i.param.world + 1);
                         });

}  // namespace
}  // namespace cg
