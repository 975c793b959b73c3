#pragma once
// The pre-game booster panel. A second after every fresh level start (real time) the game pauses
// and the panel offers up to three boosters: basic ones that raise health, damage or fire rate for
// this level, and weapons to try in it. Basic boosters and owned weapons are free at first, a
// weapon not owned costs an advertisement, and once one booster is taken every further one costs
// an advertisement. Combat starts when the panel closes (SetBoosterSelected).
//
// The continue control (SkipText) appears when a booster has been taken, and also noThanksDelay
// seconds of real time after the panel opened, so that a player who wants no booster can start.
// While it is hidden the control does nothing.
#include "platform/content/Reflect.h"
#include "platform/content/Refs.h"
#include "platform/core/Color.h"
#include "platform/core/Event.h"
#include "platform/scene/Component.h"
#include "platform/scene/Routine.h"
#include "platform/ui/UiEvent.h"

#include <functional>
#include <string>
#include <vector>

namespace cg {

class BoosterItem;
class Button;
class PreGameBoosterData;
class ScriptableIdNameObject;
class Text;

class BoosterSelector final : public Component {
 public:
  using Component::Component;

  // ---- scene settings ----------------------------------------------------------------------------
  Ref<Node> BoosterWindow;
  std::vector<AssetRef<PreGameBoosterData>> BasicBoosters;
  std::vector<Ref<BoosterItem>> BoosterItems;  // the slots, at most three are filled
  Ref<Node> SkipText;                 // the continue control's caption
  Ref<Button> ContinueControl;        // -> OnContinueButton
  Ref<Text> SkipLabel;                // the caption's text
  Color FullyAvailableWeaponFrameColor{0.3f, 0.8f, 0.45f, 1.f};
  Color NotFullyAvailableWeaponFrameColor{0.95f, 0.6f, 0.2f, 1.f};
  float openDelay = 1.f;              // real seconds from the level start to the panel
  float noThanksDelay = 2.f;          // real seconds from the opening to the caption without a booster
  std::string noThanksCaption = "NO, THANKS";
  std::string continueCaption = "CONTINUE";

  // The items offered at the last fresh level start, slot by slot (null for an unfilled slot).
  std::vector<ScriptableIdNameObject*> offer;

  // Subscribed to GameController.GameStatusChanged: builds the offer and opens the panel for a
  // fresh level start (true, false); ignores every other combination.
  void OnGameStatusChanged(bool inGame, bool isRevival);
  // The slot's button: an advertisement first when the slot shows its advertisement mark, then the
  // success action; OnContinueButton either way.
  void TryGetBooster(BoosterItem* slot, std::function<void()> success);
  void OnBoosterActivation(BoosterItem* slot);
  // Closes the panel and starts combat, when the caption is shown and the panel open.
  void OnContinueButton();
  void UpdateTextSize();
  static void RebuildLayouts(Node* parent);
  bool IsOpen() const;

  void Start() override;
  void OnDestroy() override;

  static void Reflect(Reflector<BoosterSelector>& r);

 private:
  Routine SubscribeWhenControllerExists();
  void BuildOffer();
  void FillSlot(BoosterItem& slot, ScriptableIdNameObject* item);
  void Open(int serial);
  void ShowSkip(const std::string& caption);
  // The level start the panel belongs to is still the one being played.
  bool SameLevel(int serial) const;

  SubscriptionId _statusSubscription = 0;
  SubscriptionId _continueSubscription = 0;
  int _serial = 0;  // counts fresh level starts: late calls of an earlier level do nothing
};

}  // namespace cg
