#pragma once
// Registers the game-flow components with a runtime's type registry: GameController,
// GameSceneLoader, ObjectPoolPreload, GarbageManager, AlwaysActiveElements, SetChild,
// PlayerSupportController and CameraWinPositionSetup. It also registers the first cuts of the
// later modules the flow's scenes use (UIController, ShootingSystem, GameWeaponSelection,
// PlayerPlaneDestroyer, DropSystem, BonusLevelWindow, GiftWindow, ShopSystem, GameplayAnalytics
// and the asset SoundDatabase) until those modules register themselves. Call once per runtime,
// before content is read; again is harmless.
namespace cg {

class TypeRegistry;

void RegisterFlowTypes(TypeRegistry& registry);

}  // namespace cg
