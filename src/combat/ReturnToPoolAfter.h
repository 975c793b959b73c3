#pragma once
// Gives a pooled effect (an impact, sparks, a shell casing, a burst) back to its pool a set time
// after each spawn, so effects of a long level do not pile up until the level's garbage is
// cleared. A node that came from no pool is destroyed instead.
#include "platform/content/Reflect.h"
#include "platform/scene/Component.h"

namespace cg {

class ReturnToPoolAfter final : public Component {
 public:
  using Component::Component;

  float seconds = 2.f;  // game time after the spawn

  void OnEnable() override { _left = seconds; }
  void Update() override;

  static void Reflect(Reflector<ReturnToPoolAfter>& r);

 private:
  float _left = 0.f;
};

}  // namespace cg
