#include "app/Game.h"

#include "app/FrameLoop.h"
#include "app/GameTypes.h"
#include "app/Paths.h"
#include "app/PlayerBot.h"
#include "app/Seeding.h"
#include "platform/core/Log.h"
#include "platform/content/ContentLibrary.h"
#include "platform/content/TypeRegistry.h"
#include "platform/core/Random.h"
#include "platform/scene/Runtime.h"
#include "platform/store/KeyValueStore.h"
#include "devtools/DevPanel.h"
#include "flow/FlowValidation.h"
#include "platform/render/RenderWorld.h"
#include "level/LevelValidation.h"
#include "platform/sdl/DesktopFrontEnd.h"
#include "platform/services/DeviceServices.h"
#include "platform/ui/UiSystem.h"
#include "progression/PlayerDataSave.h"
#include "progression/SaveManager.h"
#include "progression/StockData.h"
#include "progression/CatalogueValidation.h"

#include <chrono>
#include <cmath>
#include <csignal>
#include <sys/resource.h>
#include <unistd.h>
#include <fstream>
#include <filesystem>
#include <iostream>

namespace cg {

namespace fs = std::filesystem;

namespace {

constexpr double kTargetFrameRate = 30.0;
constexpr const char* kFirstScene = "EnvCoast";
// The portrait screen a headless run pretends to have, as the window's default size.
constexpr int kHeadlessWidth = 540;
constexpr int kHeadlessHeight = 1170;
// A log larger than this is moved to log.old.txt at start, so the bot running for days does not
// fill the disk while the last two runs stay readable.
constexpr uintmax_t kMaxLogBytes = 4u << 20;

volatile std::sig_atomic_t g_stopSignal = 0;

void OnStopSignal(int signal) { g_stopSignal = signal; }

// Taken while the program's static objects are made, before main: the start-up time reported in
// the log then covers nearly all of the process's own start.
const std::chrono::steady_clock::time_point g_processStart = std::chrono::steady_clock::now();
std::chrono::steady_clock::time_point ProcessStart() { return g_processStart; }

// The resident size now, from /proc (0 where there is none): a long run's memory is watched level by
// level in the log.
double ResidentMegabytes() {
  std::ifstream statm("/proc/self/statm");
  long pages = 0, resident = 0;
  if (!(statm >> pages >> resident)) return 0.0;
  return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

double PeakResidentMegabytes() {
  rusage usage{};
  if (getrusage(RUSAGE_SELF, &usage) != 0) return 0.0;
  return static_cast<double>(usage.ru_maxrss) / 1024.0;  // kilobytes on Linux
}

// Ends the frame loop cleanly on Ctrl-C or a termination request, so that shutdown work (flushing
// the store, closing the log) still runs. Restores the previous handlers when it goes away.
class StopSignals {
 public:
  StopSignals() {
    g_stopSignal = 0;
    struct sigaction action {};
    action.sa_handler = OnStopSignal;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, &_previousInt);
    sigaction(SIGTERM, &action, &_previousTerm);
  }
  ~StopSignals() {
    sigaction(SIGINT, &_previousInt, nullptr);
    sigaction(SIGTERM, &_previousTerm, nullptr);
  }
  StopSignals(const StopSignals&) = delete;
  StopSignals& operator=(const StopSignals&) = delete;

 private:
  struct sigaction _previousInt {};
  struct sigaction _previousTerm {};
};

class LogFile {
 public:
  explicit LogFile(const fs::path& path) {
    std::error_code ec;
    if (fs::file_size(path, ec) > kMaxLogBytes && !ec) {
      fs::path old = path;
      old.replace_filename("log.old.txt");
      fs::rename(path, old, ec);
    }
    Log::OpenFile(path.string());
  }
  ~LogFile() { Log::CloseFile(); }
  // Into the file only: the caller reports on stderr itself.
  static void RecordFailure(const std::string& what) {
    Log::SetConsoleEnabled(false);
    Log::Error("fatal: " + what);
    Log::SetConsoleEnabled(true);
  }
  LogFile(const LogFile&) = delete;
  LogFile& operator=(const LogFile&) = delete;
};

void PrintReason(const std::string& reason) { std::cerr << "cloudgunner: " << reason << '\n'; }

// One run of the game, headless or in the window.
int RunRuntime(const Options& options, const fs::path& contentDir, const fs::path& dataDir) {
  Runtime runtime;
  RegisterGameTypes(runtime.Types());
  ContentLibrary content(runtime, contentDir);
  // Bad content stops the program before anything runs on it, with every fault named.
  auto errors = content.ValidateAll();
  if (errors.empty()) errors = ValidateCatalogue(content);
  if (errors.empty()) errors = ValidateLevelContent(content);
  if (errors.empty()) errors = ValidateFlowContent(content);
  if (!errors.empty()) {
    PrintReason(errors.front().Message() +
                (errors.size() > 1 ? " (and " + std::to_string(errors.size() - 1) + " more in the log)" : ""));
    return kExitUsage;
  }
  runtime.SetStore(SqliteStore::Open(dataDir.string()));
  runtime.SetServices(DeviceServices::CreateLocal(
      runtime, dataDir.string(), options.ads == AdFill::NoFill ? LocalAdProvider::Mode::NoFill : LocalAdProvider::Mode::Fill));
  SaveManager::quitApplication = [&runtime] { runtime.RequestQuit(); };

  // The window comes before the first scene, so that what reads the screen size at start-up reads
  // the window's.
  std::unique_ptr<DesktopFrontEnd> desktop;
  if (!options.headless) {
    DesktopSettings ds;
    ds.window.width = options.window.width;
    ds.window.height = options.window.height;
    ds.window.fullscreen = options.fullscreen;
    // Unpaced runs measure how fast frames can be made; waiting for the display would hide that.
    ds.window.vsync = !options.fast;
    ds.contentDirectory = contentDir;
    std::string error;
    desktop = OpenDesktop(runtime, ds, &error);
    if (!desktop) {
      PrintReason("the game window cannot be opened: " + error);
      return kExitUsage;
    }
    desktop->Renderer().SetScreenshotDirectory(dataDir);
  } else {
    UiSystem::Of(runtime).GetScreen().SetSize(kHeadlessWidth, kHeadlessHeight);
  }

  // The first environment; its loader switches to the one the progress calls for and adds the
  // gameplay scene on top.
  DevPanel::openAtStart = options.dev;
  if (!runtime.LoadSceneNow(kFirstScene, LoadMode::Single)) {
    PrintReason("the start-up scene '" + std::string(kFirstScene) + "' cannot be loaded (see the log)");
    return kExitUsage;
  }

  std::unique_ptr<PlayerBot> bot;
  if (options.autoplay) {
    PlayerBotSettings bs;
    bs.fire = options.bot == BotMode::Play;
    bs.revive = options.revive;
    bs.levels = options.levels;
    bot = std::make_unique<PlayerBot>(runtime, bs);
    bot->onLevelFinished = [](const BotLevelResult& r) {
      std::cout << r.Line() << std::endl;
      Log::Infof("level {} finished; resident {:.1f} MB", r.number, ResidentMegabytes());
    };
  }
  const auto wallStart = std::chrono::steady_clock::now();
  uint64_t loopChecks = 0;

  FrameLoopSettings loop;
  loop.frameRate = kTargetFrameRate;
  loop.targetFrameRate = [&runtime] { return static_cast<double>(RenderWorld::Of(runtime).Quality().targetFrameRate); };
  loop.frames = options.frames;
  loop.paced = !options.fast;
  StopSignals signals;
  const uint64_t frames = RunFrameLoop(runtime, loop, [&] {
    if (desktop && desktop->ScreenshotRequested()) {
      // F9: named by the real time since start-up, in the data folder.
      const fs::path shot = dataDir / fmt::format("{:.2f}_Screenshot.png", runtime.GetTime().RealTime());
      std::string error;
      if (desktop->WriteScreenshot(shot.string(), &error)) {
        Log::Info("screenshot written to " + shot.string());
      } else {
        Log::Warning("screenshot failed: " + error);
      }
    }
    // Checked before every frame, so the second check follows the first frame.
    if (++loopChecks == 2) {
      Log::Infof("first frame after {:.1f} ms since start-up",
                 std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - ProcessStart()).count());
    }
    if (bot) {
      if (bot->Done() || bot->Stalled()) return true;
      bot->Think();
    }
    return g_stopSignal != 0 || (desktop && desktop->QuitRequested());
  });
  const double wallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
  Log::Infof("run ended after {} frames, {:.2f} s of game time, {:.2f} s of wall time, peak resident {:.1f} MB", frames,
             runtime.GetTime().GameTime(), wallSeconds, PeakResidentMegabytes());
  int status = kExitSuccess;
  if (desktop && !options.screenshot.empty()) {
    std::string error;
    if (!desktop->WriteScreenshot(options.screenshot, &error)) {
      PrintReason("the screenshot cannot be written: " + error);
      status = kExitFailure;
    }
  }
  if (bot && bot->Stalled()) {
    Log::Error("the player bot is stuck; " + bot->DescribeScreen());
    PrintReason(fmt::format("the player bot made no progress for {:.0f} s of game time (see the log)", PlayerBot::kStallSeconds));
    status = kExitFailure;
  }
  if (!options.summary.empty()) {
    Json summary = Json::object();
    summary["levels"] = Json::array();
    if (bot)
      for (const BotLevelResult& r : bot->Results()) summary["levels"].push_back(r.ToJson());
    summary["levelProgress"] = SaveManager::PlayerRecord().levelProgress;
    summary["gameSeconds"] = std::round(runtime.GetTime().GameTime() * 100.0) / 100.0;
    summary["wallSeconds"] = std::round(wallSeconds * 1000.0) / 1000.0;
    std::ofstream out(options.summary, std::ios::trunc);
    out << summary.dump(2) << '\n';
    if (!out.flush()) {
      PrintReason("the summary cannot be written to " + options.summary);
      status = kExitFailure;
    }
  }
  if (g_stopSignal != 0) {
    Log::Errorf("stopped by signal {} after {} frames", static_cast<int>(g_stopSignal), frames);
    status = kExitFailure;
  }
  desktop.reset();  // gives the render back end, input and audio back while the runtime lives
  return status;
}

}  // namespace

