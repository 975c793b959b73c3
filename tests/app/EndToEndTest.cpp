// The real executable, as a user starts it.
#include "app/TempDir.h"
#include "support/RunProgram.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace cg {
namespace {

namespace fs = std::filesystem;

using test::Outcome;
using test::ReadAll;
using test::RunProgram;

// Both streams are compared in full, so a stray log line on either one fails the test.
TEST(EndToEnd, VersionGoesToStdout) {
  test::TempDir tmp;
  const Outcome o = RunProgram(tmp, {"--version"});
  EXPECT_EQ(o.status, 0);
  EXPECT_EQ(o.out, "cloudgunner 0.1.0\n");
  EXPECT_EQ(o.err, "");
}

// The flags before the last one are valid, so the message has to name the one that is not.
TEST(EndToEnd, BadFlagIsOneLineOnStderrAndStatus2) {
  test::TempDir tmp;
  const Outcome o = RunProgram(tmp, {"--headless", "--frames", "3", "--fly-higher"});
  EXPECT_EQ(o.status, 2);
  EXPECT_EQ(o.out, "");
  EXPECT_EQ(std::count(o.err.begin(), o.err.end(), '\n'), 1) << o.err;
  EXPECT_NE(o.err.find("--fly-higher"), std::string::npos) << o.err;
}

TEST(EndToEnd, HeadlessRunCreatesThePrivateDataFolderWithLogAndStore) {
  test::TempDir tmp;
  // Nothing here creates "home", so the program has to make the parent folder as well.
  const fs::path data = tmp.Path() / "home" / "cloudgunner";
  const fs::path content = CG_SOURCE_CONTENT_DIR;  // the game's own content boots to the menu
  const Outcome o = RunProgram(tmp, {"--headless", "--frames", "10", "--seed", "5", "--data-dir", data.string(),
                              "--content", content.string()});
  ASSERT_EQ(o.status, 0) << o.err;
  struct stat st {};
  ASSERT_EQ(::stat(data.c_str(), &st), 0);
  EXPECT_TRUE(S_ISDIR(st.st_mode));
  // The mask drops the file type bits and leaves the permissions: 0700 gives access to the owner
  // alone.
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  const std::string log = ReadAll(data / "log.txt");
  EXPECT_NE(log.find("seed 5"), std::string::npos) << log;
  EXPECT_NE(log.find("after 10 frames"), std::string::npos) << log;
  EXPECT_TRUE(fs::is_regular_file(data / "store.sqlite3")) << "the run's store lives in the data folder";
  // The exit status alone would not show an error that was logged while the run carried on.
  EXPECT_EQ(log.find("[error]"), std::string::npos) << log;
}

// The message must give the file, the place inside its JSON and the reason, so that a content
// author can find the mistake. The broken asset is the only one in the folder.
TEST(EndToEnd, BadContentIsStatus2WithFileAndPath) {
  test::TempDir tmp;
  const fs::path content = tmp.Path() / "content";
  fs::create_directories(content / "assets");
  std::ofstream(content / "assets" / "Broken.json") << R"({"type": "NoSuchType"})";
  const Outcome o = RunProgram(tmp, {"--headless", "--frames", "1", "--data-dir", (tmp.Path() / "d").string(),
                                     "--content", content.string()});
  EXPECT_EQ(o.status, 2);
  EXPECT_NE(o.err.find("Broken.json: /type: unknown asset type 'NoSuchType'"), std::string::npos) << o.err;
}

TEST(EndToEnd, DataFolderThatCannotBeMadeIsStatus1) {
  test::TempDir tmp;
  // A regular file stands where a parent folder is needed, so creating "file/data" fails whatever
  // rights the user has. The empty content folder exists, which keeps a missing one from being the
  // cause.
  std::ofstream(tmp.Path() / "file") << "x";
  fs::create_directories(tmp.Path() / "content");
  const Outcome o = RunProgram(tmp, {"--headless", "--frames", "1", "--data-dir", (tmp.Path() / "file" / "data").string(),
                              "--content", (tmp.Path() / "content").string()});
  // Status 1 sets a failure of the environment apart from the bad flags and bad content above,
  // which end with 2.
  EXPECT_EQ(o.status, 1);
  EXPECT_EQ(std::count(o.err.begin(), o.err.end(), '\n'), 1) << o.err;
  EXPECT_NE(o.err.find("cannot create the data folder"), std::string::npos) << o.err;
}

}  // namespace
}  // namespace cg
