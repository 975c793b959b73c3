/*
 * Runs the game's screens and HUD: it shows and hides menus and windows, fills health bars and
 * labels, and spawns wave markers and floating damage numbers. Start binds the buttons to methods
 * here, which change the screens and pass the request on to GameController,
 * PlayerSupportController or AdsManager. News comes back through the GameStatusChanged event,
 * which sets the canvas scaling and picks the aim picture that SetCooldown later fills. Wave
 * markers and damage numbers come from the runtime's pool, so their state is reset on each spawn
 * and they are tracked in lists for their return. CreateSkulls must run before ShowSkull can mark
 * a wave.
 */
#include "ui/UIController.h"

#include "combat/WeaponData.h"
#include "enemies/EnemyObject.h"
#include "flow/GameController.h"
#include "flow/GameSceneLoader.h"
#include "flow/PlayerSupportController.h"
#include "level/AILevelController.h"
#include "level/GlobalWorldData.h"
#include "level/LevelData.h"
#include "level/ZMovementPusherUpdate.h"
#include "platform/content/Instantiate.h"
#include "platform/core/Log.h"
#include "platform/input/Input.h"
#include "platform/pool/ObjectPool.h"
#include "platform/render/Camera.h"
#include "platform/scene/Node.h"
#include "platform/scene/Runtime.h"
#include "platform/tween/TweenEngine.h"
#include "platform/ui/Button.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/RawImage.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiContent.h"
#include "platform/ui/UiRect.h"
#include "progression/PlayerDataSave.h"
#include "progression/SaveManager.h"
#include "progression/StockData.h"
#include "rewards/BonusLevelWindow.h"
#include "rewards/DropSystem.h"
#include "services/AdsManager.h"
#include "ui/PlaneRendersContainer.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace cg {

namespace {

// A reference that content left empty, or whose node is gone, is skipped, so callers can switch
// optional parts of the HUD without testing them first.
void SetActive(const Ref<Node>& node, bool active) {
  if (Node* n = node.Get()) n->SetActive(active);
}

void SetText(const Ref<Text>& label, std::string text) {
  if (Text* t = label.Get()) t->text = std::move(text);
}

// Halves go to the even neighbour, whatever the floating-point rounding mode of the process.
long long RoundHalfToEven(double v) {
  // Works from floor and remainder instead of a library rounding call. 2.5 has floor 2 and
  // remainder 0.5, and 2 is even, so it stays 2; 3.5 has floor 3, which is odd, so it becomes 4.
  const double floor = std::floor(v);
  const double diff = v - floor;
  long long r = static_cast<long long>(floor);
  // The test is against 0, not 1, because % keeps the sign in C++: for -2.5 the floor is -3 and -3
  // % 2 is -1, so the result moves up to the even -2.
  if (diff > 0.5 || (diff == 0.5 && (r % 2 != 0))) ++r;
  return r;
}

// The levels (values of levelProgress) at which the post-level drops hand out a prize.
std::vector<int> PrizeLevels() {
  // Without a drop system the list is empty, so BuildLevelMarkers shows no prize sign.
  const DropSystem* drops = DropSystem::instance.Get();
  return drops ? drops->PrizeLevels() : std::vector<int>{};
}

// The chest and the get-weapon windows of the post-level drops.
void CloseDropWindows() {
  if (DropSystem* drops = DropSystem::instance.Get()) drops->CloseDropWindows();
}

}  // namespace

