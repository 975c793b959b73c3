/*
 * Adds the outline to the runtime's RenderWorld when enabled, removes it when disabled.
 */
#include "platform/render/Outline.h"

#include "platform/render/RenderWorld.h"

namespace cg {

void Outline::OnEnable() { RenderWorld::Of(GetRuntime()).AddOutline(this); }

void Outline::OnDisable() {
  if (_world) _world->RemoveOutline(this);
}

}  // namespace cg
