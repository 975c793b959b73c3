/*
 * Checks how the data folder and the content folder are chosen and prepared, against real folders
 * on disk. A table of inputs covers the default data path, which is compared as a path only and
 * needs nothing created. The remaining tests each build their own temporary folder, call
 * PrepareDataDir or ResolveContentDir on paths inside it, and then read back permission bits, the
 * returned path or the error text. The error string is an out parameter, so where one is reused
 * each search looks for wording or a path that belongs to the latest call.
 */
#include "app/Paths.h"

#include "app/TempDir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>

namespace cg {
namespace {

namespace fs = std::filesystem;

// Masking with 07777 drops the file type bits, so the result compares directly with an octal mode
// such as 0700. If stat fails, the expectation is recorded but the test goes on, and the zeroed
// struct gives 0.
unsigned ModeOf(const fs::path& p) {
  struct stat st {};
  EXPECT_EQ(::stat(p.c_str(), &st), 0) << p;
  return st.st_mode & 07777;
}

struct DataDirCase {
  const char* xdg;
  const char* home;
  const char* expected;
};

TEST(DefaultDataDir, FollowsXdgThenHome) {
  // A relative XDG value is ignored in favour of the home folder, and an absolute one is enough
  // even when HOME is null.
  const DataDirCase cases[] = {
      {"/xdg", "/home/u", "/xdg/cloudgunner"},
      {nullptr, "/home/u", "/home/u/.local/share/cloudgunner"},
      {"", "/home/u", "/home/u/.local/share/cloudgunner"},
      {"relative/data", "/home/u", "/home/u/.local/share/cloudgunner"},
      {"/xdg", nullptr, "/xdg/cloudgunner"},
      {nullptr, nullptr, ""},
      {nullptr, "", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(DefaultDataDir(c.xdg, c.home), fs::path(c.expected))
        << "XDG_DATA_HOME=" << (c.xdg ? c.xdg : "(unset)") << " HOME=" << (c.home ? c.home : "(unset)");
  }
}

TEST(PrepareDataDir, CreatesMissingFoldersOwnerOnlyWhateverTheUmask) {
  test::TempDir tmp;
  const fs::path dir = tmp.Path() / "a" / "b" / "cloudgunner";
  const mode_t previous = ::umask(0277);  // would leave a folder without write permission
  std::string error;
  // The result is kept and asserted only after the old mask is back: the umask belongs to the
  // whole process, and a failing ASSERT would leave the test at once with the mask still changed.
  const bool ok = PrepareDataDir(dir, &error);
  ::umask(previous);
  ASSERT_TRUE(ok) << error;
  EXPECT_EQ(ModeOf(tmp.Path() / "a"), 0700u);
  EXPECT_EQ(ModeOf(tmp.Path() / "a" / "b"), 0700u);
  EXPECT_EQ(ModeOf(dir), 0700u);
}

TEST(PrepareDataDir, LeavesAnExistingFolderAsItWas) {
  test::TempDir tmp;
  // mkdtemp creates the folder as 0700, the mode PrepareDataDir gives to new folders, so it has to
  // be widened first or a wrongly tightened folder would go unnoticed.
  ASSERT_EQ(::chmod(tmp.Path().c_str(), 0755), 0);
  std::string error;
  ASSERT_TRUE(PrepareDataDir(tmp.Path(), &error)) << error;
  EXPECT_EQ(ModeOf(tmp.Path()), 0755u);
}

TEST(PrepareDataDir, RefusesAFileInTheWayWithTheReason) {
  test::TempDir tmp;
  const fs::path file = tmp.Path() / "taken";
  std::ofstream(file) << "x";
  std::string error;
  EXPECT_FALSE(PrepareDataDir(file, &error));
  EXPECT_NE(error.find("is not a folder"), std::string::npos) << error;
  EXPECT_FALSE(PrepareDataDir(file / "below", &error));
  EXPECT_NE(error.find((file / "below").string()), std::string::npos) << error;
  EXPECT_FALSE(PrepareDataDir(fs::path(), &error));
  EXPECT_NE(error.find("--data-dir"), std::string::npos) << error;
}

TEST(ResolveContentDir, ExplicitFolderMustExistAndBeAFolder) {
  test::TempDir tmp;
  std::string error;
  EXPECT_EQ(ResolveContentDir(tmp.Path().string(), {}, &error), tmp.Path());
  const std::string missing = (tmp.Path() / "missing").string();
  // The candidate passed here does exist, so any fallback would return a value and fail the
  // expectation.
  EXPECT_FALSE(ResolveContentDir(missing, {tmp.Path()}, &error)) << "an explicit folder never falls back";
  EXPECT_NE(error.find(missing + " does not exist"), std::string::npos) << error;
  const fs::path file = tmp.Path() / "file";
  std::ofstream(file) << "x";
  EXPECT_FALSE(ResolveContentDir(file.string(), {}, &error));
  EXPECT_NE(error.find("is not a folder"), std::string::npos) << error;
}

TEST(ResolveContentDir, DefaultIsTheFirstCandidateThatExists) {
  test::TempDir tmp;
  const fs::path installed = tmp.Path() / "share" / "cloudgunner" / "content";
  const fs::path source = tmp.Path() / "src" / "content";
  fs::create_directories(source);
  std::string error;
  EXPECT_EQ(ResolveContentDir("", {installed, source}, &error), source);
  // Now both candidates exist, so only their order in the list can decide.
  fs::create_directories(installed);
  EXPECT_EQ(ResolveContentDir("", {installed, source}, &error), installed);
  fs::remove_all(tmp.Path() / "share");
  fs::remove_all(tmp.Path() / "src");
  EXPECT_FALSE(ResolveContentDir("", {installed, source}, &error));
  EXPECT_NE(error.find(installed.string()), std::string::npos) << error;
  EXPECT_NE(error.find("--content DIR"), std::string::npos) << error;
}

}  // namespace
}  // namespace cg