// Registers the references and tuning values that come from content. State built while running,
// such as sks, _bindings, _damageTexts and aimFillImage, is not registered here.
void UIController::Reflect(Reflector<UIController>& r) {
  r.Field("canvasScaler", &UIController::canvasScaler).Doc("scaler of the HUD canvas; its node survives a scene switch");
  r.Field("mainMenu", &UIController::mainMenu).Doc("root of the main menu");
  r.Field("gameplayMenu", &UIController::gameplayMenu).Doc("root of the in-game HUD, parent of damage numbers");
  r.Field("activeElementsMenu", &UIController::activeElementsMenu).Doc("in-game elements hidden behind the lose screen");
  r.Field("levelCountElement", &UIController::levelCountElement).Doc("the level-progress panel");
  r.Field("levelText", &UIController::levelText);
  r.Field("levelNum", &UIController::levelNum);
  r.Field("lvlStart", &UIController::lvlStart);
  r.Field("lvlEnd", &UIController::lvlEnd);
  r.Field("worldsLevelSpawn", &UIController::worldsLevelSpawn).Doc("row that receives the ten level markers");
  r.Field("standardLevelForm", &UIController::standardLevelForm).Doc("template of a level marker");
  r.Field("currentLevelForm", &UIController::currentLevelForm).Doc("template of the current level's marker");
  r.Field("completeLevelColor", &UIController::completeLevelColor).Doc("tint of completed levels' markers");
  r.Field("upgradeButtonIcon", &UIController::upgradeButtonIcon).Doc("current plane's picture on the upgrade button");
  r.Field("moneyInfoBadge", &UIController::moneyInfoBadge);
  r.Field("moneyInfoText", &UIController::moneyInfoText);
  r.Field("startLevelButton", &UIController::startLevelButton);
  r.Field("watchAdAndReviveButtonGroup", &UIController::watchAdAndReviveButtonGroup).Doc("revive offer (a button)");
  r.Field("loseScreenMenuButton", &UIController::loseScreenMenuButton).Doc("lose screen's other button: main menu");
  r.Field("loseScreenGoTomainMenuText", &UIController::loseScreenGoTomainMenuText);
  r.Field("preferencesWindow", &UIController::preferencesWindow);
  r.Field("pauseWindow", &UIController::pauseWindow);
  r.Field("pauseButton", &UIController::pauseButton).Doc("HUD control that opens the pause window");
  r.Field("resumeButton", &UIController::resumeButton).Doc("pause window: resume");
  r.Field("leaveButton", &UIController::leaveButton).Doc("pause window: leave the level");
  r.Field("preferencesButton", &UIController::preferencesButton).Doc("main menu: opens the preferences window");
  r.Field("pauseSettingsButton", &UIController::pauseSettingsButton).Doc("pause window: opens the preferences window");
  r.Field("preferencesCloseButton", &UIController::preferencesCloseButton).Doc("closes the preferences window");
  r.Field("playerHealthFill", &UIController::playerHealthFill);
  r.Field("enemyHealthFill", &UIController::enemyHealthFill);
  r.Field("playerHealthTrail", &UIController::playerHealthTrail).Doc("drains after the player's bar to show a hit");
  r.Field("enemyHealthTrail", &UIController::enemyHealthTrail).Doc("drains after the enemy bar");
  r.Field("healthTrailSpeed", &UIController::healthTrailSpeed).Range(0.01f, 100.f).Doc("bar lengths per second");
  r.Field("gameLevelText", &UIController::gameLevelText);
  r.Field("damageTextPrefab", &UIController::damageTextPrefab).Doc("floating damage number template");
  r.Field("target", &UIController::target).Doc("aim target; children are the aim pictures by weapon kind");
  r.Field("skullPrefab", &UIController::skullPrefab).Doc("wave marker template; child \"Filled\" marks a done wave");
  r.Field("skullContent", &UIController::skullContent).Doc("parent of the wave markers");
  r.Field("levelFailScreen", &UIController::levelFailScreen);
  r.Field("levelFailText", &UIController::levelFailText);
  r.Field("levelWinScreen", &UIController::levelWinScreen);
  r.Field("damageTextScale", &UIController::damageTextScale).Range(0.f, 1000.f).Doc("shown number per damage point");
  r.Field("damageTextFadeDelay", &UIController::damageTextFadeDelay).Range(0.f, 10.f).Doc("seconds");
  r.Field("damageTextFadeSeconds", &UIController::damageTextFadeSeconds).Range(0.f, 10.f).Doc("seconds");
  r.Field("damageTextMoveSeconds", &UIController::damageTextMoveSeconds).Range(0.01f, 10.f).Doc("seconds");
  r.Field("damageTextEndScale", &UIController::damageTextEndScale).Range(0.f, 10.f);
  r.Field("damageTextMove", &UIController::damageTextMove).Doc("canvas units, relative");
  r.Field("winScreenFadeSeconds", &UIController::winScreenFadeSeconds).Range(0.f, 10.f).Doc("seconds");
  r.Field("reviveHealthPercent", &UIController::reviveHealthPercent).Range(0.f, 1.f).Doc("fraction of maximum health");
}

// Publishes this controller as the shared instance; if another one wakes later, it takes the place
// over.
void UIController::Awake() { instance = this; }

