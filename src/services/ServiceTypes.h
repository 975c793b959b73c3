#pragma once
namespace cg {
class TypeRegistry;
// Registers the advertisement and analytics component and asset types (types made before this module existed stay
// registered where they were first needed).
void RegisterServiceTypes(TypeRegistry& registry);
}  // namespace cg
