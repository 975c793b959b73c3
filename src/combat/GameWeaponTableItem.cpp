/*
 * Exposes a slot's scene references by name for content to fill in, and switches a row of progress
 * pictures on or off by count.
 */
#include "combat/GameWeaponTableItem.h"

#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

namespace cg {

void GameWeaponTableItem::Reflect(Reflector<GameWeaponTableItem>& r) {
  r.Field("SelectedImage", &GameWeaponTableItem::SelectedImage).Doc("highlight of the selected slot");
  r.Field("ActiveContent", &GameWeaponTableItem::ActiveContent).Doc("content shown while the slot holds a weapon");
  r.Field("CooldownFillImage", &GameWeaponTableItem::CooldownFillImage).Doc("filled image: refill progress");
  r.Field("WeaponIcon", &GameWeaponTableItem::WeaponIcon).Doc("the weapon's icon");
  r.Field("BulletsCountText", &GameWeaponTableItem::BulletsCountText).Doc("shots left of a limited weapon");
  r.Field("SelectButton", &GameWeaponTableItem::SelectButton).Doc("selects the slot's weapon");
}

void VisualWeaponElement::UpdateImages(int count) const {
  for (size_t i = 0; i < progressImages.size(); ++i) {
    // With 5 pictures and a count of 3, pictures 0 to 2 are enabled; a count of 7 enables the
    // whole row. The cast keeps the comparison signed, so a negative count hides the row.
    if (Image* image = progressImages[i].Get()) image->SetEnabled(static_cast<int>(i) < count);
  }
}

}  // namespace cg
