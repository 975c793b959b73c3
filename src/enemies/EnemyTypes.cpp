/*
 * Hands the enemy types to the content registry: the data types through their own function, then
 * two components under fixed string names.
 */
#include "enemies/EnemyTypes.h"

#include "enemies/CollidersTransfer.h"
#include "enemies/EnemyData.h"
#include "enemies/MetalParticleSpawner.h"
#include "platform/content/TypeRegistry.h"

namespace cg {

void RegisterEnemyTypes(TypeRegistry& registry) {
  RegisterEnemyDataTypes(registry);
  registry.RegisterComponent<MetalParticleSpawner>("MetalParticleSpawner");
  registry.RegisterComponent<CollidersTransfer>("CollidersTransfer");
}

}  // namespace cg
