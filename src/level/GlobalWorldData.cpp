/*
 * Binds the world's name and its level list to their content keys, both marked as required.
 */
#include "level/GlobalWorldData.h"

namespace cg {

void GlobalWorldData::Reflect(Reflector<GlobalWorldData>& r) {
  r.Field("worldName", &GlobalWorldData::worldName).Required().Doc("the world's name (analytics level name)");
  r.Field("levelsInWorld", &GlobalWorldData::levelsInWorld).Required().Doc("the levels in play order");
}

}  // namespace cg
