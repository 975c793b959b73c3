/*
 * Counts the remaining game time down on each update and despawns the node once none is left, at
 * the first update when seconds is zero.
 */
#include "combat/ReturnToPoolAfter.h"

#include "platform/pool/ObjectPool.h"
#include "platform/scene/Runtime.h"

namespace cg {

void ReturnToPoolAfter::Reflect(Reflector<ReturnToPoolAfter>& r) {
  r.Field("seconds", &ReturnToPoolAfter::seconds).Range(0, 1e5).Doc("game seconds after each spawn");
}

void ReturnToPoolAfter::Update() {
  _left -= GetTime().DeltaTime();
  if (_left <= 0.f) GetRuntime().Pool().Despawn(&GetNode());
}

}  // namespace cg
