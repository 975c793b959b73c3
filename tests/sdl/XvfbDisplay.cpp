/*
 * Registers a global test environment during static initialisation, so its SetUp runs before the
 * first test and its TearDown after the last. SetUp leaves the outcome in one shared string, which
 * DisplayProblem hands to the tests. The process id of a started server is kept so that TearDown
 * can stop it.
 */
#include "sdl/XvfbDisplay.h"

#include <gtest/gtest.h>

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>

namespace cg::test {

namespace {

std::string& Problem() {
  static std::string problem;
  return problem;
}

class XvfbEnvironment final : public ::testing::Environment {
 public:
  void SetUp() override {
    setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
    const char* display = std::getenv("DISPLAY");
    if (display && *display) return;
    Problem() = Start();
  }

  void TearDown() override {
    if (_pid <= 0) return;
    kill(_pid, SIGTERM);
    int status = 0;
    // Waiting for the child reaps it, so no zombie process is left.
    waitpid(_pid, &status, 0);
    _pid = -1;
  }

 private:
  // Xvfb picks a free display number itself and writes it to the pipe once it accepts clients.
  std::string Start() {
    int fds[2];
    if (pipe(fds) != 0) return "no pipe for Xvfb";
    _pid = fork();
    if (_pid < 0) return "cannot fork to start Xvfb";
    if (_pid == 0) {
      close(fds[0]);
      const std::string fd = std::to_string(fds[1]);
      execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1280x2400x24", "-nolisten", "tcp",
             "-noreset", static_cast<char*>(nullptr));
      // Reached only if execlp fails; _exit skips the exit handlers and buffers copied from the
      // parent.
      _exit(127);
    }
    // While the parent held this write end, read could not report end of file after a child that
    // died silently.
    close(fds[1]);
    std::string number;
    pollfd p{fds[0], POLLIN, 0};
    // The number may arrive in pieces; the newline marks it complete.
    while (number.find('\n') == std::string::npos) {
      if (poll(&p, 1, 20000) <= 0) break;
      char buf[32];
      const ssize_t n = read(fds[0], buf, sizeof buf);
      if (n <= 0) break;
      number.append(buf, static_cast<size_t>(n));
    }
    close(fds[0]);
    while (!number.empty() && (number.back() == '\n' || number.back() == '\r')) number.pop_back();
    if (number.empty()) {
      TearDown();
      return "DISPLAY is unset and Xvfb could not be started (install the xvfb package); the window is not tested";
    }
    setenv("DISPLAY", (":" + number).c_str(), 1);
    return {};
  }

  pid_t _pid = -1;
};

[[maybe_unused]] ::testing::Environment* const kXvfb = ::testing::AddGlobalTestEnvironment(new XvfbEnvironment);

}  // namespace

const std::string& DisplayProblem() { return Problem(); }

}  // namespace cg::test
