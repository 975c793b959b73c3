#pragma once
// One tile of the skin tab: a plane's picture with its state badge (equipped, not equipped, locked).
// The tab (SkinTab) fills the tile and wires its button.
#include "platform/content/Reflect.h"
#include "platform/content/Refs.h"
#include "platform/scene/Component.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/RawImage.h"

namespace cg {


class SkinTableItem final : public Component {
 public:
  using Component::Component;

  Ref<Image> PlaneImage;         // a picture behind the render, shown for owned planes
  Ref<RawImage> PlaneRawImage;   // the plane's render
  Ref<Image> BackgroundImage;    // the tile's background
  Ref<Button> ItemButton;
  Ref<Node> Equipped, NotEquipped, NotAvailable;  // the three state badges

  static void Reflect(Reflector<SkinTableItem>& r) {
    r.Field("PlaneImage", &SkinTableItem::PlaneImage);
    r.Field("PlaneRawImage", &SkinTableItem::PlaneRawImage).Required();
    r.Field("BackgroundImage", &SkinTableItem::BackgroundImage).Required();
    r.Field("ItemButton", &SkinTableItem::ItemButton).Required();
    r.Field("Equipped", &SkinTableItem::Equipped).Required();
    r.Field("NotEquipped", &SkinTableItem::NotEquipped).Required();
    r.Field("NotAvailable", &SkinTableItem::NotAvailable).Required();
  }
};

}  // namespace cg
