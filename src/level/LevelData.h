#pragma once
// One level (content/assets/levels/<Name>.json): which enemies come in which waves, how many may
// be on the route at once, the world it plays in, its roads and what a win pays. The only logic
// of the record is WavesOnLevel, which turns the wave recipe into concrete enemy lists once per
// loaded asset.
#include "enemies/EnemyData.h"
#include "level/WaveData.h"
#include "level/WorldInfo.h"
#include "platform/content/Asset.h"
#include "platform/content/Reflect.h"
#include "progression/CheckedAssetList.h"

#include <glm/glm.hpp>

#include <memory>
#include <string_view>
#include <vector>

namespace cg {

// The weight classes of the enemy pool.
enum class PlaneWeight { Light = 0, Middle = 1, Heavy = 2 };

// True for the asset name of a heavy plane: it contains "heavy" in any case. The wave director
// reduces a wave by these names.
bool IsHeavyPlaneName(std::string_view assetName);

// The enemy pool a level's recipe draws from, one list per weight class.
struct PlaneGroup {
  AssetList<EnemyData> LightPlaneData;
  AssetList<EnemyData> MiddlePlaneData;
  AssetList<EnemyData> HeavyPlaneData;

  const AssetList<EnemyData>& Of(PlaneWeight weight) const;
  static void Reflect(Reflector<PlaneGroup>& r);
};

class LevelData final : public Asset {
 public:
  // One wave of the recipe.
  struct Wave {
    int LightPlaneCount = 0;
    int MiddlePlaneCount = 0;
    int HeavyPlaneCount = 0;

    static void Reflect(Reflector<Wave>& r);
  };
  // A road of the level. Only the number of roads matters: an enemy's place on a road comes from
  // its own PlaneStartPositioner.
  struct RoadPositions {
    glm::vec3 position{0.f};
    glm::vec3 rotation{0.f};

    static void Reflect(Reflector<RoadPositions>& r);
  };

  LevelData() : fixedRoadsPositions2(2) {}

  bool IsBonusLevel = false;          // one fixed wave and the bonus reward window
  std::vector<Wave> Waves;            // the recipe of an ordinary level, in order
  cg::PlaneGroup PlaneGroup;          // what the recipe draws from
  AssetRef<WaveData> BonusLevelWaveData;  // the one wave of a bonus level
  int maxEnemiesPerTime = 2;          // size of the wave director's table of enemies on the route
  AssetRef<WorldInfo> currentWorld;   // scenery and motion of this level's world
  std::vector<RoadPositions> fixedRoadsPositions2;  // one entry per road (spawn place)
  float newPlaneProgress = 11.f;      // percent added to the mystery-box progress on a win
  int moneyGiven = 20;                // money granted on a win

  // The concrete waves. A bonus level answers its one authored wave every time. An ordinary
  // level builds its waves from the recipe the first time it is asked (heavy planes first; middle
  // and light ones only in a wave without heavy planes; each wave shuffled) and answers the same
  // waves for as long as the asset stays loaded. The pointers are owned by this level or by the
  // content library; the list is valid until the next call.
  const std::vector<WaveData*>& WavesOnLevel();
  int RoadsCount() const { return static_cast<int>(fixedRoadsPositions2.size()); }

  // The level can be played to its end: it has roads; an ordinary level has waves, none of them
  // empty, each drawing only from weights its PlaneGroup has; a bonus level has a wave with
  // enemies; and every enemy type's unit can be brought in (a PlaneStartPositioner places it, an
  // AnimationController plays its arrival).
  void OnLoaded(AssetLoadContext& ctx) override;

  static void Reflect(Reflector<LevelData>& r);

 private:
  std::vector<WaveData*> _wavesOnLevel;
  std::vector<std::unique_ptr<WaveData>> _builtWaves;  // the ordinary level's cache
};

template <>
struct EnumNames<PlaneWeight> {
  static constexpr EnumEntry<PlaneWeight> entries[] = {
      {PlaneWeight::Light, "Light"}, {PlaneWeight::Middle, "Middle"}, {PlaneWeight::Heavy, "Heavy"}};
};

}  // namespace cg
