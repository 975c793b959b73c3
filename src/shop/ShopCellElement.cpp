/*
 * Runs one weapon cell of the shop: works out its status and shows the lock, weapon picture, price
 * tag and frame to match. InitializeCell derives the status from the weapon and the player's
 * current weapon, then calls UpdateStatusElement to redraw. A tap goes through SelectButton to the
 * ShopSystem, whose currentSelectedCell the cells also read and write. The linked elements used
 * here are optional and skipped when empty.
 */
#include "shop/ShopCellElement.h"

#include "combat/WeaponData.h"
#include "flow/GameController.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/RawImage.h"
#include "progression/PlayerDataSave.h"
#include "shop/ShopSystem.h"

#include <string>

namespace cg {

void ShopCellElement::Reflect(Reflector<ShopCellElement>& r) {
  r.Field("myUnavalableSprite", &ShopCellElement::myUnavalableSprite).Doc("lock picture shown for Unavalable");
  r.Field("myGeneralSprite", &ShopCellElement::myGeneralSprite).Doc("the cell's background");
  r.Field("weaponElementTexture", &ShopCellElement::weaponElementTexture).Doc("render of the weapon's model");
  r.Field("selectorCell", &ShopCellElement::selectorCell).Doc("selection frame");
  r.Field("selectedCell", &ShopCellElement::selectedCell).Doc("the cell's button");
  r.Field("gunImage", &ShopCellElement::gunImage).Doc("the weapon's icon");
  r.Field("priceTag", &ShopCellElement::priceTag).Doc("shown on a cell offered for money");
  r.Field("priceTagText", &ShopCellElement::priceTagText).Doc("the price on the tag");
  r.Field("cellStatus", &ShopCellElement::cellStatus).Doc("status until the shop computes it");
}

void ShopCellElement::Start() {
  // The handle keeps a tap from reaching a destroyed cell.
  if (Button* b = selectedCell.Get()) _tapListener = b->AddListener([self = Handle<ShopCellElement>(this)] {
    if (ShopCellElement* cell = self.Get()) cell->SelectButton();
  });
}

void ShopCellElement::OnDestroy() {
  if (Button* b = selectedCell.Get()) b->RemoveListener(_tapListener);
}

void ShopCellElement::InitializeCell() {
  ShopSystem* shop = ShopSystem::instance.Get();
  GameController* game = GameController::instance.Get();
  if (!weapon) {
    cellStatus = CellStatus::Unavalable;
  } else {
    // Without a game controller, StatusOf is given null as the current weapon.
    const WeaponData* current = game ? game->playerData().CurrentWeapon() : nullptr;
    cellStatus = ShopSystem::StatusOf(*weapon, current);
    if (cellStatus == CellStatus::Active) {
      if (shop) {
        // Only one frame is shown: the one of the cell that is selected now.
        ShopCellElement* previous = shop->currentSelectedCell.Get();
        // The old frame goes dark before this cell takes the slot, otherwise the link to it would
        // be lost and two frames could stay lit. The second test covers a cell that already holds
        // the slot.
        if (previous && previous != this) previous->SetSelected(false);
        shop->currentSelectedCell = this;
      }
      if (game) game->SelectRequiredTurret();
      SetSelected(true);
    }
  }
  UpdateStatusElement();
}

void ShopCellElement::UpdateStatusElement() {
  const bool locked = cellStatus == CellStatus::Unavalable;
  if (Image* lock = myUnavalableSprite.Get()) lock->GetNode().SetActive(locked);
  if (RawImage* render = weaponElementTexture.Get()) {
    render->GetNode().SetActive(!locked);
    // The alpha is written on each update, so a cell leaving MustBuyFirst returns to full opacity.
    render->color = Color(1.f, 1.f, 1.f, cellStatus == CellStatus::MustBuyFirst ? ShopSystem::kMustBuyAlpha : 1.f);
  }
  // The tag needs both the status and a weapon, whose price is read below: a price of 500 shows
  // "500". In other cases the tag is hidden and its old text stays.
  const bool forSale = cellStatus == CellStatus::MustBuyFirst && weapon;
  if (Node* tag = priceTag.Get()) tag->SetActive(forSale);
  if (Text* t = priceTagText.Get(); t && forSale) t->text = std::to_string(weapon->price);
}

void ShopCellElement::SelectButton() {
  // Locked cells ignore taps; a cell still to be bought passes them on to the shop.
  if (cellStatus == CellStatus::Unavalable) return;
  if (ShopSystem* shop = ShopSystem::instance.Get()) shop->SelectCell(this);
}

void ShopCellElement::SetSelected(bool selected) {
  if (Image* frame = selectorCell.Get()) frame->GetNode().SetActive(selected);
}

}  // namespace cg
