#pragma once
// Registers the level director's types with a runtime's registry, and what they cannot be read
// without: the components AILevelController, PlaneStartPositioner, ZMovementPusher,
// ZMovementPusherUpdate, CloudsContainer, LazyCloud, OpenDoor, WorldSpeedDebugger, ColorPicker
// and EnemyObject; the assets LevelData, GlobalWorldData, WorldInfo, WaveData, GenericItem and
// (through RegisterEnemyDataTypes) EnemyData. Call once per runtime, before content is read;
// calling it again is harmless.
namespace cg {

class TypeRegistry;

void RegisterLevelTypes(TypeRegistry& registry);

}  // namespace cg
