#pragma once
// Stub of the weapon shop, built for the game flow: the game controller builds the cells and
// closes the shop at start-up; here opening or closing shows the current weapon's turret (as
// selecting the active cell does) and shows or hides the window, and building the cells does
// nothing yet. The cells, buying and selecting belong to the weapon-shop issue, which completes
// this class.
#include "platform/content/Reflect.h"
#include "platform/content/Refs.h"
#include "platform/scene/Component.h"

namespace cg {

class ShopSystem final : public Component {
 public:
  using Component::Component;

  // The shop of the scene; set in Awake, cleared when the component is destroyed.
  static inline Handle<ShopSystem> instance;

  Ref<Node> MainObject;  // the shop window's root (optional)

  // Builds one cell per weapon (nothing yet).
  void CreateCells() {}
  // Shows or hides the shop window; the current weapon's turret is shown on the plane.
  void OpenShop(bool open);

  void Awake() override { instance = this; }
  void OnDestroy() override {
    if (instance.Get() == this) instance.Reset();
  }

  static void Reflect(Reflector<ShopSystem>& r) {
    r.Field("MainObject", &ShopSystem::MainObject).Doc("root of the shop window");
  }
};

}  // namespace cg
