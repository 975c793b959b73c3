#pragma once
// A marker component of the upgrade window's content; it has no settings and no behaviour.
#include "platform/content/Reflect.h"
#include "platform/scene/Component.h"

namespace cg {

class PlaneUpgradeShopElement final : public Component {
 public:
  using Component::Component;
  static void Reflect(Reflector<PlaneUpgradeShopElement>&) {}
};

}  // namespace cg
