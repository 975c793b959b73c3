#include "enemies/EnemyTypes.h"

#include "enemies/Gunner.h"
#include "enemies/MetalParticleSpawner.h"
#include "enemies/ModelOutliner.h"
#include "enemies/ParticleSwitcher.h"
#include "enemies/PlaneRotation.h"
#include "enemies/PositionMover.h"
#include "enemies/SimpleRotator.h"
#include "platform/content/TypeRegistry.h"

namespace cg {

void RegisterEnemyTypes(TypeRegistry& registry) {
  registry.RegisterComponent<Gunner>("Gunner");
  registry.RegisterComponent<PositionMover>("PositionMover");
  registry.RegisterComponent<PlaneRotation>("PlaneRotation");
  registry.RegisterComponent<ModelOutliner>("ModelOutliner");
  registry.RegisterComponent<ParticleSwitcher>("ParticleSwitcher");
  registry.RegisterComponent<MetalParticleSpawner>("MetalParticleSpawner");
  registry.RegisterComponent<SimpleRotator>("SimpleRotator");
}

}  // namespace cg
