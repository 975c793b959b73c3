#include "enemies/EnemyData.h"

#include "platform/content/TypeRegistry.h"

namespace cg {

void EnemyData::Destructions::Reflect(Reflector<Destructions>& r) {
  r.Field("health", &Destructions::health).Range(0, 1e9).Doc("health of the stage, hit points");
  r.Field("stopHealth", &Destructions::stopHealth).Range(0, 1).Doc("fraction of health where the stage stops");
}

void EnemyData::Reflect(Reflector<EnemyData>& r) {
  r.Field("enemyPrefab", &EnemyData::enemyPrefab).Required().Doc("the unit's template");
  r.Field("bulletPrefab", &EnemyData::bulletPrefab).Doc("the unit's bullet template; none: never fires");
  r.Field("health", &EnemyData::health).Required().Range(1e-3, 1e9).Doc("total health of the unit, hit points");
  r.Field("damage", &EnemyData::damage).Range(0, 1e9).Doc("damage of one bullet before the balance factor");
  r.Field("shootingSpeed", &EnemyData::shootingSpeed).Range(0, 1e6).Doc("seconds between two shots");
  r.Field("shootingOffset", &EnemyData::shootingOffset).Range(0, 180).Doc("largest random aim deviation, degrees");
  r.Field("isBonusPlane", &EnemyData::isBonusPlane).Doc("no weapons, keeps its own colours");
  r.Field("destructionElement", &EnemyData::destructionElement).Doc("not read by the game");
}

void RegisterEnemyDataTypes(TypeRegistry& registry) { registry.RegisterAsset<EnemyData>("EnemyData"); }

}  // namespace cg
