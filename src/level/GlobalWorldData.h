#pragma once
// One world of the game (content/assets/worlds/<Name>.json): its name and its levels in play
// order. The game controller lists the worlds in play order; a player's position is the pair
// (world index, level index) into these lists.
#include "level/LevelData.h"
#include "platform/content/Asset.h"
#include "platform/content/Reflect.h"
#include "progression/CheckedAssetList.h"

#include <string>

namespace cg {

class GlobalWorldData final : public Asset {
 public:
  std::string worldName;  // sent as the level name with the level-start analytics event
  CheckedAssetList<LevelData, NotEmptyEveryEntrySet> levelsInWorld;  // play order, at least one

  static void Reflect(Reflector<GlobalWorldData>& r);
};

}  // namespace cg