std::optional<std::string> UnavailableReason(const Options& o) {
  if (!o.screenshot.empty() && o.headless) return "--screenshot needs the window; it is not available with --headless";
  if (o.headless && !o.frames && !o.autoplay) return "nothing to run headless without --frames or --autoplay";
  return std::nullopt;
}

int RunGame(const Options& options) {
  if (auto reason = UnavailableReason(options)) {
    PrintReason(*reason);
    return kExitUsage;
  }

  std::string error;
  const auto content = ResolveContentDir(options.contentDir, DefaultContentCandidates(), &error);
  if (!content) {
    PrintReason(error);
    return kExitUsage;
  }
  const fs::path dataDir = options.dataDir.empty() ? DefaultDataDirFromEnvironment() : fs::path(options.dataDir);
  if (!PrepareDataDir(dataDir, &error)) {
    PrintReason(error);
    return kExitFailure;
  }

  LogFile logFile(dataDir / "log.txt");
  const uint64_t seed = options.seed.value_or(ClockSeed());
  SeedAll(seed);
  // The seed is logged even when it was drawn, so any run can be repeated with --seed.
  Log::Infof("{} starting: seed {}, content {}, data {}", VersionLine(), seed, content->string(), dataDir.string());
  try {
    return RunRuntime(options, *content, dataDir);
  } catch (const std::exception& e) {
    // main prints the reason; the log file is closed by then, so it keeps its copy here.
    LogFile::RecordFailure(e.what());
    throw;
  }
}

}  // namespace cg
