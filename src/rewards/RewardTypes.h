#pragma once
namespace cg {
class TypeRegistry;
// Registers the reward component and asset types (types made before this module existed stay
// registered where they were first needed).
void RegisterRewardTypes(TypeRegistry& registry);
}  // namespace cg
