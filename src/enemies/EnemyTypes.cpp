#include "enemies/EnemyTypes.h"

#include "platform/content/TypeRegistry.h"

namespace cg {

void RegisterEnemyTypes(TypeRegistry& registry) { (void)registry; }

}  // namespace cg
