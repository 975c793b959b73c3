#pragma once
// One concrete wave: the enemy types in the order they come in. Authored for bonus levels
// (content/assets/levels/<Name>.json); made by LevelData::WavesOnLevel for ordinary levels.
#include "enemies/EnemyData.h"
#include "platform/content/Asset.h"
#include "platform/content/Reflect.h"
#include "progression/CheckedAssetList.h"

namespace cg {

class WaveData final : public Asset {
 public:
  AssetList<EnemyData> enemiesOnWave;  // spawn order; every entry names a type

  static void Reflect(Reflector<WaveData>& r);
};

}  // namespace cg
