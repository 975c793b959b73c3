#include "presentation/MemoryKeeper.h"

#include "flow/GameController.h"
#include "platform/core/Memory.h"

namespace cg {

void MemoryKeeper::Start() { StartRoutine(SubscribeWhenControllerExists()); }

Routine MemoryKeeper::SubscribeWhenControllerExists() {
  while (!GameController::instance) co_await NextFrame();
  Handle<MemoryKeeper> self(this);
  _statusSubscription = GameController::instance->GameStatusChanged.Subscribe([self](bool inGame, bool revival) {
    if (MemoryKeeper* k = self.Get()) k->OnGameStatusChanged(inGame, revival);
  });
  _subscribed = true;
}

void MemoryKeeper::OnDestroy() {
  if (!_subscribed) return;
  if (GameController* gc = GameController::instance.Get()) gc->GameStatusChanged.Unsubscribe(_statusSubscription);
  _subscribed = false;
}

void MemoryKeeper::OnGameStatusChanged(bool inGame, bool isRevival) {
  // A revival continues the same level: nothing of it has been freed.
  if (inGame && !isRevival) Release();
}

bool MemoryKeeper::Release() {
  const HeapUsage heap = ReadHeapUsage();
  const double freeMegabytes = static_cast<double>(heap.FreeBytes()) / (1024.0 * 1024.0);
  if (heap.known && freeMegabytes < static_cast<double>(releaseAboveMegabytes)) return false;
  lastReleasedBytes = ReleaseFreeHeap();
  ++releases;
  return true;
}

void MemoryKeeper::Reflect(Reflector<MemoryKeeper>& r) {
  r.Field("releaseAboveMegabytes", &MemoryKeeper::releaseAboveMegabytes)
      .Required()
      .Range(0.0, 4096.0)
      .Doc("free heap in MB below which a level start hands nothing back (0: always)");
}

}  // namespace cg
