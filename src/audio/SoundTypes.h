#pragma once
namespace cg {
class TypeRegistry;
// Registers the sound and music component and asset types (types made before this module existed stay
// registered where they were first needed).
void RegisterSoundTypes(TypeRegistry& registry);
}  // namespace cg
