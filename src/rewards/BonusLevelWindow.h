#pragma once
// Stub of the bonus-level reward window, built for the game flow: opening it grants the level's
// money at once and shows the window. The coin animation, the triple claim and the closing chain
// are left to the gifts and bonus-level issue, which completes this class.
#include "common/SingletonMono.h"
#include "platform/content/Reflect.h"
#include "platform/content/Refs.h"

namespace cg {

class BonusLevelWindow final : public SingletonMono<BonusLevelWindow> {
 public:
  using SingletonMono::SingletonMono;

  Ref<Node> Window;  // the window's root (optional)

  int _moneyReward = 0;
  int _startMoney = 0;

  // After a won bonus level, before the progress advances: shows the window and grants
  // moneyReward.
  void Open(int levelNumber, int moneyReward);
  // Shows or hides the window without granting anything.
  void SetWindowActive(bool active);

  static void Reflect(Reflector<BonusLevelWindow>& r) {
    r.Field("Window", &BonusLevelWindow::Window).Doc("root of the window");
  }
};

}  // namespace cg
