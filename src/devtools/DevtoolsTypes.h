#pragma once
namespace cg {
class TypeRegistry;
// Registers the developer tool component and asset types (types made before this module existed stay
// registered where they were first needed).
void RegisterDevtoolsTypes(TypeRegistry& registry);
}  // namespace cg
