/*
 * Keeps the published host in one file-local pointer; Withdraw from a host already replaced
 * changes nothing, and WorldSpeed is 0 without a host, level or world.
 */
#include "level/LevelHost.h"

#include "level/LevelData.h"

namespace cg {

namespace {
LevelHost* gHost = nullptr;
}

LevelHost* LevelHost::Current() { return gHost; }

float LevelHost::WorldSpeed() {
  if (!gHost) return 0.f;
  const LevelData* level = gHost->CurrentLevel();
  if (!level || !level->currentWorld) return 0.f;
  return level->currentWorld->speed;
}

void LevelHost::Publish(LevelHost* host) { gHost = host; }

void LevelHost::Withdraw(LevelHost* host) {
  if (gHost == host) gHost = nullptr;
}

}  // namespace cg
