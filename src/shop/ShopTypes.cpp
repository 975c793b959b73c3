#include "shop/ShopTypes.h"

#include "platform/content/TypeRegistry.h"

namespace cg {

void RegisterShopTypes(TypeRegistry& registry) { (void)registry; }

}  // namespace cg