void UIController::OnDestroy() {
  if (GameController* gc = GameController::instance.Get()) gc->GameStatusChanged.Unsubscribe(_statusSubscription);
  // A button may be destroyed before this controller, so each is reached through its handle and a
  // dead one is skipped.
  for (const Binding& b : _bindings) {
    if (Button* button = b.button.Get()) button->RemoveListener(b.id);
  }
  _bindings.clear();
  // Cleared only if it still points here: a newer controller may already have set itself in Awake,
  // and its registration must stay.
  if (instance.Get() == this) instance.Reset();
}

// Adds a click listener and records its id so that OnDestroy can remove it. The action is a plain
// function pointer, so it can capture nothing and gets the controller as its argument. A null
// button is ignored, which lets Start pass optional references straight in.
void UIController::Bind(Button* button, void (*action)(UIController&)) {
  if (!button) return;
  // The listener holds a handle, not this, so a click that arrives after the controller is gone
  // does nothing.
  Handle<UIController> self(this);
  _bindings.push_back({Handle<Button>(button), button->AddListener([self, action] {
                         if (UIController* ui = self.Get()) action(*ui);
                       })});
}

void UIController::Start() {
  Bind(startLevelButton.Get(), [](UIController& ui) { ui.StartLevelButton(); });
  // The revive offer is referenced as a node because ShowLoseScreen switches it as a whole; its
  // button has to be looked up on that node.
  if (Node* revive = watchAdAndReviveButtonGroup.Get()) {
    Bind(revive->GetComponent<Button>(), [](UIController& ui) { ui.WatchAdAndContinue(); });
  }
  Bind(loseScreenMenuButton.Get(), [](UIController& ui) { ui.ReturnToMainMenu(); });
  Bind(pauseButton.Get(), [](UIController& ui) { ui.PauseGame(true); });
  Bind(resumeButton.Get(), [](UIController& ui) { ui.PauseGame(false); });
  Bind(leaveButton.Get(), [](UIController& ui) { ui.LeaveGameToMainMenu(); });
  Bind(preferencesButton.Get(), [](UIController& ui) { ui.ShowPreferencesWindow(true); });
  Bind(pauseSettingsButton.Get(), [](UIController& ui) { ui.ShowPreferencesWindow(true); });
  Bind(preferencesCloseButton.Get(), [](UIController& ui) { ui.ShowPreferencesWindow(false); });
  StartRoutine(SubscribeWhenControllerExists());
}

// The game controller may not exist yet when Start runs, so this routine waits frame by frame
// until it does, then subscribes. The upgrade icon is first set here too, after the wait.
Routine UIController::SubscribeWhenControllerExists() {
  while (!GameController::instance) co_await NextFrame();
  Handle<UIController> self(this);
  _statusSubscription = GameController::instance->GameStatusChanged.Subscribe([self](bool playing, bool revival) {
    if (UIController* ui = self.Get()) ui->OnGameStateChange(playing, revival);
  });
  UpdateUpgradeButtonIcon();
}

// Moves the trail towards the fill by healthTrailSpeed * dt per call. With speed 0.5 and dt 0.1, a
// trail at 0.8 over a fill of 0.3 goes to 0.75; max stops it at the fill, so a long frame can't
// carry it past.
void UIController::DrainTrail(const Ref<Image>& trail, const Ref<Image>& fill, float dt) const {
  Image* t = trail.Get();
  const Image* f = fill.Get();
  if (!t || !f) return;
  // ControlHealthBar stores an unclamped share, so the fill can lie outside 0..1; the trail must
  // not follow it there.
  const float target = std::clamp(f->fillAmount, 0.f, 1.f);
  // A loss lingers and drains; a gain (revive, a new level) shows at once.
  t->fillAmount = t->fillAmount > target ? std::max(target, t->fillAmount - healthTrailSpeed * dt) : target;
}

void UIController::Update() {
  const float dt = GetTime().DeltaTime();
  DrainTrail(playerHealthTrail, playerHealthFill, dt);
  DrainTrail(enemyHealthTrail, enemyHealthFill, dt);
  // Esc stands for the phone's back key: it opens the pause window during play and closes it again.
  if (!Input::Of(GetRuntime()).GetKeyDown(Key::Escape)) return;
  // The preferences window can be opened from the pause window, so it is closed first and the key
  // press ends there. A second press then reaches the pause window.
  if (Node* prefs = preferencesWindow.Get(); prefs && prefs->ActiveSelf()) {
    ShowPreferencesWindow(false);
    return;
  }
  const GameController* gc = GameController::instance.Get();
  const Node* hud = gameplayMenu.Get();
  // Pausing by key needs a running, undecided match and a HUD that is really visible, including
  // its parents. In the menu or behind the lose screen the key does nothing more.
  if (!gc || !gc->inGame || gc->matchOver || !hud || !hud->ActiveInHierarchy()) return;
  const Node* pause = pauseWindow.Get();
  PauseGame(!(pause && pause->ActiveSelf()));
}

