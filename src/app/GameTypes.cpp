#include "app/GameTypes.h"

#include "platform/audio/AudioContent.h"
#include "platform/content/TypeRegistry.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/render/RenderTypes.h"
#include "platform/ui/UiContent.h"
#include "flow/FlowTypes.h"
#include "level/LevelTypes.h"
#include "progression/ProgressionTypes.h"

namespace cg {

void RegisterGameTypes(TypeRegistry& registry) {
  RegisterAudioTypes(registry);
  RegisterPhysicsTypes(registry);
  RegisterRenderTypes(registry);
  RegisterUiTypes(registry);
  RegisterProgressionTypes(registry);
  RegisterLevelTypes(registry);
  RegisterFlowTypes(registry);
}

}  // namespace cg
