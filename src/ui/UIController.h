#pragma once
// Stub of the HUD and screens controller, built for the game flow: it offers only the operations
// the game controller, the scene loader and the wave director call, and does what the HUD's
// description says where that is simple (menus on and off, the level label, the health bar, the
// lose and win screens, the return to the main menu, the start-level button, the numbers of the
// level-progress panel); the panel's markers, the wave-marker pictures, damage numbers, the aim
// target and the windows are left to the HUD and screens issue, which completes this class.
#include "platform/content/Reflect.h"
#include "platform/content/Refs.h"
#include "platform/core/Event.h"
#include "platform/scene/Component.h"

#include <vector>

namespace cg {

class Button;
class CanvasScaler;
class Image;
class LevelData;
class Text;

class UIController final : public Component {
 public:
  using Component::Component;

  // The HUD of the scene; set in Awake, cleared when the component is destroyed.
  static inline Handle<UIController> instance;

  // Scene settings (each optional: a missing one skips its step).
  Ref<CanvasScaler> canvasScaler;     // its object is the canvas that survives a scene switch
  Ref<Node> mainMenu;
  Ref<Node> gameplayMenu;             // the in-game HUD
  Ref<Node> activeElementsMenu;       // in-game elements hidden behind the lose screen
  Ref<Node> levelCountElement;        // the level-progress panel
  Ref<Text> levelText, levelNum, lvlStart, lvlEnd;  // its numbers
  Ref<Node> moneyInfoBadge;
  Ref<Text> moneyInfoText;
  Ref<Button> startLevelButton;
  Ref<Node> watchAdAndReviveButtonGroup;  // the revive offer of the lose screen
  Ref<Text> loseScreenGoTomainMenuText;
  Ref<Node> pauseWindow;
  Ref<Image> playerHealthFill;        // filled image: current / maximum health
  Ref<Text> gameLevelText;
  Ref<Node> levelFailScreen;
  Ref<Text> levelFailText;
  Ref<Node> levelWinScreen;

  // Run-time state: one entry per wave marker of the current level, true once its wave is done.
  std::vector<bool> sks;

  void ShowMainMenu();
  void HideMainMenu();
  void ShowGameplayMenu();
  // The numbers of the level-progress panel and the money text (the panel's level markers come
  // with the HUD issue).
  void UpgradeMenuInfo();
  void UpdateMoneyText();
  // Wave markers: n empty ones; marker k done (out of range: ignored); none.
  void CreateSkulls(int scullsCount);
  void ShowSkull(int skullNumber);
  void ClearSkulls();
  // gameLevelText = "LVL" followed by n + 1.
  void SetLevelText(int n);
  // Health bar fill = current / maximum; 0 when the maximum is 0 or less.
  void ControlHealthBar(float maxHealth, float currentHealth);
  void ShowLoseScreen(bool show, int level);
  // levelData null: both the win screen and the bonus-level window follow `show`.
  void ShowWinScreen(bool show, LevelData* levelData);
  // Resets the game for the next level and shows the menu; stops early while a scene switch runs.
  void ReturnToMainMenu();
  void CloseAllUnimportantScreens();
  // Refused while the player's health is 0 or below (the lose screen's flow must not be hidden).
  void PauseGame(bool open);
  // The start-level button: menu off, level started, button disabled, camera to the playing place.
  void StartLevelButton();
  // Leaves a running level for the main menu without saving anything.
  void LeaveGameToMainMenu();
  // Subscribed to the game controller's status: the canvas expands while playing.
  void OnGameStateChange(bool isPlaying, bool isRevival);

  void Awake() override;
  void Start() override;
  void OnDestroy() override;

  static void Reflect(Reflector<UIController>& r);

 private:
  Routine SubscribeWhenControllerExists();
  SubscriptionId _statusSubscription = 0;
  SubscriptionId _startButtonListener = 0;
};

}  // namespace cg
