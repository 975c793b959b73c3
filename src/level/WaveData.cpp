/*
 * Exposes a wave's ordered list of enemy types to content.
 */
#include "level/WaveData.h"

namespace cg {

void WaveData::Reflect(Reflector<WaveData>& r) {
  r.Field("enemiesOnWave", &WaveData::enemiesOnWave).Doc("enemy types in spawn order");
}

}  // namespace cg
