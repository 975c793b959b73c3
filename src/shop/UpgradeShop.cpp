/*
 * Routes button taps to the window and its two tabs. Awake hands both tabs a handle back to the
 * window, Start attaches the button listeners, and OnDestroy takes them off again. Open and Close
 * switch the window and the main menu in opposite directions, while OpenTab activates one tab,
 * which then refreshes its own contents.
 */
#include "shop/UpgradeShop.h"

#include "platform/scene/Node.h"
#include "platform/ui/Button.h"
#include "ui/UIController.h"

namespace cg {

void UpgradeShop::Reflect(Reflector<UpgradeShop>& r) {
  r.Field("MainObject", &UpgradeShop::MainObject).Required().Doc("the window");
  r.Field("UpgradeTab", &UpgradeShop::UpgradeTab).Doc("the upgrade tab");
  r.Field("SkinTab", &UpgradeShop::SkinTab).Doc("the skin tab");
  r.Field("UpgradeButton", &UpgradeShop::UpgradeButton).Doc("switches to the upgrade tab");
  r.Field("SkinButton", &UpgradeShop::SkinButton).Doc("switches to the skin tab");
  r.Field("OpenButton", &UpgradeShop::OpenButton).Doc("the main menu's upgrade button");
  r.Field("CloseButton", &UpgradeShop::CloseButton).Doc("the window's close button");
}

void UpgradeShop::Awake() {
  SingletonMono::Awake();
  // The tabs' tap callbacks reach the window through this handle, so it has to be set before a tab
  // is first shown and its buttons are wired.
  UpgradeTab.owner = this;
  SkinTab.owner = this;
}

// An unset button is skipped. The listener holds a handle, so a tap after the window is gone does
// nothing.
void UpgradeShop::Wire(const Ref<Button>& button, std::function<void(UpgradeShop&)> action) {
  Button* b = button.Get();
  if (!b) return;
  const SubscriptionId id = b->AddListener([self = Handle<UpgradeShop>(this), action = std::move(action)] {
    if (UpgradeShop* s = self.Get()) action(*s);
  });
  _listeners.push_back({Handle<Button>(b), id});
}

void UpgradeShop::Start() {
  if (I() != this) return;  // a duplicate that is going away
  Wire(UpgradeButton, [](UpgradeShop& s) { s.OpenTab(Tab::Upgrade); });
  Wire(SkinButton, [](UpgradeShop& s) { s.OpenTab(Tab::Skin); });
  Wire(OpenButton, [](UpgradeShop& s) { s.Open(); });
  Wire(CloseButton, [](UpgradeShop& s) { s.Close(); });
  // A window authored as open is shown as if it had just been opened on the tab authored as open,
  // a frame later, once the plane pictures exist.
  if (const Node* window = MainObject.Get(); window && window->ActiveSelf()) {
    // Read before the routine starts, because Open switches to the upgrade tab and would lose the
    // authored choice.
    const Node* skins = SkinTab.TabWindow.Get();
    StartRoutine(OpenAuthored(skins && skins->ActiveSelf()));
  }
}

Routine UpgradeShop::OpenAuthored(bool onSkins) {
  co_await NextFrame();
  Open();
  if (onSkins) OpenTab(Tab::Skin);
}

void UpgradeShop::OnDestroy() {
  // Removal goes by id, so listeners that others put on these buttons stay.
  for (const Wired& w : _listeners) {
    if (Button* b = w.button.Get()) b->RemoveListener(w.id);
  }
  _listeners.clear();
  SingletonMono::OnDestroy();
}

bool UpgradeShop::IsOpen() const {
  const Node* window = MainObject.Get();
  return window && window->ActiveInHierarchy();
}

void UpgradeShop::Open() {
  if (Node* window = MainObject.Get()) window->SetActive(true);
  OpenTab(Tab::Upgrade);
  if (UIController* ui = UIController::instance.Get()) ui->SetMainMenuActive(false);
}

void UpgradeShop::Close() {
  if (Node* window = MainObject.Get()) window->SetActive(false);
  if (UIController* ui = UIController::instance.Get()) {
    ui->UpdateUpgradeButtonIcon();
    ui->SetMainMenuActive(true);
  }
}

void UpgradeShop::OpenTab(Tab tab) {
  if (Button* b = UpgradeButton.Get()) b->GetNode().SetActive(tab == Tab::Skin);
  if (Button* b = SkinButton.Get()) b->GetNode().SetActive(tab == Tab::Upgrade);
  UpgradeTab.SetActive(tab == Tab::Upgrade);
  SkinTab.SetActive(tab == Tab::Skin);
}

}  // namespace cg
