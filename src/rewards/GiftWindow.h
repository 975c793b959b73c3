#pragma once
// The main-menu window of gifts: the weapons the player can get by watching rewarded
// advertisements. A weapon that needs several shows how many were watched as a row of marks; a
// weapon refused after a level (acquirable) needs a single one. The badge on the menu counts the
// new gifts: every listed weapon on the very first start, one more for each refused weapon, none
// once the window has been opened.
#include "common/SingletonMono.h"
#include "platform/content/Reflect.h"
#include "platform/content/Refs.h"
#include "platform/core/Color.h"
#include "platform/ui/UiEvent.h"

#include <vector>

namespace cg {

class Button;
class GiftTableItem;
class Text;
class WeaponData;

class GiftWindow final : public SingletonMono<GiftWindow> {
 public:
  using SingletonMono::SingletonMono;

  // ---- scene settings ----------------------------------------------------------------------------
  Ref<Node> Window;
  Ref<Text> NewGiftsBadge;         // the count; its parent is the badge on the main menu
  Ref<Node> TableContent;          // parent of the rows
  TemplateRef TableItemPrefab;     // a row, with a GiftTableItem
  TemplateRef DisabledItemPrefab;  // a placeholder row
  TemplateRef AdsProgressMarkPrefab;  // one advertisement mark, an image
  Color WatchedAdMarkColor{0.35f, 0.85f, 0.4f, 1.f};
  Color NotWatchedAdMarkColor{1.f, 1.f, 1.f, 0.25f};
  Ref<Button> OpenButton;          // the menu's gift button -> Open
  Ref<Button> CloseButton;         // the window's close button -> Close
  int placeholderRows = 2;         // placeholders after the rows (one more for an empty list)
  // The menu's gift button when it does not sit inside the main menu's own tree: shown exactly
  // while the main menu is.
  Ref<Node> MenuButton;

  // The weapons offered, in catalogue order: not owned, and needing advertisements or acquirable.
  static std::vector<WeaponData*> GetWeaponsForAd();

  void Open();
  void Close();
  // Shows min(listed gifts, new gifts) on the badge; hides it at 0.
  void UpdateBadge();
  // The first start of a store counts every listed weapon as new (once per store).
  void CheckFirstUpdate();
  void ReloadTable();
  void UpdateTableItem(GiftTableItem* row, WeaponData* weapon);

  void Start() override;
  void LateUpdate() override;
  void OnDestroy() override;

  static void Reflect(Reflector<GiftWindow>& r);

 private:
  struct Binding {
    Handle<Button> button;
    SubscriptionId id = 0;
  };
  std::vector<Binding> _bindings;
};

}  // namespace cg
