#pragma once
namespace cg {
class TypeRegistry;
// Registers the presentation utility component and asset types (types made before this module existed stay
// registered where they were first needed).
void RegisterPresentationTypes(TypeRegistry& registry);
}  // namespace cg
