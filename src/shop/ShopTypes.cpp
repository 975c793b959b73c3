#include "shop/ShopTypes.h"

#include "platform/content/TypeRegistry.h"
#include "shop/PlaneUpgradeShopElement.h"
#include "shop/ShopCellElement.h"
#include "shop/SkinTableItem.h"
#include "shop/UpgradeBadge.h"
#include "shop/UpgradeShop.h"

namespace cg {

// ShopSystem itself is registered with the game flow's types, which needed it first.
void RegisterShopTypes(TypeRegistry& registry) {
  registry.RegisterComponent<ShopCellElement>("ShopCellElement");
  registry.RegisterComponent<UpgradeShop>("UpgradeShop");
  registry.RegisterComponent<UpgradeBadge>("UpgradeBadge");
  registry.RegisterComponent<SkinTableItem>("SkinTableItem");
  registry.RegisterComponent<PlaneUpgradeShopElement>("PlaneUpgradeShopElement");
}

}  // namespace cg