// Handles the status event from GameController. The second argument, revival, is ignored: a
// revival sets up the aim picture just as a fresh start does.
void UIController::OnGameStateChange(bool isPlaying, bool) {
  SetScreenMatchMode(isPlaying ? CanvasScaler::ScreenMatchMode::Expand
                               : CanvasScaler::ScreenMatchMode::MatchWidthOrHeight);
  if (!isPlaying) return;
  SetActive(moneyInfoBadge, false);
  // Dropped before the early returns below, so that SetCooldown can't go on filling the previous
  // weapon's picture if no new one is found.
  aimFillImage.Reset();
  Node* aim = target.Get();
  if (!aim) return;
  // Hiding the whole set first leaves at most one aim picture visible, whichever weapon was used
  // before.
  for (Node* child : aim->Children()) child->SetActive(false);
  const GameController* gc = GameController::instance.Get();
  const WeaponData* weapon = gc ? gc->playerData().CurrentWeapon() : nullptr;
  const int index = weapon ? weapon->aimImageIndex : 0;
  // A missing weapon gives index 0, and a negative index is raised to 0 before the cast, which
  // would otherwise turn it into a huge number.
  Node* picture = aim->Child(static_cast<size_t>(std::max(index, 0)));
  if (!picture) {
    Log::Warning("UIController: no aim picture " + std::to_string(index) + " under " + aim->Name());
    return;
  }
  picture->SetActive(true);
  // Only a picture of type Filled can show the cooldown. For other types aimFillImage stays empty
  // and SetCooldown returns at once.
  if (Image* image = picture->GetComponent<Image>(); image && image->imageType == Image::Type::Filled) {
    aimFillImage = Handle<Image>(image);
  }
}

void UIController::ShowMainMenu() {
  SetActive(levelCountElement, true);
  SetActive(mainMenu, true);
  SetActive(gameplayMenu, false);
}

// Leaves the level-progress panel on, for the time before ShowGameplayMenu takes it away. The
// overload with a bool, further down, switches only the menu.
void UIController::HideMainMenu() {
  SetActive(levelCountElement, true);
  SetActive(mainMenu, false);
}

// Playing shows the HUD alone: the level-progress panel, shown over the booster choice, would sit
// on the HUD's wave markers.
void UIController::ShowGameplayMenu() {
  SetActive(gameplayMenu, true);
  SetActive(levelCountElement, false);
}

void UIController::SetMainMenuActive(bool active) { SetActive(mainMenu, active); }

void UIController::SetScreenMatchMode(CanvasScaler::ScreenMatchMode mode) {
  if (CanvasScaler* s = canvasScaler.Get(); s && s->screenMatchMode != mode) s->screenMatchMode = mode;
}

void UIController::UpgradeMenuInfo() {
  // The panel shows the player's place in a run of 20 levels, in two rows of 10.
  const PlayerDataSave& record = SaveManager::PlayerRecord();
  const int progress = record.levelProgress;
  // The second % brings a negative remainder into 0..19: -1 gives -1, then 19, then 19. A progress
  // of 27 gives 7, so the label reads "Lvl 8".
  const int p = ((progress % 20) + 20) % 20;
  // Integer division picks the row: p = 7 gives a = 0 and p = 13 gives a = 10. The start label is
  // raised to at least 1, so the first row reads 1 to 10.
  const int a = p / 10 * 10;
  SetText(lvlStart, std::to_string(std::max(a, 1)));
  SetText(lvlEnd, std::to_string(a + 10));
  SetText(levelNum, "Lvl " + std::to_string(p + 1));
  SetText(levelText, std::to_string(p + 1));
  BuildLevelMarkers(progress, record.currentLevelInWorld);
  UpdateMoneyText();
}

