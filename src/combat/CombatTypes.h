#pragma once
namespace cg {
class TypeRegistry;
// Registers the weapon and shooting component and asset types (types made before this module existed stay
// registered where they were first needed).
void RegisterCombatTypes(TypeRegistry& registry);
}  // namespace cg
