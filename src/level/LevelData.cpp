#include "level/LevelData.h"

#include "common/CollectionExtension.h"
#include "platform/core/Log.h"

#include <string>

namespace cg {

namespace {

// Appends `count` entries drawn uniformly, with repetition, from the pool.
void Draw(std::vector<AssetRef<EnemyData>>& out, const AssetList<EnemyData>& pool, int count,
          const LevelData& level, PlaneWeight weight) {
  if (count <= 0) return;
  if (pool.empty()) {
    Log::Errorf("level '{}': a wave asks for {} {} planes but PlaneGroup has none of that weight; add types to "
                "PlaneGroup.{}PlaneData",
                level.Name(), count, EnumNames<PlaneWeight>::entries[static_cast<int>(weight)].name,
                EnumNames<PlaneWeight>::entries[static_cast<int>(weight)].name);
    return;
  }
  for (int i = 0; i < count; ++i) out.push_back(CollectionExtension::Random(pool));
}

}  // namespace

const AssetList<EnemyData>& PlaneGroup::Of(PlaneWeight weight) const {
  switch (weight) {
    case PlaneWeight::Light: return LightPlaneData;
    case PlaneWeight::Middle: return MiddlePlaneData;
    case PlaneWeight::Heavy: break;
  }
  return HeavyPlaneData;
}

void PlaneGroup::Reflect(Reflector<PlaneGroup>& r) {
  r.Field("LightPlaneData", &PlaneGroup::LightPlaneData).Doc("light enemy types");
  r.Field("MiddlePlaneData", &PlaneGroup::MiddlePlaneData).Doc("middle enemy types");
  r.Field("HeavyPlaneData", &PlaneGroup::HeavyPlaneData).Doc("heavy enemy types");
}

void LevelData::Wave::Reflect(Reflector<Wave>& r) {
  r.Field("LightPlaneCount", &Wave::LightPlaneCount).Range(0, 1000).Doc("used only in a wave without heavy planes");
  r.Field("MiddlePlaneCount", &Wave::MiddlePlaneCount).Range(0, 1000).Doc("used only in a wave without heavy planes");
  r.Field("HeavyPlaneCount", &Wave::HeavyPlaneCount).Range(0, 1000);
}

void LevelData::RoadPositions::Reflect(Reflector<RoadPositions>& r) {
  r.Field("position", &RoadPositions::position).Doc("not read: enemies place themselves");
  r.Field("rotation", &RoadPositions::rotation).Doc("not read: enemies place themselves");
}

void LevelData::Reflect(Reflector<LevelData>& r) {
  r.Field("IsBonusLevel", &LevelData::IsBonusLevel).Doc("one fixed wave and the bonus reward window");
  r.Field("Waves", &LevelData::Waves).Doc("the recipe of an ordinary level, one entry per wave");
  r.Field("PlaneGroup", &LevelData::PlaneGroup).Doc("the enemy pool of the recipe");
  r.Field("BonusLevelWaveData", &LevelData::BonusLevelWaveData).Doc("the wave of a bonus level");
  r.Field("maxEnemiesPerTime", &LevelData::maxEnemiesPerTime).Range(1, 64).Doc("enemies on the route at once, at most");
  r.Field("currentWorld", &LevelData::currentWorld).Required().Doc("the world this level plays in");
  r.Field("fixedRoadsPositions2", &LevelData::fixedRoadsPositions2).Doc("one entry per road");
  r.Field("newPlaneProgress", &LevelData::newPlaneProgress).Range(0, 100).Doc("mystery-box progress on a win, percent");
  r.Field("moneyGiven", &LevelData::moneyGiven).Range(0, 1e9).Doc("money granted on a win");
}

const std::vector<WaveData*>& LevelData::WavesOnLevel() {
  if (IsBonusLevel) {
    _wavesOnLevel.assign(1, BonusLevelWaveData.Get());
    if (!BonusLevelWaveData) {
      Log::Errorf("bonus level '{}' has no BonusLevelWaveData; name the wave it plays", Name());
      _wavesOnLevel.clear();
    }
    return _wavesOnLevel;
  }
  if (!_wavesOnLevel.empty()) return _wavesOnLevel;
  _builtWaves.clear();
  for (size_t i = 0; i < Waves.size(); ++i) {
    const Wave& recipe = Waves[i];
    auto wave = std::make_unique<WaveData>();
    wave->SetName(Name() + "#" + std::to_string(i));
    auto& list = wave->enemiesOnWave;
    Draw(list, PlaneGroup.HeavyPlaneData, recipe.HeavyPlaneCount, *this, PlaneWeight::Heavy);
    if (list.empty()) {
      Draw(list, PlaneGroup.MiddlePlaneData, recipe.MiddlePlaneCount, *this, PlaneWeight::Middle);
      Draw(list, PlaneGroup.LightPlaneData, recipe.LightPlaneCount, *this, PlaneWeight::Light);
    }
    CollectionExtension::Shuffle(list);
    _wavesOnLevel.push_back(wave.get());
    _builtWaves.push_back(std::move(wave));
  }
  return _wavesOnLevel;
}

}  // namespace cg
