#pragma once
// Runs the real executable as a user would, with the few hostile conditions the reliability tests
// need: a file-size limit (a disk that fills up), another user (permissions that bind even when
// the tests run as root) and extra environment variables. Output is collected from files, so a
// chatty child can never block on a full pipe.
#include "app/TempDir.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace cg::test {

namespace fs = std::filesystem;

// The user the tests drop to when they need permissions to bind: "nobody" on Debian.
inline constexpr uid_t kNobody = 65534;

inline std::string ReadAll(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

inline void WriteAll(const fs::path& p, const std::string& bytes) {
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out << bytes;
}

struct ProgramOutcome {
  int status = -1;  // exit status, or 128 + signal
  std::string out, err;
};

struct ProgramConditions {
  std::vector<std::pair<std::string, std::string>> environment;  // added to the test's own
  std::optional<rlim_t> fileSizeLimit;                           // bytes any one file may grow to
  std::optional<uid_t> user;                                     // run as this user and group
};

// Forks, applies `conditions` in the child, runs `body` there and waits for it; the result is the
// child's exit status (or 128 + signal), -1 when it could not be started.
inline int RunChild(const std::function<void()>& body, const ProgramConditions& conditions = {}) {
  const pid_t pid = fork();
  if (pid == 0) {
    for (const auto& [name, value] : conditions.environment) setenv(name.c_str(), value.c_str(), 1);
    if (conditions.fileSizeLimit) {
      // A real full disk answers ENOSPC; the limit answers EFBIG, and only once the signal is
      // ignored instead of ending the process.
      signal(SIGXFSZ, SIG_IGN);
      rlimit limit{*conditions.fileSizeLimit, *conditions.fileSizeLimit};
      if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(120);
    }
    if (conditions.user) {
      if (setgid(*conditions.user) != 0 || setuid(*conditions.user) != 0) _exit(121);
    }
    body();
    _exit(0);
  }
  int wstatus = 0;
  if (pid < 0 || waitpid(pid, &wstatus, 0) != pid) return -1;
  return WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 128 + WTERMSIG(wstatus);
}

// Runs CG_CLOUDGUNNER_EXE with `args`; stdout and stderr land in `scratch`.
inline ProgramOutcome RunProgram(const fs::path& scratch, std::vector<std::string> args,
                                 const ProgramConditions& conditions = {}) {
  const fs::path outPath = scratch / "stdout.txt", errPath = scratch / "stderr.txt";
  args.insert(args.begin(), CG_CLOUDGUNNER_EXE);
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  ProgramOutcome o;
  o.status = RunChild(
      [&] {
        const int in = open("/dev/null", O_RDONLY);
        const int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (in < 0 || out < 0 || err < 0) _exit(122);
        dup2(in, 0);
        dup2(out, 1);
        dup2(err, 2);
        execv(argv[0], argv.data());
        _exit(123);
      },
      conditions);
  o.out = ReadAll(outPath);
  o.err = ReadAll(errPath);
  return o;
}

// A headless run of a few frames over `dataDir`, the way the reliability tests start the game.
inline ProgramOutcome RunHeadless(const fs::path& scratch, const fs::path& dataDir,
                                  std::vector<std::string> more = {}, const ProgramConditions& conditions = {}) {
  std::vector<std::string> args = {"--headless", "--frames", "5", "--data-dir", dataDir.string(), "--seed", "7"};
  args.insert(args.end(), more.begin(), more.end());
  return RunProgram(scratch, std::move(args), conditions);
}

// The names in `dir` that start with `prefix`, sorted.
inline std::vector<std::string> NamesStartingWith(const fs::path& dir, const std::string& prefix) {
  std::vector<std::string> names;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(dir, ec)) {
    const std::string n = e.path().filename().string();
    if (n.rfind(prefix, 0) == 0) names.push_back(n);
  }
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace cg::test
