#include "shop/ShopSystem.h"

#include "flow/GameController.h"

namespace cg {

void ShopSystem::OpenShop(bool open) {
  // Opening or closing selects the current weapon's cell, which shows that weapon's turret.
  if (GameController* gc = GameController::instance.Get()) gc->SelectRequiredTurret();
  if (Node* n = MainObject.Get()) n->SetActive(open);
}

}  // namespace cg
