/*
 * Waits for the game controller to exist, subscribes to its status changes and, at each level
 * start that is not a revival, decides from the heap's free part whether to give memory back. The
 * subscription made in the routine is undone in OnDestroy.
 */
#include "presentation/MemoryKeeper.h"

#include "flow/GameController.h"
#include "platform/core/Log.h"
#include "platform/core/Memory.h"

namespace cg {

void MemoryKeeper::Start() { StartRoutine(SubscribeWhenControllerExists()); }

Routine MemoryKeeper::SubscribeWhenControllerExists() {
  while (!GameController::instance) co_await NextFrame();
  // The callback holds a handle instead of a bare pointer, so a status change that arrives after
  // this component has gone finds nothing to call.
  Handle<MemoryKeeper> self(this);
  _statusSubscription = GameController::instance->GameStatusChanged.Subscribe([self](bool inGame, bool revival) {
    if (MemoryKeeper* k = self.Get()) k->OnGameStatusChanged(inGame, revival);
  });
  _subscribed = true;
}

void MemoryKeeper::OnDestroy() {
  // Destroyed while still waiting for the controller, there is nothing to undo.
  if (!_subscribed) return;
  if (GameController* gc = GameController::instance.Get()) gc->GameStatusChanged.Unsubscribe(_statusSubscription);
  _subscribed = false;
}

void MemoryKeeper::OnGameStatusChanged(bool inGame, bool isRevival) {
  // A revival continues the same level: nothing of it has been freed.
  if (inGame && !isRevival) Release();
}

namespace {
double Megabytes(size_t bytes) { return static_cast<double>(bytes) / (1024.0 * 1024.0); }
}  // namespace

bool MemoryKeeper::Release() {
  const HeapUsage heap = ReadHeapUsage();
  // With the default of 1 MB, 0.8 MB free is left alone and 1.0 MB is released; an unknown heap
  // counts as worth releasing.
  const bool release = !heap.known || Megabytes(heap.FreeBytes()) >= static_cast<double>(releaseAboveMegabytes);
  if (release) {
    lastReleasedBytes = ReleaseFreeHeap();
    ++releases;
  }
  // One line per level: what a long session's memory is made of when it grows.
  if (heap.known) {
    Log::Infof("heap at level start: {:.1f} MB in use, {:.1f} MB free; {:.1f} MB handed back", Megabytes(heap.inUse),
               Megabytes(heap.FreeBytes()), release ? Megabytes(lastReleasedBytes) : 0.0);
  }
  return release;
}

void MemoryKeeper::Reflect(Reflector<MemoryKeeper>& r) {
  r.Field("releaseAboveMegabytes", &MemoryKeeper::releaseAboveMegabytes)
      .Required()
      .Range(0.0, 4096.0)
      .Doc("free heap in MB below which a level start hands nothing back (0: always)");
}

}  // namespace cg
