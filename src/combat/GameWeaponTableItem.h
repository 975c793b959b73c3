#pragma once
// One slot of the in-level weapon bar on the HUD; every reference is set in the scene. The weapon
// bar (GameWeaponSelection) fills, highlights and counts down its slots.
#include "platform/content/Reflect.h"
#include "platform/content/Refs.h"
#include "platform/scene/Component.h"

namespace cg {

class Button;
class Image;
class Text;

class GameWeaponTableItem final : public Component {
 public:
  using Component::Component;

  Ref<Node> SelectedImage;       // highlight, active while this slot is the selected one
  Ref<Node> ActiveContent;       // the visible content, active while the slot holds a weapon
  Ref<Image> CooldownFillImage;  // refill progress of a limited weapon, 0 to 1
  Ref<Image> WeaponIcon;         // the weapon's icon
  Ref<Text> BulletsCountText;    // shots left of a limited weapon
  Ref<Button> SelectButton;      // a tap selects the slot's weapon

  static void Reflect(Reflector<GameWeaponTableItem>& r);
};

// A row of progress pictures: picture i is shown exactly when i < count.
class VisualWeaponElement {
 public:
  std::vector<Ref<Image>> progressImages;
  void UpdateImages(int count) const;
};

}  // namespace cg
