// Takes the screenshots shown in the README and docs/: the main menu, the armory, the hangar, a
// level in full combat, the win screen and a box opening, from the real game in its window.
//   xvfb-run -a -s "-screen 0 1280x2400x24" build/doc_screenshots docs/screenshots
// The menus are opened with taps of a scripted finger; the levels are played by the player bot.
#include "app/GameTypes.h"
#include "app/PlayerBot.h"
#include "flow/GameController.h"
#include "level/AILevelController.h"
#include "platform/content/ContentLibrary.h"
#include "platform/input/Input.h"
#include "platform/input/ScriptedInput.h"
#include "platform/scene/Node.h"
#include "platform/scene/Runtime.h"
#include "platform/sdl/DesktopFrontEnd.h"
#include "platform/services/DeviceServices.h"
#include "platform/ui/UiSystem.h"
#include "progression/StockData.h"
#include "rewards/DropSystem.h"
#include "ui/UIController.h"

#include <filesystem>
#include <functional>
#include <iostream>
#include <string>

namespace {

using namespace cg;
namespace fs = std::filesystem;

constexpr double kFrame = 1.0 / 30.0;

// Game time advances only in Frames, which Until and TapLabel also use, so waits are measured in
// steps of kFrame and not in real time.
class Shooter {
 public:
  Shooter(Runtime& rt, DesktopFrontEnd& desktop, fs::path dir) : _rt(rt), _desktop(desktop), _dir(std::move(dir)) {
    _finger = &Input::Of(rt).AddSource<ScriptedInput>();
  }

  // The bot thinks before the frame runs, so its decision is there for that frame. With no bot,
  // only the scripted finger acts and an open menu is left alone.
  void Frames(int n, PlayerBot* bot = nullptr) {
    for (int i = 0; i < n; ++i) {
      if (bot) bot->Think();
      _rt.Frame(kFrame);
    }
  }
  // Runs (with the bot thinking) until `done` holds; false after `seconds` of game time.
  bool Until(const std::function<bool()>& done, double seconds, PlayerBot* bot) {
    // The condition is tested before each frame and once more after the last, so one that already
    // holds costs no frame and one met by the final frame still counts. A limit of 120 seconds
    // comes to about 3600 frames.
    for (int i = 0; i < static_cast<int>(seconds / kFrame); ++i) {
      if (done()) return true;
      Frames(1, bot);
    }
    return done();
  }
  bool TapLabel(const std::string& label) {
    std::vector<UiSystem::VisibleControl> controls;
    UiSystem::Of(_rt).VisibleControls(controls);
    for (const auto& c : controls) {
      // Part of a label is enough, matched case-sensitively, and the first control in the list
      // wins.
      if (c.label.find(label) == std::string::npos) continue;
      _finger->Tap(c.centre);
      // These 20 frames give the game two thirds of a second to take the tap before the caller
      // goes on.
      Frames(20);
      return true;
    }
    std::cerr << "doc_screenshots: no control labelled " << label << " on screen\n";
    return false;
  }
  bool Shot(const std::string& name) {
    std::string error;
    const fs::path file = _dir / name;
    if (!_desktop.WriteScreenshot(file.string(), &error)) {
      std::cerr << "doc_screenshots: " << file.string() << ": " << error << '\n';
      return false;
    }
    std::cout << file.string() << '\n';
    return true;
  }

 private:
  Runtime& _rt;
  DesktopFrontEnd& _desktop;
  fs::path _dir;
  ScriptedInput* _finger = nullptr;
};

int EnemiesOnRoute() {
  int n = 0;
  // Without a controller the count is 0; empty slots and dead enemies are left out.
  if (AILevelController* waves = AILevelController::instance)
    for (const auto& slot : waves->spawnedEnemies)
      if (const EnemyObject* e = slot.Get(); e && e->alive) ++n;
  return n;
}

}  // namespace

int main(int argc, char** argv) {
  const fs::path dir = argc > 1 ? fs::path(argv[1]) : fs::path("docs/screenshots");
  std::error_code ec;
  fs::create_directories(dir, ec);

  Runtime rt;
  RegisterGameTypes(rt.Types());
  ContentLibrary content(rt, CG_SOURCE_CONTENT_DIR);
  rt.SetServices(DeviceServices::CreateLocal(rt, "", LocalAdProvider::Mode::Fill));
  DesktopSettings ds;
  ds.window.width = 540;
  ds.window.height = 1170;
  std::string error;
  auto desktop = OpenDesktop(rt, ds, &error);
  if (!desktop) {
    std::cerr << "doc_screenshots: the window cannot be opened: " << error << '\n';
    return 2;
  }
  if (!rt.LoadSceneNow("EnvCoast", LoadMode::Single)) return 2;
  Shooter s(rt, *desktop, dir);
  PlayerBotSettings bs;
  PlayerBot bot(rt, bs);
  // The &= below evaluates its right side even when ok is already false, so a failed picture does
  // not stop the later ones but turns the exit code to 1. Code 2 means the window or the scene
  // could not be opened.
  bool ok = true;

  s.Frames(60);
  ok &= s.Shot("menu.png");
  if (s.TapLabel("ARMORY")) {
    s.Frames(30);
    ok &= s.Shot("shop.png");
    s.TapLabel("BACK");
  }
  if (s.TapLabel("HANGAR")) {
    s.Frames(30);
    ok &= s.Shot("upgrades.png");
    s.TapLabel("BACK");
  }
  s.Frames(30);

  GameController* gc = nullptr;
  // The controller is looked up anew on every call and tested before use. The shot waits for a
  // running level with its booster chosen and at least two live enemies.
  auto inCombat = [&] {
    gc = GameController::instance.Get();
    return gc && gc->inGame && gc->isBoosterSelected && EnemiesOnRoute() >= 2;
  };
  if (s.Until(inCombat, 120, &bot)) {
    s.Frames(150, &bot);
    ok &= s.Shot("combat.png");
  }
  auto winScreen = [] {
    UIController* ui = UIController::instance.Get();
    return ui && ui->levelWinScreen && ui->levelWinScreen->ActiveInHierarchy();
  };
  if (s.Until(winScreen, 300, &bot)) {
    s.Frames(60);
    ok &= s.Shot("win.png");
  }
  auto boxOpening = [] {
    DropSystem* drops = DropSystem::instance.Get();
    return drops && drops->chestWindow.Window && drops->chestWindow.Window->ActiveInHierarchy();
  };
  // The limit is ten times that of the win screen, about 90000 frames, as the bot may have to play
  // through more levels before a box opens.
  if (s.Until(boxOpening, 3000, &bot)) {
    s.Frames(45);
    ok &= s.Shot("box.png");
  } else {
    std::cerr << "doc_screenshots: no box was opened\n";
    ok = false;
  }
  // The window closes while the runtime and content still exist. The Shooter keeps a reference to
  // it, so no shot can be taken after this line.
  desktop.reset();
  return ok ? 0 : 1;
}
