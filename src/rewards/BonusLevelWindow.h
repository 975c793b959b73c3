#pragma once
// The reward window of a bonus level, shown instead of the normal win screen. Opening it grants
// the level's money at once; the player continues (the coins fly the reward onto the counter) or
// watches an advertisement to triple it (twice the reward more, and the coins fly all three). The
// window then closes into the main menu. Buttons are ignored while the coins fly.
#include "common/SingletonMono.h"
#include "platform/content/Reflect.h"
#include "platform/content/Refs.h"
#include "platform/ui/UiEvent.h"

#include <functional>
#include <vector>

namespace cg {

class Button;
class ClaimAnimation;
class Text;

class BonusLevelWindow final : public SingletonMono<BonusLevelWindow> {
 public:
  using SingletonMono::SingletonMono;

  // ---- scene settings ----------------------------------------------------------------------------
  Ref<Node> Window;                 // the window's root
  Ref<cg::ClaimAnimation> ClaimAnimation;  // the coins of this window
  Ref<Text> MoneyText;              // the reward
  Ref<Text> LevelText;              // the level title
  Ref<Button> ContinueButtonControl;  // -> ContinueButton
  Ref<Button> Claim3XButtonControl;   // -> Claim3XButton

  // ---- run-time state ----------------------------------------------------------------------------
  int _moneyReward = 0;
  int _startMoney = 0;
  bool _buttonBlockAnimationStarted = false;

  // After a won bonus level, before the progress advances: shows the window and grants
  // moneyReward at once.
  void Open(int levelNumber, int moneyReward);
  // Shows or hides the window without granting anything (the HUD's win-screen switch).
  void SetWindowActive(bool active);
  void ContinueButton();
  void Claim3XButton();
  // Back to the main menu (the scene switches when the progress calls for it).
  void Close();

  void Start() override;
  void OnDestroy() override;

  static void Reflect(Reflector<BonusLevelWindow>& r);

 private:
  void PlayMoneyAnimation(int amount, std::function<void()> then);
  void Bind(Button* button, void (BonusLevelWindow::*handler)());

  struct Binding {
    Handle<Button> button;
    SubscriptionId id = 0;
  };
  std::vector<Binding> _bindings;
};

}  // namespace cg
