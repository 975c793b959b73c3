/*
 * Scrolls a node by a step computed once in Start and subtracted from its world position at each
 * physics step. MoverDelta does the computing and is shared with the smooth mover.
 */
#include "level/ZMovementPusher.h"

#include "level/LevelData.h"
#include "level/LevelHost.h"
#include "platform/core/Log.h"
#include "platform/scene/Node.h"
#include "platform/scene/Time.h"

namespace cg {

glm::vec3 MoverDelta(const Component& mover, float multiplier) {
  const LevelHost* host = LevelHost::Current();
  const LevelData* level = host ? host->CurrentLevel() : nullptr;
  if (!level || !level->currentWorld)
    Log::Warningf("mover on '{}' started before a level was chosen; it stays still (start it after the game "
                  "controller has picked the current level)",
                  mover.GetNode().Path());
  // With multiplier 1, speed 5 and a step of 0.02 s this is 0.1, which callers subtract to move
  // towards -x. Without a level the speed is 0, and so is the result.
  return {multiplier * LevelHost::WorldSpeed() * mover.GetTime().FixedDeltaTime(), 0.f, 0.f};
}

void ZMovementPusher::Start() { _deltaMovement = MoverDelta(*this, Multiplier); }

void ZMovementPusher::FixedUpdate() {
  Node& n = GetNode();
  n.SetPosition(n.Position() - _deltaMovement);
}

void ZMovementPusher::Reflect(Reflector<ZMovementPusher>& r) {
  r.Field("Multiplier", &ZMovementPusher::Multiplier).Doc("scale of the world speed; negative moves towards +x");
}

}  // namespace cg
