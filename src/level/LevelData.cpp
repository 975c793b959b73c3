/*
 * Checks a level when its asset loads and later turns its recipe into concrete waves of enemy
 * types. OnLoaded reports faults such as missing roads, empty waves, empty pools and templates
 * that cannot be spawned. WavesOnLevel draws at random from the PlaneGroup pools and keeps an
 * ordinary level's result: _builtWaves owns the waves and _wavesOnLevel points at them. Check and
 * draw share one rule, that heavy planes shut out the middle and light ones of their wave, so a
 * change to it belongs in both.
 */
#include "level/LevelData.h"

#include "common/CollectionExtension.h"
#include "level/PlaneStartPositioner.h"
#include "platform/anim/AnimationController.h"
#include "platform/core/Log.h"
#include "platform/scene/Node.h"

#include <algorithm>
#include <cctype>
#include <string>

namespace cg {

namespace {

// Appends `count` entries drawn uniformly, with repetition, from the pool.
void Draw(std::vector<AssetRef<EnemyData>>& out, const AssetList<EnemyData>& pool, int count,
          const LevelData& level, PlaneWeight weight) {
  if (count <= 0) return;
  // An empty pool is logged and adds nothing, so the wave comes out shorter instead of Random
  // being asked to pick from no entries.
  if (pool.empty()) {
    Log::Errorf("level '{}': a wave asks for {} {} planes but PlaneGroup has none of that weight; add types to "
                "PlaneGroup.{}PlaneData",
                level.Name(), count, EnumNames<PlaneWeight>::entries[static_cast<int>(weight)].name,
                EnumNames<PlaneWeight>::entries[static_cast<int>(weight)].name);
    return;
  }
  for (int i = 0; i < count; ++i) out.push_back(CollectionExtension::Random(pool));
}

// The wave director places a unit with its PlaneStartPositioner and starts its arrival on its
// AnimationController, both on the root of the type's template.
void CheckSpawnable(const EnemyData* type, const std::string& pointer, AssetLoadContext& ctx) {
  const Node* root = type ? type->enemyPrefab.Get() : nullptr;
  if (!root) return;  // the enemy type has reported its own fault
  // A template reference without a name falls back to the root node's name, so that the message
  // still says which template is meant.
  const std::string name = type->enemyPrefab.Name().empty() ? root->Name() : type->enemyPrefab.Name();
  if (!root->GetComponent<PlaneStartPositioner>())
    ctx.Fail(pointer, "enemy type '" + type->Name() + "': template '" + name +
                          "' has no PlaneStartPositioner on its root node, so it cannot be placed on a road");
  if (!root->GetComponent<AnimationController>())
    ctx.Fail(pointer, "enemy type '" + type->Name() + "': template '" + name +
                          "' has no AnimationController on its root node, so it cannot play the arrival whose "
                          "\"SpawnDone\" event lets it fire");
}

}  // namespace

bool IsHeavyPlaneName(std::string_view assetName) {
  constexpr std::string_view kHeavy = "heavy";
  // The sum on the left lets a name shorter than the word skip the loop; subtracting the sizes
  // instead would wrap around, as they are unsigned. In "BigHeavy" (8 letters) i runs up to 3,
  // where the match is found.
  for (size_t i = 0; i + kHeavy.size() <= assetName.size(); ++i) {
    size_t k = 0;
    while (k < kHeavy.size() && std::tolower(static_cast<unsigned char>(assetName[i + k])) == kHeavy[k]) ++k;
    if (k == kHeavy.size()) return true;
  }
  return false;
}

const AssetList<EnemyData>& PlaneGroup::Of(PlaneWeight weight) const {
  switch (weight) {
    case PlaneWeight::Light: return LightPlaneData;
    case PlaneWeight::Middle: return MiddlePlaneData;
    // Heavy leaves the switch for the return below, which also gives the function an answer for a
    // value outside the enum.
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

void LevelData::OnLoaded(AssetLoadContext& ctx) {
  if (fixedRoadsPositions2.empty())
    ctx.Fail("/fixedRoadsPositions2", "a level needs at least one road (one entry per road)");
  if (IsBonusLevel) {
    if (!BonusLevelWaveData) {
      ctx.Fail("/BonusLevelWaveData", "a bonus level plays its BonusLevelWaveData; name a WaveData asset");
    } else if (BonusLevelWaveData->enemiesOnWave.empty()) {
      ctx.Fail("/BonusLevelWaveData",
               "bonus wave '" + BonusLevelWaveData->Name() + "' has no enemies; fill its enemiesOnWave");
    } else {
      const auto& list = BonusLevelWaveData->enemiesOnWave;
      for (size_t i = 0; i < list.size(); ++i) {
        // Looks for the same type among the entries before i, so a type listed three times is
        // checked once. At i = 0 that range is empty and nothing counts as seen.
        const bool seen = std::any_of(list.begin(), list.begin() + static_cast<std::ptrdiff_t>(i),
                                      [&](const AssetRef<EnemyData>& e) { return e == list[i]; });
        if (!seen) CheckSpawnable(list[i].Get(), "/BonusLevelWaveData", ctx);
      }
    }
    // A bonus level draws nothing from Waves or PlaneGroup, so the checks of both are skipped.
    return;
  }
  if (Waves.empty()) ctx.Fail("/Waves", "an ordinary level needs at least one wave");
  for (size_t i = 0; i < Waves.size(); ++i) {
    const Wave& w = Waves[i];
    const std::string at = "/Waves/" + std::to_string(i);
    // With no count below 0, the sum is 0 only when all three are. Such a wave has no pool to
    // check, hence the continue.
    if (w.HeavyPlaneCount + w.MiddlePlaneCount + w.LightPlaneCount == 0) {
      ctx.Fail(at, "the wave has no planes; give one of its counts a value above 0");
      continue;
    }
    // Reports a count above 0 whose pool is empty, under the path of that count, such as
    // /Waves/2/HeavyPlaneCount for the third wave.
    auto needs = [&](int count, PlaneWeight weight, const char* countKey) {
      const std::string_view list = EnumNames<PlaneWeight>::entries[static_cast<int>(weight)].name;
      if (count > 0 && PlaneGroup.Of(weight).empty())
        ctx.Fail(at + "/" + countKey, "the wave asks for " + std::to_string(count) + " planes of PlaneGroup." +
                                          std::string(list) + "PlaneData, which is empty; add enemy types to it");
    };
    needs(w.HeavyPlaneCount, PlaneWeight::Heavy, "HeavyPlaneCount");
    // Middle and light counts matter only without heavy planes. A wave of 2 heavy and 3 middle
    // planes therefore passes with an empty MiddlePlaneData.
    if (w.HeavyPlaneCount == 0) {
      needs(w.MiddlePlaneCount, PlaneWeight::Middle, "MiddlePlaneCount");
      needs(w.LightPlaneCount, PlaneWeight::Light, "LightPlaneCount");
    }
  }
  // The pools are checked whole, including weights that no wave asks for. The enum value indexes
  // the name table, so the table must keep the enum's order.
  for (PlaneWeight weight : {PlaneWeight::Light, PlaneWeight::Middle, PlaneWeight::Heavy}) {
    const auto& pool = PlaneGroup.Of(weight);
    const std::string list =
        "/PlaneGroup/" + std::string(EnumNames<PlaneWeight>::entries[static_cast<int>(weight)].name) + "PlaneData/";
    for (size_t i = 0; i < pool.size(); ++i) {
      const EnemyData* type = pool[i].Get();
      CheckSpawnable(type, list + std::to_string(i), ctx);
      // The wave director knows heavy planes by their names (a heavy one drops the entries before
      // it), so the pools and the names must agree.
      if (type && IsHeavyPlaneName(type->Name()) != (weight == PlaneWeight::Heavy))
        ctx.Fail(list + std::to_string(i),
                 weight == PlaneWeight::Heavy
                     ? "enemy type '" + type->Name() + "' is in HeavyPlaneData, but its name does not contain "
                                                       "\"heavy\"; the wave director knows heavy planes by name"
                     : "enemy type '" + type->Name() + "' has \"heavy\" in its name, so the wave director treats "
                                                       "it as a heavy plane; move it to HeavyPlaneData or rename it");
    }
  }
}

const std::vector<WaveData*>& LevelData::WavesOnLevel() {
  // The bonus list is rebuilt at each call and points at the authored asset, which this level does
  // not copy; without that asset the list stays empty.
  if (IsBonusLevel) {
    _wavesOnLevel.clear();
    if (WaveData* wave = BonusLevelWaveData.Get()) _wavesOnLevel.push_back(wave);
    else Log::Errorf("bonus level '{}' has no BonusLevelWaveData; name the wave it plays", Name());
    return _wavesOnLevel;
  }
  // The random draw happens once: later calls return the same waves, so pointers handed out
  // earlier stay valid.
  if (!_wavesOnLevel.empty()) return _wavesOnLevel;
  _builtWaves.clear();
  for (size_t i = 0; i < Waves.size(); ++i) {
    const Wave& recipe = Waves[i];
    auto wave = std::make_unique<WaveData>();
    wave->SetName(Name() + "#" + std::to_string(i));
    auto& list = wave->enemiesOnWave;
    Draw(list, PlaneGroup.HeavyPlaneData, recipe.HeavyPlaneCount, *this, PlaneWeight::Heavy);
    // Asks what was drawn, not what was counted: if heavy planes were wanted but their pool is
    // empty, middle and light ones still fill the wave. Counts of 0 heavy, 3 middle and 4 light
    // give 7 entries.
    if (list.empty()) {
      Draw(list, PlaneGroup.MiddlePlaneData, recipe.MiddlePlaneCount, *this, PlaneWeight::Middle);
      Draw(list, PlaneGroup.LightPlaneData, recipe.LightPlaneCount, *this, PlaneWeight::Light);
    }
    // Until here all middle planes stand before the light ones; shuffling mixes the two weights.
    CollectionExtension::Shuffle(list);
    // The raw pointer must be taken before the move below empties `wave`. It stays good when
    // _builtWaves grows, because only the owning pointers move, not the WaveData.
    _wavesOnLevel.push_back(wave.get());
    _builtWaves.push_back(std::move(wave));
  }
  return _wavesOnLevel;
}

}  // namespace cg
