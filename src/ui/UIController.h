#pragma once
// The game's one screen canvas: the main menu with its level-progress panel and money badge, the
// in-game HUD (health bars, level label, wave markers, aim target with its cooldown fill, floating
// damage numbers), the pause and preferences windows, and the win and lose screens with the revive
// offer. It turns button presses into calls on the game controller and the camera director and
// follows the game status. Every setting is optional: a missing one skips its step.
//
// Buttons are set in the scene: the controller listens to the buttons it is given
// (start, revive, lose-screen menu, pause, resume, leave, preferences open and close); other
// screens call its operations directly.
#include "platform/content/Reflect.h"
#include "platform/content/Refs.h"
#include "platform/core/Color.h"
#include "platform/core/Event.h"
#include "platform/scene/Component.h"
#include "platform/scene/Routine.h"
#include "platform/ui/CanvasScaler.h"

#include <glm/vec3.hpp>

#include <string>
#include <vector>

namespace cg {

class Button;
class Image;
class LevelData;
class RawImage;
class Text;

class UIController final : public Component {
 public:
  using Component::Component;

  // The HUD of the scene; set in Awake, cleared when the component is destroyed.
  static inline Handle<UIController> instance;

  // ---- scene settings --------------------------------------------------------------------------
  Ref<CanvasScaler> canvasScaler;     // its object is the canvas that survives a scene switch
  Ref<Node> mainMenu;
  Ref<Node> gameplayMenu;             // the in-game HUD; also the parent of damage numbers
  Ref<Node> activeElementsMenu;       // in-game elements hidden behind the lose screen
  Ref<Node> levelCountElement;        // the level-progress panel
  Ref<Text> levelText, levelNum, lvlStart, lvlEnd;  // its numbers
  Ref<Node> worldsLevelSpawn;         // the row that receives the level markers
  TemplateRef standardLevelForm;      // a level marker: child 0 the prize sign, child 1 the bonus sign
  TemplateRef currentLevelForm;       // the current level's marker, same children
  Color completeLevelColor{0.36f, 0.8f, 0.42f, 1.f};  // tint of completed levels' markers
  Ref<RawImage> upgradeButtonIcon;    // the current plane's picture on the upgrade button
  Ref<Node> moneyInfoBadge;
  Ref<Text> moneyInfoText;
  Ref<Button> startLevelButton;
  Ref<Node> watchAdAndReviveButtonGroup;  // the revive offer of the lose screen (a button on it is bound)
  Ref<Button> loseScreenMenuButton;       // the lose screen's other button: back to the main menu
  Ref<Text> loseScreenGoTomainMenuText;
  Ref<Node> preferencesWindow;
  Ref<Node> pauseWindow;
  Ref<Button> pauseButton;            // HUD control that opens the pause window
  Ref<Button> resumeButton;           // pause window: close it
  Ref<Button> leaveButton;            // pause window: leave the level for the main menu
  Ref<Button> preferencesButton;      // main menu: opens the preferences window
  Ref<Button> pauseSettingsButton;    // pause window: opens the preferences window over it
  Ref<Button> preferencesCloseButton; // closes it
  Ref<Image> playerHealthFill;        // filled image: current / maximum health
  Ref<Image> enemyHealthFill;         // filled image: the wave's remaining health
  Ref<Image> playerHealthTrail;       // optional: drawn under the fill, drains after it to show a hit
  Ref<Image> enemyHealthTrail;
  float healthTrailSpeed = 0.6f;      // bar lengths per second the trails drain
  Ref<Text> gameLevelText;
  TemplateRef damageTextPrefab;       // a floating damage number: text labels and a canvas group
  Ref<Node> target;                   // the aim target; its children are the aim pictures per weapon kind
  TemplateRef skullPrefab;            // a wave marker; its child "Filled" shows a finished wave
  Ref<Node> skullContent;             // parent of the wave markers
  Ref<Node> levelFailScreen;
  Ref<Text> levelFailText;
  Ref<Node> levelWinScreen;           // carries a canvas group for its fade-in

  // Damage numbers (content numbers; the defaults are the designed motion).
  float damageTextScale = 10.f;            // shown number = damage × this, rounded half to even
  float damageTextFadeDelay = 0.25f;       // seconds before the fade starts
  float damageTextFadeSeconds = 0.25f;
  float damageTextMoveSeconds = 0.5f;      // also the growth; the number returns to the pool after it
  float damageTextEndScale = 1.3f;
  glm::vec3 damageTextMove{-50.f, 100.f, 0.f};  // canvas units, relative
  float winScreenFadeSeconds = 0.65f;
  float reviveHealthPercent = 0.5f;        // fraction of the maximum health a revive restores

