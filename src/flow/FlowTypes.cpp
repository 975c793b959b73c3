/*
 * Ties component classes and one asset class to the type names by which content refers to them.
 * The caller hands in the registry and RegisterFlowTypes fills it in a single pass; it keeps no
 * state of its own. The strings are therefore part of the content format, not mere labels.
 */
#include "flow/FlowTypes.h"

#include "audio/SoundDatabase.h"
#include "combat/GameWeaponSelection.h"
#include "combat/PlayerPlaneDestroyer.h"
#include "combat/ShootingSystem.h"
#include "flow/AlwaysActiveElements.h"
#include "flow/CameraWinPositionSetup.h"
#include "flow/GameController.h"
#include "flow/GameSceneLoader.h"
#include "flow/GarbageManager.h"
#include "flow/ObjectPoolPreload.h"
#include "flow/PlayerSupportController.h"
#include "flow/SetChild.h"
#include "platform/content/TypeRegistry.h"
#include "rewards/BonusLevelWindow.h"
#include "rewards/DropSystem.h"
#include "rewards/GiftWindow.h"
#include "services/GameplayAnalytics.h"
#include "shop/ShopSystem.h"
#include "ui/UIController.h"

namespace cg {

void RegisterFlowTypes(TypeRegistry& registry) {
  // The scene checks in FlowValidation.cpp look for components by the strings "GameController" and
  // "GameSceneLoader", so a changed name has to change there and in the scene documents as well.
  registry.RegisterComponent<GameController>("GameController");
  registry.RegisterComponent<GameSceneLoader>("GameSceneLoader");
  registry.RegisterComponent<ObjectPoolPreload>("ObjectPoolPreload");
  registry.RegisterComponent<GarbageManager>("GarbageManager");
  registry.RegisterComponent<AlwaysActiveElements>("AlwaysActiveElements");
  registry.RegisterComponent<SetChild>("SetChild");
  registry.RegisterComponent<PlayerSupportController>("PlayerSupportController");
  registry.RegisterComponent<CameraWinPositionSetup>("CameraWinPositionSetup");

  // First cuts of later modules; each moves to its module's registration when that is built.
  registry.RegisterComponent<UIController>("UIController");
  registry.RegisterComponent<ShootingSystem>("ShootingSystem");
  registry.RegisterComponent<GameWeaponSelection>("GameWeaponSelection");
  registry.RegisterComponent<PlayerPlaneDestroyer>("PlayerPlaneDestroyer");
  registry.RegisterComponent<DropSystem>("DropSystem");
  registry.RegisterComponent<BonusLevelWindow>("BonusLevelWindow");
  registry.RegisterComponent<GiftWindow>("GiftWindow");
  registry.RegisterComponent<ShopSystem>("ShopSystem");
  registry.RegisterComponent<GameplayAnalytics>("GameplayAnalytics");
  // Goes through RegisterAsset because it is content in its own right, not a component that sits
  // on a node.
  registry.RegisterAsset<SoundDatabase>("SoundDatabase");
}

}  // namespace cg
