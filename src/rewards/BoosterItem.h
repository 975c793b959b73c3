#pragma once
// One slot of the pre-game booster panel; BoosterSelector fills it with a weapon to try or a basic
// booster and binds its button.
#include "platform/content/Reflect.h"
#include "platform/content/Refs.h"
#include "platform/scene/Component.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

#include <vector>

namespace cg {

class BoosterItem final : public Component {
 public:
  using Component::Component;

  Ref<Node> Active;                 // look of a slot that can be taken
  Ref<Node> Disabled;               // look of a slot already taken
  Ref<cg::Button> Button;           // takes the slot
  Ref<Image> Icon;
  Ref<Image> SubFrame;
  Ref<Node> BonusHorizontalList;    // the basic booster's text row
  Ref<Node> AdButton;               // the slot costs an advertisement
  Ref<Node> FreeButton;             // the slot is free
  std::vector<Ref<Text>> BonusListTexts;  // 0 the name, 1 a fixed label, 2 the value
  Ref<Text> GunNameText;
  Ref<Text> TryItText;

  static void Reflect(Reflector<BoosterItem>& r) {
    r.Field("Active", &BoosterItem::Active);
    r.Field("Disabled", &BoosterItem::Disabled);
    r.Field("Button", &BoosterItem::Button);
    r.Field("Icon", &BoosterItem::Icon);
    r.Field("SubFrame", &BoosterItem::SubFrame);
    r.Field("BonusHorizontalList", &BoosterItem::BonusHorizontalList);
    r.Field("AdButton", &BoosterItem::AdButton);
    r.Field("FreeButton", &BoosterItem::FreeButton);
    r.Field("BonusListTexts", &BoosterItem::BonusListTexts).Doc("0 the name, 1 a fixed label, 2 the value");
    r.Field("GunNameText", &BoosterItem::GunNameText);
    r.Field("TryItText", &BoosterItem::TryItText);
  }
};

}  // namespace cg
