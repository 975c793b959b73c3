#pragma once
// Stub of the gift window, built for the game flow: only the badge refresh the game controller
// calls after each return to the main menu, which does nothing yet. The window, its gift list and
// the badge belong to the gifts and bonus-level issue, which completes this class.
#include "common/SingletonMono.h"
#include "platform/content/Reflect.h"

namespace cg {

class GiftWindow final : public SingletonMono<GiftWindow> {
 public:
  using SingletonMono::SingletonMono;

  // Shows how many new gifts wait (the badge comes with the gift window).
  void UpdateBadge() {}

  static void Reflect(Reflector<GiftWindow>&) {}
};

}  // namespace cg
