#pragma once
// A decorative cloud that drifts along -x and goes back to the object pool when its life is over.
// The game controller sets both settings each time it spawns one.
#include "platform/content/Reflect.h"
#include "platform/scene/Component.h"

namespace cg {

class LazyCloud final : public Component {
 public:
  using Component::Component;

  float lifeTime = 10.f;  // seconds left before the cloud is handed back
  float speed = 0.f;      // drift, world units per second

  void Update() override;

  static void Reflect(Reflector<LazyCloud>& r);
};

}  // namespace cg
