#pragma once
// A headless run of the real game for tests: the program's types, the game's content folder (or
// another one), an in-memory store, local device services, a phone-sized screen and a scripted
// finger (the runtime keeps its own in-memory store). Boot() loads the first environment as the program does and runs until the main menu is
// up. Everything a test does to the game should go through `input` where a player would tap.
#include "app/GameTypes.h"
#include "platform/content/ContentLibrary.h"
#include "platform/input/Input.h"
#include "platform/input/ScriptedInput.h"
#include "platform/scene/Runtime.h"
#include "platform/services/DeviceServices.h"
#include "platform/store/KeyValueStore.h"
#include "platform/ui/UiSystem.h"
#include "progression/StockData.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace cg::test {

inline constexpr double kGameFrame = 1.0 / 50.0;  // one physics step per frame

struct GameRunSettings {
  std::filesystem::path content = CG_SOURCE_CONTENT_DIR;
  int screenWidth = 1080;
  int screenHeight = 2340;
  LocalAdProvider::Mode ads = LocalAdProvider::Mode::Fill;
  std::string firstScene = "EnvCoast";
};

class GameRun {
 public:
  explicit GameRun(GameRunSettings settings = {}) : _settings(std::move(settings)) {
    StockData::ResetForTests();
    RegisterGameTypes(rt.Types());
    content = std::make_unique<ContentLibrary>(rt, _settings.content);
    rt.SetServices(DeviceServices::CreateLocal(rt, "", _settings.ads));
    UiSystem::Of(rt).GetScreen().SetSize(_settings.screenWidth, _settings.screenHeight);
    input = &Input::Of(rt).AddSource<ScriptedInput>();
    UiSystem::Of(rt).ConnectScriptedInput(*input);
  }
  ~GameRun() {
    content.reset();
    StockData::ResetForTests();
  }
  GameRun(const GameRun&) = delete;
  GameRun& operator=(const GameRun&) = delete;

  // Loads the first environment and runs `seconds`; false when the scene does not load.
  bool Boot(double seconds = 1.0) {
    if (!rt.LoadSceneNow(_settings.firstScene, LoadMode::Single)) return false;
    Run(seconds);
    return true;
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) rt.Frame(kGameFrame);
  }
  void Run(double seconds) { Frames(static_cast<int>(seconds / kGameFrame + 0.5)); }
  // Runs until `done` holds or `seconds` pass; true when it held.
  template <class F>
  bool RunUntil(F&& done, double seconds) {
    const int frames = static_cast<int>(seconds / kGameFrame + 0.5);
    for (int i = 0; i < frames; ++i) {
      if (done()) return true;
      rt.Frame(kGameFrame);
    }
    return done();
  }
  // Taps the visible control named `name` as a finger would and plays the tap (two frames).
  bool Tap(std::string_view name) {
    if (!input->TapControl(name)) return false;
    Frames(2);
    return true;
  }
  bool Visible(std::string_view control) { return UiSystem::Of(rt).LocateControl(control).has_value(); }

  Runtime rt;
  std::unique_ptr<ContentLibrary> content;
  ScriptedInput* input = nullptr;

 private:
  GameRunSettings _settings;
};

}  // namespace cg::test