// Rebuilds the row of ten markers from scratch. The highlight and the completed tint follow
// progress, while prize and bonus signs are limited to levels from levelInWorld on.
void UIController::BuildLevelMarkers(int progress, int levelInWorld) {
  Node* row = worldsLevelSpawn.Get();
  if (!row) return;
  // Old markers are hidden at once (so a layout of the row no longer counts them) and go at the end
  // of the frame.
  Runtime& rt = GetRuntime();
  // Walks a copy of the child list, so changes to the row can't disturb the loop. Children without
  // an Image are not treated as markers and stay.
  for (Node* child : std::vector<Node*>(row->Children())) {
    if (!child->GetComponent<Image>()) continue;
    child->SetActive(false);
    rt.Destroy(child);
  }
  const int p = ((progress % 20) + 20) % 20;
  const int current = p % 10;

  const GlobalWorldData* world = nullptr;
  if (const GameController* gc = GameController::instance.Get()) {
    const int w = SaveManager::PlayerRecord().currentWorldFromPool;
    // An index outside the list leaves world null, and then no marker shows a bonus sign.
    if (w >= 0 && static_cast<size_t>(w) < gc->allWorldsInGame.size()) world = gc->allWorldsInGame[static_cast<size_t>(w)].Get();
  }
  const std::vector<int> prizeLevels = PrizeLevels();

  for (int i = 0; i < 10; ++i) {
    // If content has no special form for the current level, the standard one stands in, so the row
    // still gets its ten markers.
    Node* form = (i == current ? currentLevelForm : standardLevelForm).Get();
    if (!form) form = standardLevelForm.Get();
    if (!form) return;
    Node* marker = Instantiate(form, row);
    if (!marker) return;
    marker->SetName("Level" + std::to_string(i + 1));
    if (i < current) {
      if (Image* image = marker->GetComponent<Image>()) image->color = completeLevelColor;
    }
    const bool ahead = i >= levelInWorld;
    if (Node* prize = marker->Child(0)) {
      // Turns a place in the row into a levelProgress value by counting from the player's own
      // place. With progress 13 and levelInWorld 3, marker i = 5 stands for 15, which is then
      // looked up among the prize levels.
      const int index = progress + i - levelInWorld;
      const bool isPrize = std::find(prizeLevels.begin(), prizeLevels.end(), index) != prizeLevels.end();
      // Prize signs appear only while progress is below 20, and not on levels already passed in
      // this world.
      prize->SetActive(progress < 20 && ahead && isPrize);
    }
    if (Node* bonus = marker->Child(1)) {
      // A world shorter than the row has no level here: no sign, rather than a read past its end.
      const LevelData* level = nullptr;
      if (world && static_cast<size_t>(i) < world->levelsInWorld.size()) level = world->levelsInWorld[static_cast<size_t>(i)].Get();
      bonus->SetActive(ahead && level && level->IsBonusLevel);
    }
  }
}

void UIController::UpdateUpgradeButtonIcon() {
  RawImage* icon = upgradeButtonIcon.Get();
  PlaneRendersContainer* renders = PlaneRendersContainer::I();
  if (!icon || !renders) return;
  const std::string& plane = SaveManager::PlayerRecord().currentPlaneKey;
  // With no plane key or no picture for it yet, the icon keeps what it shows now.
  if (plane.empty() || !renders->HasTexture(plane)) return;
  icon->texture = renders->GetTexture(plane);
  // A white tint lets the plane's picture show in its own colours, whatever colour the icon had
  // before.
  if (icon->texture) icon->color = Color::White();
}

void UIController::UpdateMoneyText() { SetText(moneyInfoText, std::to_string(SaveManager::PlayerRecord().currentMoney)); }

// Starts a new set of wave markers, returning the old set to the pool first. A negative count is
// treated as zero.
void UIController::CreateSkulls(int scullsCount) {
  ClearSkulls();
  Runtime& rt = GetRuntime();
  Node* parent = skullContent.Get();
  for (int i = 0; i < std::max(scullsCount, 0); ++i) {
    Node* marker = nullptr;
    if (Node* form = skullPrefab.Get()) {
      marker = rt.Pool().Spawn(form, parent ? parent->Position() : glm::vec3(0.f), glm::quat(1.f, 0.f, 0.f, 0.f), parent);
    }
    if (marker) {
      // A pooled marker can come back with its old scale, sibling place and "Filled" child, so
      // these are set again; being made last keeps the markers in wave order.
      marker->SetLocalScale(glm::vec3(1.f));
      marker->SetAsLastSibling();
      if (Node* filled = marker->FindDescendant("Filled")) filled->SetActive(false);
    }
    // An entry is added even when no marker could be spawned, so that index i in sks still means
    // wave i for ShowSkull.
    sks.push_back({Handle<Node>(marker), false});
  }
}

