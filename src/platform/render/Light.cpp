/*
 * Adds the light to its runtime's RenderWorld on enable and removes it on disable.
 */
#include "platform/render/Light.h"

#include "platform/render/RenderWorld.h"

namespace cg {

void Light::OnEnable() { RenderWorld::Of(GetRuntime()).AddLight(this); }

void Light::OnDisable() {
  if (_world) _world->RemoveLight(this);
}

}  // namespace cg
