#pragma once
// The upgrade window of the main menu with two tabs: the upgrade tab (three upgrade rows of the
// plane) and the skin tab (the planes as skins). Opening always shows the upgrade tab; each tab
// button is shown only while the other tab is open. The main menu is hidden while the window is
// open.
//
// The component must sit on a node that is active from the start (the singleton registers when
// it wakes); the window itself (MainObject) is a child that starts hidden.
#include "common/SingletonMono.h"
#include "platform/content/Reflect.h"
#include "platform/content/Refs.h"
#include "platform/core/Event.h"
#include "platform/scene/Routine.h"
#include "platform/ui/Button.h"
#include "shop/SkinTab.h"
#include "shop/UpgradeTab.h"

#include <functional>
#include <vector>

namespace cg {

class UpgradeShop final : public SingletonMono<UpgradeShop> {
 public:
  using SingletonMono::SingletonMono;

  enum class Tab : int { Upgrade = 0, Skin = 1 };

  Ref<Node> MainObject;  // the window
  ::cg::UpgradeTab UpgradeTab;
  ::cg::SkinTab SkinTab;
  Ref<Button> UpgradeButton;  // switches to the upgrade tab; shown only on the skin tab
  Ref<Button> SkinButton;     // switches to the skin tab; shown only on the upgrade tab
  Ref<Button> OpenButton;     // the main menu's upgrade button
  Ref<Button> CloseButton;    // the window's close button

  // Shows the window on the upgrade tab and hides the main menu.
  void Open();
  // Hides the window; the main menu comes back showing the (possibly changed) plane.
  void Close();
  void OpenTab(Tab tab);
  bool IsOpen() const;

  void Awake() override;
  void Start() override;
  void OnDestroy() override;

  static void Reflect(Reflector<UpgradeShop>& r);

 private:
  struct Wired {
    Handle<Button> button;
    SubscriptionId id = 0;
  };
  void Wire(const Ref<Button>& button, std::function<void(UpgradeShop&)> action);
  Routine OpenAuthored(bool onSkins);
  std::vector<Wired> _listeners;
};

template <>
struct EnumNames<UpgradeShop::Tab> {
  static constexpr EnumEntry<UpgradeShop::Tab> entries[] = {{UpgradeShop::Tab::Upgrade, "Upgrade"},
                                                            {UpgradeShop::Tab::Skin, "Skin"}};
};

}  // namespace cg