// Marks one wave as done; a number outside the current set is ignored. The filled flag is set even
// if the marker's node is gone.
void UIController::ShowSkull(int skullNumber) {
  if (skullNumber < 0 || static_cast<size_t>(skullNumber) >= sks.size()) return;
  SkullMarker& marker = sks[static_cast<size_t>(skullNumber)];
  marker.filled = true;
  if (Node* node = marker.node.Get()) {
    if (Node* filled = node->FindDescendant("Filled")) filled->SetActive(true);
  }
}

void UIController::ClearSkulls() {
  Runtime& rt = GetRuntime();
  for (const SkullMarker& marker : sks) {
    if (Node* n = marker.node.Get()) rt.Pool().Despawn(n);
  }
  sks.clear();
}

// Levels are counted from 0 inside and shown from 1: 0 reads "LVL1".
void UIController::SetLevelText(int n) { SetText(gameLevelText, "LVL" + std::to_string(n + 1)); }

void UIController::ControlHealthBar(float maxHealth, float currentHealth) {
  if (Image* fill = playerHealthFill.Get()) {
    // The image clamps where it draws; the raw share stays readable for the health's overshoot.
    fill->fillAmount = maxHealth > 0.f ? currentHealth / maxHealth : 0.f;
  }
}

// Shows the wave's remaining health as one bar. Enemies with 30, -10 and 50 hp against a wave
// maximum of 200 give 80 / 200 = 0.4; raising each hp to at least 0 keeps an overkill from taking
// health off the others.
void UIController::ControlEnemyHealthBar() {
  Image* fill = enemyHealthFill.Get();
  AILevelController* director = AILevelController::instance;
  if (!fill || !director) return;
  float sum = 0.f;
  for (const Handle<EnemyObject>& enemy : director->spawnedEnemies) {
    if (const EnemyObject* e = enemy.Get()) sum += std::max(e->hp, 0.f);
  }
  const float max = director->GetWaveMaxHealth();
  fill->fillAmount = max > 0.f ? std::clamp(sum / max, 0.f, 1.f) : 0.f;
}

// Scales the damage, then rounds it: with a scale of 10, damage 0.25 becomes 2.5 and reads "2".
std::string UIController::DamageTextFor(float damage) const {
  return std::to_string(RoundHalfToEven(static_cast<double>(damage * damageTextScale)));
}

// Places a pooled number at the screen point of the hit, then starts its fade, scaling and
// movement. It does nothing without a template, a HUD or a main camera.
void UIController::SpawnDamageText(glm::vec3 worldPosition, float damage) {
  Node* form = damageTextPrefab.Get();
  Node* hud = gameplayMenu.Get();
  Camera* camera = Camera::Main(GetRuntime());
  if (!form || !hud || !camera) return;
  const glm::vec3 screen = camera->WorldToScreenPoint(worldPosition);
  if (screen.z < 0.f) return;  // behind the camera: nothing to point at
  Runtime& rt = GetRuntime();
  Node* number = rt.Pool().Spawn(form, glm::vec3(screen.x, screen.y, 0.f), glm::quat(1.f, 0.f, 0.f, 0.f), hud);
  if (!number) return;
  number->SetLocalScale(glm::vec3(1.f));
  number->SetAsLastSibling();
  const std::string shown = DamageTextFor(damage);
  // The label list is a member kept between calls so its storage can be reused for each hit; it is
  // emptied before use.
  std::vector<Text*>& labels = _labelScratch;
  labels.clear();
  number->GetComponentsInChildren<Text>(labels, true);
  for (Text* label : labels) label->text = shown;

  TweenEngine& tweens = rt.Tweens();
  // A reused node may still have tweens from its last flight; they must go before new ones start,
  // or both would drive it.
  tweens.KillAll(number);
  if (CanvasGroup* group = number->GetComponent<CanvasGroup>()) {
    // Set at once because the fade waits for damageTextFadeDelay, and a reused number could
    // otherwise stay at the zero alpha its last fade ended on.
    group->alpha = 1.f;
    Handle<CanvasGroup> g(group);
    tweens.FromTo<float>(group, 1.f, 0.f, damageTextFadeSeconds, [g](float a) {
           if (CanvasGroup* cg = g.Get()) cg->alpha = a;
         })
        .SetDelay(damageTextFadeDelay)
        .SetEase(Ease::Linear);
  }
  tweens.Scale(number, damageTextEndScale, damageTextMoveSeconds).SetEase(Ease::Linear);
  Handle<Node> handle(number);
  Handle<UIController> self(this);
  // The movement decides how long the number lives: its completion returns the node to the pool,
  // so damageTextMoveSeconds should cover the fade delay plus the fade.
  tweens.MoveLocalBy(number, damageTextMove, damageTextMoveSeconds)
      .SetEase(Ease::Linear)
      .OnComplete([self, handle] {
        // If the controller is gone by then, the node is still returned, through its own runtime,
        // so it doesn't stay on screen.
        if (UIController* ui = self.Get()) ui->DespawnDamageText(handle);
        else if (Node* n = handle.Get()) n->GetRuntime().Pool().Despawn(n);
      });
  _damageTexts.push_back(handle);
}