  // ---- run-time state --------------------------------------------------------------------------
  // One wave marker of the current level: its node (empty where none could be made) and whether its
  // wave is done; reads as true once the wave is done.
  struct SkullMarker {
    Handle<Node> node;
    bool filled = false;
    explicit operator bool() const { return filled; }
  };
  // The wave markers of the current level (empty between levels).
  std::vector<SkullMarker> sks;
  // The filled image of the current aim picture (cooldown display); null when it is not filled.
  Handle<Image> aimFillImage;

  // ---- operations others call --------------------------------------------------------------------
  void ShowMainMenu();
  void HideMainMenu();
  void ShowGameplayMenu();
  void SetMainMenuActive(bool active);
  // Sets the scaler's match mode when it differs.
  void SetScreenMatchMode(CanvasScaler::ScreenMatchMode mode);
  // Rebuilds the level-progress panel (numbers, ten markers with their prize and bonus signs) and
  // the money text.
  void UpgradeMenuInfo();
  // The current plane's picture from the plane renders, when both exist.
  void UpdateUpgradeButtonIcon();
  void UpdateMoneyText();
  // Wave markers: n empty ones from the pool; marker k filled (out of range: ignored); all back.
  void CreateSkulls(int scullsCount);
  void ShowSkull(int skullNumber);
  void ClearSkulls();
  // gameLevelText = "LVL" followed by n + 1.
  void SetLevelText(int n);
  // Health bar fill = current / maximum; 0 when the maximum is 0 or less.
  void ControlHealthBar(float maxHealth, float currentHealth);
  // Enemy bar fill = health of the enemies on the route / the wave's maximum health.
  void ControlEnemyHealthBar();
  // A floating number over a world point: damage × damageTextScale, rounded half to even.
  void SpawnDamageText(glm::vec3 worldPosition, float damage);
  // The number a damage shows (rounded half to even).
  std::string DamageTextFor(float damage) const;
  // Aim cooldown fill = 1 − left / total, when the current aim picture is a filled image.
  void SetCooldown(float leftSeconds, float totalCooldown);
  // Puts the aim target over the screen point of `tg` one step ahead of the plane's motion.
  void ControlTargetImagePosition(Node* tg);
  void ShowLoseScreen(bool show, int level);
  // levelData null: both the win screen and the bonus-level window follow `show`.
  void ShowWinScreen(bool show, LevelData* levelData);
  // Resets the game for the next level and shows the menu; stops early while a scene switch runs.
  void ReturnToMainMenu();
  void CloseAllUnimportantScreens();
  // Subscribed to the game controller's status: the canvas expands while playing and the aim
  // picture of the current weapon is shown.
  void OnGameStateChange(bool isPlaying, bool isRevival);

  // ---- operations bound to buttons -------------------------------------------------------------
  // Menu off, level started, start button disabled, camera to the playing place.
  void StartLevelButton();
  // Rewarded advertisement "revive"; on the reward the player gets reviveHealthPercent back.
  void WatchAdAndContinue();
  // Leaves a running level for the main menu without saving anything.
  void LeaveGameToMainMenu();
  // Refused while the player's health is 0 or below (the lose screen's flow must not be hidden).
  void PauseGame(bool open);
  void ShowPreferencesWindow(bool open);
  void HideMainMenu(bool hide);
  void HideGameplayMenu(bool hide);
  void HideActiveMenu(bool hide);
  void HideLevelCountElement(bool hide);
  void ShowText(Text* label, bool show);
  // Loads the scene the scene loader names next, as the single scene.
  void LoadScene();

  void Awake() override;
  void Start() override;
  void Update() override;
  void OnDestroy() override;

  static void Reflect(Reflector<UIController>& r);

 private:
  Routine SubscribeWhenControllerExists();
  void Bind(Button* button, void (*action)(UIController&));
  void BuildLevelMarkers(int progress, int levelInWorld);
  void DespawnDamageText(Handle<Node> number);
  void DrainTrail(const Ref<Image>& trail, const Ref<Image>& fill, float dt) const;

  struct Binding {
    Handle<Button> button;
    SubscriptionId id = 0;
  };
  std::vector<Binding> _bindings;
  std::vector<Handle<Node>> _damageTexts;  // numbers on screen, handed back at a reset
  std::vector<Text*> _labelScratch;        // reused: damage numbers come several per step
  SubscriptionId _statusSubscription = 0;
};

}  // namespace cg
