#pragma once
// The command line of the program. ParseOptions checks every flag and value without touching the
// file system or the environment, so the whole grammar is testable in-process; RunGame (Game.h)
// then resolves paths and starts the run.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace cg {

inline constexpr int kExitSuccess = 0;
inline constexpr int kExitFailure = 1;  // anything that is not the user's or the content's fault
inline constexpr int kExitUsage = 2;    // bad flag, bad value, bad content

// "cloudgunner 0.1.0", the line --version prints.
std::string VersionLine();

struct WindowSize {
  int width = 540;   // pixels
  int height = 1170;  // pixels
  bool operator==(const WindowSize&) const = default;
};
// Either side of --window must lie in this range (pixels).
inline constexpr int kMinWindowSide = 64;
inline constexpr int kMaxWindowSide = 16384;

enum class BotMode { Play, Idle };
// ProviderDefault: --ads not given; the local ad provider keeps its default mode (every ad fills).
enum class AdFill { ProviderDefault, Fill, NoFill };

struct Options {
  WindowSize window;
  bool fullscreen = false;
  std::string dataDir;     // empty: the default (DefaultDataDir in Paths.h)
  std::string contentDir;  // empty: the default (DefaultContentCandidates in Paths.h)
  std::optional<uint64_t> seed;  // empty: drawn from the clock and written to the log
  bool headless = false;
  bool autoplay = false;
  std::optional<int> levels;  // finished levels before an autoplay run stops; only with autoplay
  BotMode bot = BotMode::Play;
  bool revive = true;
  AdFill ads = AdFill::ProviderDefault;
  bool fast = false;  // no real-time pacing; always true when headless
  std::optional<uint64_t> frames;  // quit after this many frames
  std::string screenshot;  // PNG written after the last frame; empty: none
  std::string summary;     // JSON summary of the run; empty: none
  bool dev = false;        // the developer panel is open from the start
};

struct ParseResult {
  // Present when the program should run. Otherwise exitCode says how to end and message holds
  // what to print: the help or version text for stdout (exit 0), else one line for stderr.
  std::optional<Options> options;
  int exitCode = kExitSuccess;
  std::string message;
};

ParseResult ParseOptions(int argc, const char* const argv[]);
// args excludes the program name.
ParseResult ParseOptions(const std::vector<std::string>& args);

}  // namespace cg