void UIController::DespawnDamageText(Handle<Node> number) {
  // Removes dead handles along with the finished number, so the list doesn't collect entries for
  // nodes destroyed elsewhere.
  std::erase_if(_damageTexts, [&](const Handle<Node>& h) { return h == number || !h; });
  if (Node* n = number.Get()) GetRuntime().Pool().Despawn(n);
}

// The aim picture fills up as the weapon recovers: 1 second left of 4 gives 0.75. A total of zero
// or less counts as ready and shows a full picture, which also avoids the division.
void UIController::SetCooldown(float leftSeconds, float totalCooldown) {
  Image* fill = aimFillImage.Get();
  if (!fill) return;
  fill->fillAmount = totalCooldown > 0.f ? std::clamp(1.f - leftSeconds / totalCooldown, 0.f, 1.f) : 1.f;
}

// Puts the aim over a target node. The player mover's movement delta is added to the target's
// position before it is projected to the screen.
void UIController::ControlTargetImagePosition(Node* tg) {
  Node* aim = target.Get();
  const GameController* gc = GameController::instance.Get();
  Camera* camera = gc ? gc->cam.Get() : nullptr;
  if (!aim || !tg || !camera) return;
  glm::vec3 point = tg->Position();
  if (const PlayerSupportController* director = PlayerSupportController::instance.Get()) {
    if (const ZMovementPusherUpdate* mover = director->playerMover.Get()) point += mover->GetDeltaMovement();
  }
  const glm::vec3 screen = camera->WorldToScreenPoint(point);
  // A target behind the camera would project to a misleading point, so the aim stays where it was.
  if (screen.z < 0.f) return;
  aim->SetPosition(glm::vec3(screen.x, screen.y, aim->Position().z));
}

// Swaps the HUD for the lose screen or back. The level label counts from 1, and the revive offer
// is set up only when showing; without a game controller there is no offer and the other button
// reads "MAIN MENU".
void UIController::ShowLoseScreen(bool show, int level) {
  SetActive(gameplayMenu, !show);
  SetActive(activeElementsMenu, !show);
  SetActive(levelFailScreen, show);
  SetText(levelFailText, "Level " + std::to_string(level + 1));
  if (!show) return;
  const GameController* gc = GameController::instance.Get();
  const bool canRevive = gc && gc->CanRevive();
  SetActive(watchAdAndReviveButtonGroup, canRevive);
  SetText(loseScreenGoTomainMenuText, canRevive ? "NO, THANKS" : "MAIN MENU");
}

void UIController::WatchAdAndContinue() {
  Handle<UIController> self(this);
  const float percent = reviveHealthPercent;
  // The reward may arrive after the scene has changed, so the callback looks the game controller
  // up again and carries its own copy of the percentage. The revival doesn't depend on this
  // controller still existing; only hiding the lose screen does.
  auto onReward = [self, percent] {
    if (GameController* gc = GameController::instance.Get()) gc->RevivePlayer(percent);
    if (UIController* ui = self.Get()) ui->ShowLoseScreen(false, 0);
  };
  AdsManager* ads = AdsManager::Current.Get();
  if (!ads) {
    Log::Warning("UIController: no advertisement manager in the scene; the revive offer does nothing");
    return;
  }
  ads->TryShowRewardedVideo(onReward, "revive", "", "", "");
}

