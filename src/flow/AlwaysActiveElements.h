#pragma once
// Holds the two alternative interface roots: one laid out inside the screen's safe area and one
// that ignores it. The newest instance wins: a second one destroys the object of the older one.
#include "common/SingletonMono.h"
#include "platform/content/Reflect.h"
#include "platform/content/Refs.h"

namespace cg {

class AlwaysActiveElements final : public SingletonMono<AlwaysActiveElements> {
 public:
  using SingletonMono::SingletonMono;

  Ref<Node> SafeArea;     // root laid out inside the safe area
  Ref<Node> NotSafeArea;  // root that covers the whole screen

  // Shows SafeArea and hides NotSafeArea when `active`, the other way round otherwise. A root that
  // is not set is skipped.
  void TurnSafeArea(bool active);

  bool DestroyAllNew() const override { return false; }

  static void Reflect(Reflector<AlwaysActiveElements>& r) {
    r.Field("SafeArea", &AlwaysActiveElements::SafeArea).Doc("interface root inside the safe area");
    r.Field("NotSafeArea", &AlwaysActiveElements::NotSafeArea).Doc("interface root over the whole screen");
  }
};

}  // namespace cg
