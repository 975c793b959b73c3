#pragma once
namespace cg {
class TypeRegistry;
// Registers the shop and upgrade screen component and asset types (types made before this module existed stay
// registered where they were first needed).
void RegisterShopTypes(TypeRegistry& registry);
}  // namespace cg