void UIController::ShowWinScreen(bool show, LevelData* levelData) {
  SetActive(levelCountElement, !show);
  SetActive(gameplayMenu, !show);
  BonusLevelWindow* bonus = BonusLevelWindow::I();
  // With no level data the caller can't say which of the two windows is meant, so both are
  // switched. CloseAllUnimportantScreens relies on this to close either.
  if (!levelData) {
    SetActive(levelWinScreen, show);
    if (bonus) bonus->SetWindowActive(show);
  } else if (levelData->IsBonusLevel) {
    if (bonus) bonus->SetWindowActive(show);
  } else {
    SetActive(levelWinScreen, show);
  }
  SetActive(moneyInfoBadge, true);
  if (Node* win = levelWinScreen.Get()) {
    if (CanvasGroup* group = win->GetComponent<CanvasGroup>()) {
      // Set to zero directly as well as by the tween, so the screen can't flash at full strength
      // before the tween's first step.
      group->alpha = 0.f;
      Handle<CanvasGroup> g(group);
      GetRuntime().Tweens().FromTo<float>(group, 0.f, 1.f, winScreenFadeSeconds, [g](float a) {
        if (CanvasGroup* cg = g.Get()) cg->alpha = a;
      });
    }
  }
}

void UIController::ReturnToMainMenu() {
  UpdateMoneyText();
  GameController* gc = GameController::instance.Get();
  // If the game controller refuses the reset, the screens and camera stay as they are; only the
  // money label has been refreshed.
  if (gc && !gc->FullReset()) return;
  if (PlayerSupportController* director = PlayerSupportController::instance.Get()) {
    director->SetWinCameraPosition();
    director->PlayAnimation("Player_Reset");
  }
  ShowMainMenu();
  SetActive(moneyInfoBadge, true);
  // StartLevelButton disabled this button when the level began, so it has to be enabled again for
  // the next one.
  if (Button* b = startLevelButton.Get()) b->SetEnabled(true);
}

// Clears away whatever windows are open, without asking which. ShowWinScreen(false) also turns on
// the level-progress panel and the money badge.
void UIController::CloseAllUnimportantScreens() {
  PauseGame(false);
  ShowPreferencesWindow(false);
  ShowWinScreen(false, nullptr);
  ShowLoseScreen(false, 0);
  // Closing the two screens hands the HUD back, which is right only while a level runs: after
  // leaving a level the menu must not show the HUD over it.
  const GameController* gc = GameController::instance.Get();
  SetActive(gameplayMenu, gc && gc->inGame);
  CloseDropWindows();
  // Numbers still floating belong to the level that ended.
  for (const Handle<Node>& h : std::vector<Handle<Node>>(_damageTexts)) {
    if (Node* n = h.Get()) {
      GetRuntime().Tweens().KillAll(n);
      GetRuntime().Pool().Despawn(n);
    }
  }
  _damageTexts.clear();
}

// Opening is refused once the player's health is gone; closing goes through in any case. The
// window and the game controller get the same flag, so they stay in step.
void UIController::PauseGame(bool open) {
  GameController* gc = GameController::instance.Get();
  if (open && gc && gc->health <= 0.f) return;
  SetActive(pauseWindow, open);
  if (gc) gc->PauseGame(open);
}

void UIController::ShowPreferencesWindow(bool open) { SetActive(preferencesWindow, open); }
// In these four methods the flag goes straight to SetActive: true shows the element and false
// hides it, whatever the names suggest.
void UIController::HideMainMenu(bool hide) { SetActive(mainMenu, hide); }
void UIController::HideGameplayMenu(bool hide) { SetActive(gameplayMenu, hide); }
void UIController::HideActiveMenu(bool hide) { SetActive(activeElementsMenu, hide); }
void UIController::HideLevelCountElement(bool hide) { SetActive(levelCountElement, hide); }

// Switches the label component, not its node, so children of the node are not hidden with it.
void UIController::ShowText(Text* label, bool show) {
  if (label) label->SetEnabled(show);
}

void UIController::LoadScene() { GetRuntime().LoadScene(GameSceneLoader::GetNextSceneName(), LoadMode::Single); }

void UIController::StartLevelButton() {
  HideMainMenu();
  if (GameController* gc = GameController::instance.Get()) gc->StartLevel();
  // Disabled so that a second press can't start the level again; ReturnToMainMenu enables it.
  if (Button* b = startLevelButton.Get()) b->SetEnabled(false);
  if (PlayerSupportController* director = PlayerSupportController::instance.Get()) director->SetNormalCameraPosition();
}

void UIController::LeaveGameToMainMenu() {
  if (PlayerSupportController* director = PlayerSupportController::instance.Get()) director->SetWinCameraPosition();
  if (GameController* gc = GameController::instance.Get()) gc->End(false);
  // Comes after End because it reads inGame to decide whether the HUD stays, so the level has to
  // be over by then.
  CloseAllUnimportantScreens();
}

}  // namespace cg
