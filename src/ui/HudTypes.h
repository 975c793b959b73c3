#pragma once
namespace cg {
class TypeRegistry;
// Registers the HUD, screen and widget component and asset types (types made before this module existed stay
// registered where they were first needed).
void RegisterHudTypes(TypeRegistry& registry);
}  // namespace cg
