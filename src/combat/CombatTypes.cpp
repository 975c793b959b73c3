#include "combat/CombatTypes.h"

#include "platform/content/TypeRegistry.h"

namespace cg {

void RegisterCombatTypes(TypeRegistry& registry) { (void)registry; }

}  // namespace cg
