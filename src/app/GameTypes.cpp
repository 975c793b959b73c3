/*
 * Hands one registry to the registration function of each module in turn, so that a single call
 * covers the platform and the game. RunRuntime makes that call before it creates and validates the
 * content library.
 */
#include "app/GameTypes.h"

#include "platform/audio/AudioContent.h"
#include "platform/content/TypeRegistry.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/render/RenderTypes.h"
#include "platform/ui/UiContent.h"
#include "combat/CombatTypes.h"
#include "enemies/EnemyTypes.h"
#include "ui/HudTypes.h"
#include "rewards/RewardTypes.h"
#include "shop/ShopTypes.h"
#include "services/ServiceTypes.h"
#include "audio/SoundTypes.h"
#include "presentation/PresentationTypes.h"
#include "devtools/DevtoolsTypes.h"
#include "flow/FlowTypes.h"
#include "level/LevelTypes.h"
#include "progression/ProgressionTypes.h"

namespace cg {

void RegisterGameTypes(TypeRegistry& registry) {
  RegisterAudioTypes(registry);
  RegisterPhysicsTypes(registry);
  RegisterRenderTypes(registry);
  RegisterUiTypes(registry);
  // The four calls above belong to the platform modules; from here on they register the game's
  // own. A new module needs both its include and its call here.
  RegisterProgressionTypes(registry);
  RegisterLevelTypes(registry);
  RegisterFlowTypes(registry);
  RegisterCombatTypes(registry);
  RegisterEnemyTypes(registry);
  RegisterHudTypes(registry);
  RegisterRewardTypes(registry);
  RegisterShopTypes(registry);
  RegisterServiceTypes(registry);
  RegisterSoundTypes(registry);
  RegisterPresentationTypes(registry);
  RegisterDevtoolsTypes(registry);
}

}  // namespace cg
