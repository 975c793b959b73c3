#pragma once
// Runs the real executable (CG_CLOUDGUNNER_EXE) as a user starts it, with stdout and stderr
// captured into files of the test's own folder.
#include "app/TempDir.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace cg::test {

struct Outcome {
  int status = -1;  // the exit status, or 128 + the signal that ended the program
  std::string out, err;
};

inline std::string ReadAll(const std::filesystem::path& p) {
  std::ifstream in(p);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Starts the executable with `args` (the program name excluded), stdin from /dev/null and the two
// outputs into the given files; the process id, or -1 (with a test failure) when it cannot start.
inline pid_t SpawnProgram(std::vector<std::string> args, const std::filesystem::path& outPath,
                          const std::filesystem::path& errPath) {
  args.insert(args.begin(), CG_CLOUDGUNNER_EXE);
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  EXPECT_EQ(spawned, 0) << "cannot start " << argv[0];
  return spawned == 0 ? pid : -1;
}

inline Outcome RunProgram(const TempDir& tmp, std::vector<std::string> args) {
  const std::filesystem::path outPath = tmp.Path() / "stdout.txt", errPath = tmp.Path() / "stderr.txt";
  Outcome o;
  const pid_t pid = SpawnProgram(std::move(args), outPath, errPath);
  if (pid < 0) return o;
  int wstatus = 0;
  EXPECT_EQ(waitpid(pid, &wstatus, 0), pid);
  o.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 128 + WTERMSIG(wstatus);
  o.out = ReadAll(outPath);
  o.err = ReadAll(errPath);
  return o;
}

}  // namespace cg::test
