#pragma once
// One enemy type: the unit the wave director brings in for it, its bullet and its combat numbers.
// Authored once per type (content/assets/enemies/<Name>.json); read-only while the game runs. The
// asset's name matters: the wave director treats every type whose name contains "heavy" (in any
// case) as a heavy plane when it reduces a wave.
#include "platform/content/Asset.h"
#include "platform/content/Reflect.h"
#include "platform/content/Refs.h"

#include <vector>

namespace cg {

class TypeRegistry;

class EnemyData final : public Asset {
 public:
  // Authored per destruction stage; nothing reads these yet.
  struct Destructions {
    float health = 0.f;
    float stopHealth = 0.f;

    static void Reflect(Reflector<Destructions>& r);
  };

  TemplateRef enemyPrefab;   // the unit (an EnemyObject with a PlaneStartPositioner on its root)
  TemplateRef bulletPrefab;  // the unit's bullet; none for a type that never fires
  float health = 100.f;      // total health of the unit, hit points
  float damage = 0.f;        // damage of one bullet before the balance factor, hit points
  float shootingSpeed = 1.f; // seconds between two shots
  float shootingOffset = 0.f;  // largest random aim deviation, degrees
  bool isBonusPlane = false;   // carries no weapons and keeps its own colours
  std::vector<Destructions> destructionElement;

  // The template carries an EnemyObject on its root, and no collider belongs to two of its parts.
  void OnLoaded(AssetLoadContext& ctx) override;

  static void Reflect(Reflector<EnemyData>& r);
};

// Registers EnemyData as the asset type "EnemyData", with the component types enemy templates are
// built of (the unit, its gunners, movers and effects, and its bullet). RegisterLevelTypes calls
// it too, since no level can be read without it; calling both is harmless.
void RegisterEnemyDataTypes(TypeRegistry& registry);

}  // namespace cg
