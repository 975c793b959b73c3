#pragma once
// One wave marker of the HUD: its filled picture shows a finished wave.
#include "platform/content/Reflect.h"
#include "platform/content/Refs.h"
#include "platform/scene/Component.h"
#include "platform/scene/Node.h"
#include "platform/ui/Image.h"

namespace cg {

class SkullUIElement final : public Component {
 public:
  using Component::Component;

  Ref<Image> filledSkull;  // its parent object is what is shown or hidden

  // Shows or hides the parent of filledSkull; nothing without one.
  void ShowSkull(bool show) {
    Image* image = filledSkull.Get();
    if (!image) return;
    if (Node* parent = image->GetNode().Parent()) parent->SetActive(show);
  }

  static void Reflect(Reflector<SkullUIElement>& r) {
    r.Field("filledSkull", &SkullUIElement::filledSkull).Doc("picture of a finished wave; its parent is switched");
  }
};

}  // namespace cg
