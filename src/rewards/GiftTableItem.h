#pragma once
// One row of the gift window: a weapon the player can get by watching advertisements, either
// after several (a button, its "ADS n/m" caption and a row of marks) or, for a weapon refused
// earlier, after a single one. GiftWindow fills the row and binds its buttons.
#include "platform/content/Reflect.h"
#include "platform/content/Refs.h"
#include "platform/scene/Component.h"

namespace cg {

class Button;
class Image;
class Text;
class WeaponData;

class GiftTableItem final : public Component {
 public:
  using Component::Component;

  Ref<Text> GunNameText;
  Ref<Image> GunImage;
  Ref<Button> AdsProgressButton;  // watch one more advertisement
  Ref<Text> AdsProgressText;
  Ref<Node> AdsProgressList;      // holds the marks
  Ref<Button> SingleAdsButton;    // the weapon for one advertisement

  WeaponData* weapon = nullptr;   // the weapon shown, owned by the content library

  static void Reflect(Reflector<GiftTableItem>& r) {
    r.Field("GunNameText", &GiftTableItem::GunNameText);
    r.Field("GunImage", &GiftTableItem::GunImage);
    r.Field("AdsProgressButton", &GiftTableItem::AdsProgressButton).Doc("one more advertisement toward the weapon");
    r.Field("AdsProgressText", &GiftTableItem::AdsProgressText);
    r.Field("AdsProgressList", &GiftTableItem::AdsProgressList).Doc("parent of the advertisement marks");
    r.Field("SingleAdsButton", &GiftTableItem::SingleAdsButton).Doc("the weapon for a single advertisement");
  }
};

}  // namespace cg
