#pragma once
// Everything the player receives after winning an ordinary level: the level's money, the
// mystery-box bar, the box with its opening animation and its prize (a weapon or money), the offer
// to keep a weapon tried in the level, and the plane-skin offer. It also holds the game's money
// operations (give, test, spend) that the shops and upgrades use.
//
// The reward chain: every window ends in SpecialNextButton, the step function, which opens the
// next window (money animation, box of a full bar or of a chest level, tried-weapon offer) until
// nothing is left and the game returns to the main menu:
//   win screen -> [coins fly] -> box? -> prize window -> box? -> prize window -> tried weapon? -> menu
// A full bar and a chest level in the same win give two boxes, the full bar's first.
//
// The windows are content (templates under content/templates/rewards); the records below point
// at their parts, and Start binds their buttons to the handlers. Every part is optional: a missing
// one skips its step.
#include "platform/content/Reflect.h"
#include "platform/content/Refs.h"
#include "platform/scene/Component.h"
#include "platform/scene/Routine.h"
#include "platform/ui/UiEvent.h"

#include <string>
#include <vector>

namespace cg {

class Button;
class ClaimAnimation;
class ClipPlayer;
class Image;
class MoneyData;
class PlayerPlaneData;
class RawImage;
class ScriptableIdNameObject;
class Text;
class WeaponData;

class DropSystem final : public Component {
 public:
  using Component::Component;

  // A level that hands out a box: its levelProgress value and the weapon listed with it.
  struct Prize {
    AssetRef<WeaponData> Weapon;
    int LevelIndex = 0;
    static void Reflect(Reflector<Prize>& r);
  };

  // The prize window open now and its item (none for the confirmation window).
  struct PrizeData {
    Handle<Node> Window;
    ScriptableIdNameObject* IdNameObject = nullptr;  // owned by the content library
  };

  // The win screen's reward area.
  struct MainDropWindow {
    Ref<Node> Window;                   // root of the area; shown with the win screen
    Ref<Node> ContinueWithoutAdsMode;   // the normal continue button and the "+10% BOX" button
    Ref<Node> LootboxSilhouetteImage;
    Ref<Node> PlaneSilhouetteImage;
    Ref<Button> Add10PercentButton;
    Ref<Button> ContinueNormalButton;
    Ref<Button> ContinueReceivePlaneButton;  // shown instead when the box is full
    Ref<Button> PlaneOfferButton;            // opens the plane-skin offer while that plane is not owned
    Ref<Text> ProgressButtonText, ProgressTitle, ProgressText, LevelCompleteTitle, MoneyReceiveText;
    Ref<Image> ProgressFillImage;
    static void Reflect(Reflector<MainDropWindow>& r);
  };

  struct PlaneReceiveWindow {
    Ref<Node> Window;
    Ref<Text> LevelText;
    Ref<RawImage> PlaneRawImage;
    Ref<Button> ClaimButton;   // -> ClaimNewPlaneSkin
    Ref<Button> RefuseButton;  // -> ContinueWithoutPlaneSkin
    Handle<Node> PlaneRendererObject;  // the preview model, made when the window opens
    Handle<Node> Studio;               // the picture studio made for it
    static void Reflect(Reflector<PlaneReceiveWindow>& r);
  };

  // The box weapon, the tried weapon and the confirmation windows share this record.
  struct WeaponWindow {
    Ref<Node> Window;
    Ref<Text> WeaponNameText;
    Ref<Image> WeaponImage;
    Ref<Button> ClaimButton;   // prize and tried weapon: -> ClaimWeapon; confirmation: -> ClaimWeaponWithoutAd
    Ref<Button> RefuseButton;  // prize and tried weapon: -> ContinueWithoutWeapon
    static void Reflect(Reflector<WeaponWindow>& r);
  };
  using TestedWeaponGetWindow = WeaponWindow;
  using GetWeaponWindow = WeaponWindow;
  using GetWeaponFreeWindow = WeaponWindow;

  struct GetMoneyWindow {
    Ref<Node> Window;
    Ref<Text> MoneyCountText;
    Ref<Button> Claim3XButton;  // -> Claim3XButton
    Ref<Button> SkipButton;     // -> Skip3XButton
    static void Reflect(Reflector<GetMoneyWindow>& r);
  };

  struct ChestWindow {
    Ref<Node> Window;
    Ref<ClipPlayer> ChestAnimation;  // clips "Take 001" (opening) and "Rest"
    Ref<Button> OpenChestButton;
    static void Reflect(Reflector<ChestWindow>& r);
  };

  // The drops of the scene; set in Awake, cleared when the component is destroyed.
  static inline Handle<DropSystem> instance;

