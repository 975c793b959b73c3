#pragma once
namespace cg {
class TypeRegistry;
// Registers the enemy unit component and asset types (types made before this module existed stay
// registered where they were first needed).
void RegisterEnemyTypes(TypeRegistry& registry);
}  // namespace cg
