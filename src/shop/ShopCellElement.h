#pragma once
// One cell of the weapon shop: a weapon's live render (or a lock for a cell that cannot be taken),
// its icon, a selection frame and the button that selects it. The shop (ShopSystem) builds the
// cells from a template and owns their statuses; a cell only shows its status and forwards taps.
#include "platform/content/Reflect.h"
#include "platform/content/Refs.h"
#include "platform/core/Event.h"
#include "platform/scene/Component.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/RawImage.h"
#include "platform/ui/Text.h"
#include "ui/RawImageCreator.h"

namespace cg {

class WeaponData;

class ShopCellElement final : public Component {
 public:
  using Component::Component;

  enum class CellStatus : int {
    Active = 0,        // the current weapon
    Open = 1,          // owned, selectable
    MustBuyFirst = 2,  // offered for its price
    Unavalable = 3,    // not obtainable here, or a cell without a weapon
  };

  // Set by the shop when it builds the cell; null for a cell without a weapon. Owned by the
  // content library.
  WeaponData* weapon = nullptr;

  // Template settings.
  Ref<Image> myUnavalableSprite;     // lock picture shown for Unavalable
  Ref<Image> myGeneralSprite;        // the cell's background
  Ref<RawImage> weaponElementTexture;  // the render of the weapon's model
  Ref<Image> selectorCell;           // selection frame, shown on the selected cell
  Ref<Button> selectedCell;          // the cell's button
  Ref<Image> gunImage;               // the weapon's icon at native size
  Ref<Node> priceTag;                // shown on a cell offered for money (optional)
  Ref<Text> priceTagText;            // the price on that tag

  // Run time.
  Handle<Node> myElement;  // the model copy rendered for this cell (lives in the cell's studio)
  Handle<RawImageCreator> myStudio;  // the studio that renders it (draws on demand)
  CellStatus cellStatus = CellStatus::Unavalable;

  // Recomputes the status from the player record and ownership, then shows it; the current
  // weapon's cell becomes the shop's selected cell and the plane shows its turret.
  void InitializeCell();
  // Shows the status: the lock for Unavalable, a half-transparent render for MustBuyFirst, the
  // full render otherwise.
  void UpdateStatusElement();
  // A tap: every status but Unavalable selects the cell in the shop.
  void SelectButton();
  // Shows or hides the selection frame.
  void SetSelected(bool selected);

  void Start() override;
  void OnDestroy() override;

  static void Reflect(Reflector<ShopCellElement>& r);

 private:
  SubscriptionId _tapListener = 0;
};

template <>
struct EnumNames<ShopCellElement::CellStatus> {
  static constexpr EnumEntry<ShopCellElement::CellStatus> entries[] = {
      {ShopCellElement::CellStatus::Active, "Active"},
      {ShopCellElement::CellStatus::Open, "Open"},
      {ShopCellElement::CellStatus::MustBuyFirst, "MustBuyFirst"},
      {ShopCellElement::CellStatus::Unavalable, "Unavalable"}};
};

}  // namespace cg