  // ---- scene settings ----------------------------------------------------------------------------
  std::vector<Prize> prizes;              // in order
  AssetRef<PlayerPlaneData> planeData;    // the plane of the plane-skin offer
  AssetRef<MoneyData> moneyData;          // the box prize once no prize weapon is left
  Ref<ClaimAnimation> claimAnimation;     // the win screen's flying coins
  TemplateRef rawCreatorPrefab;           // picture studio (RawImageCreator) of the plane-skin offer
  MainDropWindow mainDropWindow;
  PlaneReceiveWindow planeReceiveWindow;
  TestedWeaponGetWindow testedWeaponGetWindow;
  GetMoneyWindow getMoneyWindow;
  GetWeaponWindow getWeaponWindow;
  ChestWindow chestWindow;
  GetWeaponFreeWindow getWeaponFreeWindow;
  float chestOpenSeconds = 3.f;           // length of the box opening, game time

  // ---- run-time state ----------------------------------------------------------------------------
  bool toMenu = false;  // the end of the reward chain returns to the main menu
  int _lastMoney = 0;   // money reward of the won level
  bool _buttonBlockAnimationStarted = false;
  int _startMoney = 0;  // the player's money before that reward
  bool _isChestLevel = false;
  bool _moneyAnimationPlayed = false;
  PrizeData _prizeData;
  // The confirmation window was opened by a claim of the chain, so closing it takes the chain on;
  // opened from the gift window it only closes.
  bool _confirmationContinuesChain = false;

  // ---- operations for the other parts of the game ------------------------------------------------
  // After a won ordinary level, with the win screen shown and before the progress advances: fills
  // the reward area, grants `money` and adds `newPlaneProgress` percent to the box (saved). The
  // chest-progress and kill values are accepted and not used.
  void UpdateWinScreenParameters(int levelNumber, float requiredChestProgressPersent, float newPlaneProgress, int kills,
                                 int money);
  // currentMoney += money, held at the largest int (the HUD text is not refreshed).
  static void GiveMoneyToPlayer(int money);
  static bool CanSpendMoney(int price);
  // False, changing nothing, when the player has less than `money` (or `money` is negative);
  // otherwise takes it, shows the new amount on the HUD and returns true. Not saved here.
  static bool SpendMoney(int money);
  // The confirmation window for a weapon just received (from the gift window: it only closes).
  void ShowGiveWeaponWindow(WeaponData* weapon);
  // Owns the weapon (saved) and refreshes the shop cells.
  void GetWeaponData(WeaponData* weapon);
  // Opens a box with the next prize.
  void GiveChest();
  // The levels (levelProgress values) that carry a prize, for the HUD's level path.
  std::vector<int> PrizeLevels() const;
  bool IsChestLevel(int levelProgress) const;
  // The box and the weapon prize windows, for the return to the main menu.
  void CloseDropWindows();

  // ---- the chain ---------------------------------------------------------------------------------
  void SpecialNextButton();
  void ContinueToPlaneReceivingMenu();
  void Add10PercentProgress();
  // Box progress, percent: the bar animates to the new value; reaching 100 resets the stored
  // progress to 0 (the box itself comes with ContinueReceivePlaneButton). Saves.
  void AddPlaneProgress(float add);
  bool TryPlayMoneyAnimation(std::function<void()> onComplete);
  // The first prize weapon neither owned nor acquirable, else moneyData.
  ScriptableIdNameObject* GetNextChestPrize() const;
  void GiveDropToPlayer(ScriptableIdNameObject* item);
  void OpenChestButton();
  void Claim3XButton();
  void Skip3XButton();
  void ClaimWeapon();
  void Claim(ScriptableIdNameObject* item);
  void ClaimItem(ScriptableIdNameObject* item);
  void ClaimWeaponWithoutAd();
  void ContinueWithoutWeapon();
  bool TryGiveTestedWeapon();
  void OpenPlaneWindow();
  void ClaimNewPlaneSkin();
  void ContinueWithoutPlaneSkin();

  void Awake() override;
  void Start() override;
  // The reward area sits beside the win screen in the canvas: it goes when the win screen goes.
  void LateUpdate() override;
  void OnDestroy() override;

  static void Reflect(Reflector<DropSystem>& r);

 private:
  Routine OpenChest();
  void Bind(Button* button, void (DropSystem::*handler)());
  void UnbindAll();
  void ClosePlanePreview();
  void ShowRewardArea();
  void UpdatePlaneOfferButton();

  struct Binding {
    Handle<Button> button;
    SubscriptionId id = 0;
  };
  std::vector<Binding> _bindings;
  int _progressTweenSerial = 0;  // a newer fill animation replaces an older one
};

}  // namespace cg
