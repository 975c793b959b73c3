#include "app/PlayerBot.h"

#include "enemies/EnemyObject.h"
#include "flow/GameController.h"
#include "flow/GameSceneLoader.h"
#include "level/AILevelController.h"
#include "level/LevelData.h"
#include "platform/input/Input.h"
#include "platform/input/ScriptedInput.h"
#include "platform/render/Camera.h"
#include "platform/scene/Node.h"
#include "platform/scene/Runtime.h"
#include "platform/ui/Button.h"
#include "platform/ui/UiRect.h"
#include "progression/PlayerDataSave.h"
#include "progression/SaveManager.h"
#include "progression/StockData.h"
#include "ui/UIController.h"

#include <fmt/format.h>

#include <algorithm>
#include <cctype>
#include <cmath>

namespace cg {

namespace {

// What the bot looks for on the screen, in the order it prefers them. The labels are the game's
// own texts; a control matches when its label holds the words as a whole (case ignored).
const std::vector<std::string> kReviveLabels = {"REVIVE", "WATCH"};
const std::vector<std::string> kDeclineReviveLabels = {"NO, THANKS", "MAIN MENU"};
// The reward chain and the windows after a level: take what is offered (the tripled claims cost an
// advertisement, which the local provider always fills), then go on.
const std::vector<std::string> kChainLabels = {"CLAIM X3", "CLAIM", "OPEN BOX", "OPEN", "GET IT", "KEEP IT", "GREAT!",
                                               "COLLECT", "NEXT LEVEL", "CONTINUE", "DONE", "GET", "OK", "NEXT",
                                               "CLOSE", "NO, THANKS", "BACK", "MAIN MENU"};
const std::vector<std::string> kStartLabels = {"PLAY"};
const std::vector<std::string> kBoosterLabels = {"FREE"};
const std::vector<std::string> kSkipBoosterLabels = {"NO, THANKS"};

bool IsLetter(char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; }

// Whether `label` holds `words` with no letter or digit glued to either end.
bool HoldsWords(const std::string& label, const std::string& words) {
  for (size_t at = label.find(words); at != std::string::npos; at = label.find(words, at + 1)) {
    const bool startOk = at == 0 || !IsLetter(label[at - 1]) || !IsLetter(words.front());
    const size_t end = at + words.size();
    const bool endOk = end == label.size() || !IsLetter(label[end]) || !IsLetter(words.back());
    if (startOk && endOk) return true;
  }
  return false;
}

std::string Upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

// The on-screen point of a world position through the camera, when it is in front of it and on
// the screen.
std::optional<glm::vec2> OnScreen(const Camera& cam, const glm::vec3& world, glm::vec2 screen) {
  const glm::vec3 p = cam.WorldToScreenPoint(world);
  if (p.z <= 0.f) return std::nullopt;
  if (p.x < 0.f || p.y < 0.f || p.x > screen.x || p.y > screen.y) return std::nullopt;
  return glm::vec2(p.x, p.y);
}

}  // namespace

Json BotLevelResult::ToJson() const {
  Json j = Json::object();
  j["number"] = number;
  j["world"] = world;
  j["levelInWorld"] = levelInWorld;
  j["environment"] = environment;
  j["bonus"] = bonus;
  j["result"] = result;
  j["revived"] = revived;
  j["gameSeconds"] = std::round(gameSeconds * 100.0) / 100.0;
  j["enemiesKilled"] = enemiesKilled;
  j["money"] = money;
  return j;
}

std::string BotLevelResult::Line() const {
  return fmt::format("level {} world {} ({} in world) {}{}: {}{} in {:.1f} s, {} enemies killed, money {}", number,
                     world + 1, levelInWorld + 1, environment, bonus ? " bonus" : "", result,
                     revived ? " after a revive" : "", gameSeconds, enemiesKilled, money);
}

PlayerBot::PlayerBot(Runtime& runtime, PlayerBotSettings settings) : _runtime(runtime), _settings(settings) {
  _finger = &Input::Of(runtime).AddSource<ScriptedInput>();
  UiSystem::Of(runtime).ConnectScriptedInput(*_finger);
}

void PlayerBot::Think() {
  ++_frame;
  Track();
  if (Done()) {
    ReleaseFinger();
    return;
  }
  GameController* gc = GameController::instance.Get();
  const bool playing = gc && gc->inGame && gc->isBoosterSelected && !gc->matchOver && gc->health > 0.f;
  if (playing) {
    Play();
  } else {
    Navigate();
  }
}

// ---- bookkeeping ------------------------------------------------------------------------------

void PlayerBot::Track() {
  GameController* gc = GameController::instance.Get();
  if (!gc) return;
  const double now = _runtime.GetTime().GameTime();
  if (!_current && gc->inGame) {
    BotLevelResult r;
    const PlayerDataSave& rec = SaveManager::PlayerRecord();
    r.number = rec.levelProgress + 1;
    r.world = rec.currentWorldFromPool;
    r.levelInWorld = rec.currentLevelInWorld;
    if (GameSceneLoader* loader = GameSceneLoader::I()) r.environment = loader->EnvironmentSceneName();
    r.bonus = gc->currentLevel && gc->currentLevel->IsBonusLevel;
    _current = r;
    _levelStartTime = now;
    _lastProgressTime = now;
    _progressAtStart = rec.levelProgress;
    _lastKills = 0;
    _sawLoseScreen = false;
    _boosterTaken = false;
    _weaponSwitched = false;
  }
  if (!_current) return;
  _lastKills = std::max(_lastKills, gc->enemiesKilled);
  if (gc->isReviveUsed) _current->revived = true;
  const bool won = SaveManager::PlayerRecord().levelProgress > _progressAtStart;
  if (_current->result.empty()) {
    if (won) {
      _current->result = "win";
      _current->gameSeconds = now - _levelStartTime;
    } else if (!gc->inGame && gc->health <= 0.f) {
      _sawLoseScreen = true;
    }
  }
  // Over once the game is back in its menu (a revive puts the player back in play instead).
  UIController* ui = UIController::instance.Get();
  const bool inMenu = !gc->inGame && ui && ui->mainMenu && ui->mainMenu->ActiveInHierarchy();
  if (!inMenu) return;
  if (_current->result.empty()) {
    _current->result = _sawLoseScreen ? "lose" : "left";
    _current->gameSeconds = now - _levelStartTime;
  }
  _current->enemiesKilled = _lastKills;
  _current->money = SaveManager::PlayerRecord().currentMoney;
  _results.push_back(*_current);
  _current.reset();
  _lastProgressTime = now;
  if (onLevelFinished) onLevelFinished(_results.back());
}

bool PlayerBot::Stalled() const { return _runtime.GetTime().GameTime() - _lastProgressTime > kStallSeconds; }

std::string PlayerBot::DescribeScreen() {
  std::string out;
  if (GameController* gc = GameController::instance.Get()) {
    out += fmt::format("inGame {}, booster chosen {}, match over {}, health {:.0f}; ", gc->inGame,
                       gc->isBoosterSelected, gc->matchOver, gc->health);
  }
  GameController* gc = GameController::instance.Get();
  if (AILevelController* waves = AILevelController::instance; waves && gc && gc->cam) {
    out += "enemies on the route:";
    for (const Handle<EnemyObject>& slot : waves->spawnedEnemies) {
      const EnemyObject* e = slot.Get();
      if (!e) continue;
      const glm::vec3 p = gc->cam->WorldToScreenPoint(e->GetNode().Position());
      out += fmt::format(" [{} hp {:.0f}{}{} screen {:.0f},{:.0f},{:.0f}]", e->GetNode().Name(), e->hp,
                         e->alive ? "" : " dead", e->GetNode().ActiveInHierarchy() ? "" : " inactive", p.x, p.y, p.z);
    }
    out += "; ";
  }
  if (const auto aim = AimOnScreen()) {
    out += fmt::format("aim at {:.0f},{:.0f}; ", aim->x, aim->y);
  } else {
    out += "no aim target on screen; ";
  }
  out += fmt::format("finger {} at {:.0f},{:.0f}; ", _fingerDown ? "down" : "up", _fingerAt.x, _fingerAt.y);
  UiSystem::Of(_runtime).VisibleControls(_controls);
  out += fmt::format("{} visible controls:", _controls.size());
  for (const auto& c : _controls) {
    out += fmt::format(" [{} \"{}\" at {:.0f},{:.0f}]", c.node ? c.node->Name() : std::string("?"), c.label, c.centre.x,
                       c.centre.y);
  }
  return out;
}

// ---- playing ----------------------------------------------------------------------------------

std::optional<glm::vec2> PlayerBot::AimOnScreen() const {
  UIController* ui = UIController::instance.Get();
  if (!ui || !ui->target || !ui->target->ActiveInHierarchy()) return std::nullopt;
  const UiRect* r = ui->target->GetComponent<UiRect>();
  if (!r) return std::nullopt;
  const auto c = r->WorldCorners();
  return (c[0] + c[2]) * 0.5f;
}

std::optional<glm::vec2> PlayerBot::PickEnemy(glm::vec2 from) const {
  GameController* gc = GameController::instance.Get();
  AILevelController* waves = AILevelController::instance;
  if (!gc || !waves || !gc->cam) return std::nullopt;
  const Screen& screen = UiSystem::Of(_runtime).GetScreen();
  const glm::vec2 size(screen.Width(), screen.Height());
  std::optional<glm::vec2> best;
  float bestDistance = 0.f;
  for (const Handle<EnemyObject>& slot : waves->spawnedEnemies) {
    const EnemyObject* e = slot.Get();
    if (!e || !e->alive || !e->GetNode().ActiveInHierarchy()) continue;
    const auto p = OnScreen(*gc->cam, e->GetNode().Position(), size);
    if (!p) continue;
    const float d = glm::distance(*p, from);
    if (!best || d < bestDistance) {
      best = p;
      bestDistance = d;
    }
  }
  return best;
}

void PlayerBot::Play() {
  if (!_finger->Idle()) return;
  if (!_settings.fire) {
    ReleaseFinger();
    return;
  }
  if (!_weaponSwitched && _frame % 30 == 0 && SwitchToBoosterWeapon()) return;
  const Screen& screen = UiSystem::Of(_runtime).GetScreen();
  const glm::vec2 size(screen.Width(), screen.Height());
  const auto aim = AimOnScreen();
  const auto enemy = PickEnemy(aim.value_or(size * 0.5f));
  if (!enemy) {
    ReleaseFinger();
    return;
  }
  if (!_fingerDown) {
    // Somewhere no interface element covers, or the press would not count as firing.
    for (const glm::vec2 f : {glm::vec2(0.5f, 0.4f), glm::vec2(0.3f, 0.45f), glm::vec2(0.7f, 0.45f), glm::vec2(0.5f, 0.6f)}) {
      const glm::vec2 p = f * size;
      if (UiSystem::Of(_runtime).HitTest(p)) continue;
      _finger->Press(p);
      _fingerAt = p;
      _fingerDown = true;
      _holdFrames = 0;
      return;
    }
    return;
  }
  ++_holdFrames;
  glm::vec2 move(0.f);
  if (aim) {
    // The aim follows the finger's drag; close the gap a part at a time, since how far the aim
    // moves per pixel depends on the distance of what it is over.
    move = (*enemy - *aim) * 0.35f;
    const float length = glm::length(move);
    if (length > 60.f) move *= 60.f / length;
  }
  const glm::vec2 next = _fingerAt + move;
  const float margin = 8.f;
  if (next.x < margin || next.y < margin || next.x > size.x - margin || next.y > size.y - margin ||
      UiSystem::Of(_runtime).HitTest(next) || _holdFrames > 600) {
    // Out of room for the drag (or over a control): lift the finger and start a new drag.
    ReleaseFinger();
    return;
  }
  if (glm::length(move) > 0.5f) {
    _finger->MoveTo(next);
    _fingerAt = next;
  }
}

bool PlayerBot::SwitchToBoosterWeapon() {
  // The weapon bar's slots show pictures, not words, so they are known by their names: slot 0
  // holds the base gun, any further visible slot a weapon the booster panel gave.
  UiSystem::Of(_runtime).VisibleControls(_controls);
  for (const auto& c : _controls) {
    const Node* n = c.node.Get();
    if (!n || n->Name().rfind("WeaponSlot", 0) != 0 || n->Name() == "WeaponSlot0") continue;
    ReleaseFinger();
    _finger->Tap(c.centre);
    _weaponSwitched = true;
    return true;
  }
  return false;
}

void PlayerBot::ReleaseFinger() {
  if (!_fingerDown) return;
  _finger->Release();
  _fingerDown = false;
}

// ---- menus and windows ------------------------------------------------------------------------

bool PlayerBot::TapControl(const UiSystem::VisibleControl& control) {
  _finger->Tap(control.centre);
  _waitFrames = 10;
  return true;
}

bool PlayerBot::TapLabel(const std::vector<std::string>& wanted) {
  for (const std::string& w : wanted) {
    for (const auto& c : _controls) {
      if (HoldsWords(Upper(c.label), w)) return TapControl(c);
    }
  }
  return false;
}

void PlayerBot::Navigate() {
  if (_fingerDown) {
    ReleaseFinger();
    return;
  }
  if (!_finger->Idle()) return;
  if (_waitFrames > 0) {
    --_waitFrames;
    return;
  }
  UiSystem::Of(_runtime).VisibleControls(_controls);
  if (_controls.empty()) return;
  GameController* gc = GameController::instance.Get();
  UIController* ui = UIController::instance.Get();
  const bool loseScreen = ui && ui->levelFailScreen && ui->levelFailScreen->ActiveInHierarchy();
  if (loseScreen) {
    if (_settings.revive && gc && gc->CanRevive() && TapLabel(kReviveLabels)) return;
    TapLabel(kDeclineReviveLabels);
    return;
  }
  if (gc && gc->inGame && !gc->isBoosterSelected) {
    // The booster panel: the first offered booster, else go on without one.
    if (!_boosterTaken && TapLabel(kBoosterLabels)) {
      _boosterTaken = true;
      return;
    }
    TapLabel(kSkipBoosterLabels);
    return;
  }
  const bool inMenu = gc && !gc->inGame && ui && ui->mainMenu && ui->mainMenu->ActiveInHierarchy();
  if (inMenu && !Done()) {
    if (TapLabel(kStartLabels)) return;
    if (ui->startLevelButton && ui->startLevelButton->GetNode().ActiveInHierarchy()) {
      // The start control may show a picture rather than a word: it is the one a player sees
      // pulsing in the middle of the menu.
      for (const auto& c : _controls) {
        if (c.node.Get() == &ui->startLevelButton->GetNode()) {
          TapControl(c);
          return;
        }
      }
    }
    return;
  }
  if (!gc || gc->inGame) return;
  TapLabel(kChainLabels);
}

}  // namespace cg
