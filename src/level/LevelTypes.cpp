/*
 * Ties the names that content documents use for level types to their C++ classes in one registry.
 * Enemy asset types come through their own module's function; the level's assets and components
 * follow, so a single call covers what scenes, worlds and waves refer to. The calls only fill the
 * registry passed in, and this code keeps no state of its own.
 */
#include "level/LevelTypes.h"

#include "enemies/EnemyData.h"
#include "enemies/EnemyObject.h"
#include "level/AILevelController.h"
#include "level/CloudsContainer.h"
#include "level/GenericItem.h"
#include "level/GlobalWorldData.h"
#include "level/LazyCloud.h"
#include "level/LevelData.h"
#include "level/OpenDoor.h"
#include "level/PlaneStartPositioner.h"
#include "level/WaveData.h"
#include "level/WorldInfo.h"
#include "level/WorldSpeedDebugger.h"
#include "level/ZMovementPusher.h"
#include "level/ZMovementPusherUpdate.h"
#include "platform/content/TypeRegistry.h"
#include "presentation/ColorPicker.h"

namespace cg {

void RegisterLevelTypes(TypeRegistry& registry) {
  RegisterEnemyDataTypes(registry);
  registry.RegisterAsset<WorldInfo>("WorldInfo");
  registry.RegisterAsset<WaveData>("WaveData");
  registry.RegisterAsset<LevelData>("LevelData");
  registry.RegisterAsset<GlobalWorldData>("GlobalWorldData");
  registry.RegisterAsset<GenericItem>("GenericItem");
  registry.RegisterComponent<EnemyObject>("EnemyObject");
  registry.RegisterComponent<ColorPicker>("ColorPicker");
  // LevelValidation compares this name with a component's "type" when it looks for wave directors,
  // so a rename here must be made there too.
  registry.RegisterComponent<AILevelController>("AILevelController");
  registry.RegisterComponent<PlaneStartPositioner>("PlaneStartPositioner");
  registry.RegisterComponent<ZMovementPusher>("ZMovementPusher");
  registry.RegisterComponent<ZMovementPusherUpdate>("ZMovementPusherUpdate");
  registry.RegisterComponent<CloudsContainer>("CloudsContainer");
  registry.RegisterComponent<LazyCloud>("LazyCloud");
  registry.RegisterComponent<OpenDoor>("OpenDoor");
  registry.RegisterComponent<WorldSpeedDebugger>("WorldSpeedDebugger");
}

}  // namespace cg
