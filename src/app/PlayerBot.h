#pragma once
// The player bot of --autoplay. It plays the real game through the paths a person uses: a scripted
// finger (press, drag, release, taps) on what is on screen. Its decisions read only what a player
// sees: the controls on screen and their labels, where the visible enemies and the aim target are
// on screen. What it reports about finished levels (result, kills, money, game seconds) is read
// from the game's state, since that is bookkeeping, not play.
#include "platform/core/Json.h"
#include "platform/ui/UiSystem.h"

#include <glm/glm.hpp>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace cg {

class Runtime;
class ScriptedInput;

struct PlayerBotSettings {
  bool fire = true;     // false: never fires (to exercise losing)
  bool revive = true;   // accepts the revive offer of the lose screen
  std::optional<int> levels;  // stop after this many finished levels
};

// One finished level, as the run summary and the per-level line report it.
struct BotLevelResult {
  int number = 0;        // the level shown to the player (levelProgress + 1 at the start)
  int world = 0;         // index of the world, from 0
  int levelInWorld = 0;  // index of the level in its world, from 0
  std::string environment;
  bool bonus = false;
  std::string result;    // "win", "lose" or "left"
  bool revived = false;
  double gameSeconds = 0.0;
  int enemiesKilled = 0;
  int money = 0;  // the player's money when the level was over

  Json ToJson() const;
  // One line for stdout: every field above, in order.
  std::string Line() const;
};

class PlayerBot {
 public:
  // Adds its finger to the runtime's input and connects it to the canvas. The runtime must
  // outlive the bot.
  PlayerBot(Runtime& runtime, PlayerBotSettings settings);
  PlayerBot(const PlayerBot&) = delete;
  PlayerBot& operator=(const PlayerBot&) = delete;

  // Looks at the screen and queues what the finger does next; called once between frames.
  void Think();
  // True once the requested number of levels has finished.
  bool Done() const { return _settings.levels && static_cast<int>(_results.size()) >= *_settings.levels; }

  // True when no level has started or finished for kStallSeconds of game time: the bot is stuck
  // (a screen it does not understand), and a headless run should end rather than spin.
  bool Stalled() const;
  static constexpr double kStallSeconds = 900.0;

  // What the bot sees now, for the log of a stuck run: the game state and every visible control
  // with its label.
  std::string DescribeScreen();

  const std::vector<BotLevelResult>& Results() const { return _results; }
  // Called with every level as it finishes.
  std::function<void(const BotLevelResult&)> onLevelFinished;

 private:
  enum class Phase { Menu, Playing };

  void Track();
  void Play();
  void Navigate();
  bool TapLabel(const std::vector<std::string>& wanted);
  bool TapControl(const UiSystem::VisibleControl& control);
  std::optional<glm::vec2> AimOnScreen() const;
  std::optional<glm::vec2> PickEnemy(glm::vec2 from) const;
  void ReleaseFinger();
  bool SwitchToBoosterWeapon();

  Runtime& _runtime;
  PlayerBotSettings _settings;
  ScriptedInput* _finger = nullptr;
  std::vector<UiSystem::VisibleControl> _controls;
  std::vector<BotLevelResult> _results;

  // The level being played, from its start to the return to the menu.
  std::optional<BotLevelResult> _current;
  double _levelStartTime = 0.0;
  double _lastProgressTime = 0.0;  // game time of the last level start or finish
  int _progressAtStart = 0;
  int _lastKills = 0;
  bool _sawLoseScreen = false;
  bool _boosterTaken = false;  // the free booster of this level was tapped
  bool _weaponSwitched = false;  // a booster weapon of this level was chosen

  glm::vec2 _fingerAt{0.f};
  bool _fingerDown = false;
  int _holdFrames = 0;     // frames the finger has been held in this press
  int _waitFrames = 0;     // frames to leave the screen alone (after a tap, so it takes effect)
  uint64_t _frame = 0;
};

}  // namespace cg
