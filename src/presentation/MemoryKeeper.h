#pragma once
// Keeps a long session's resident size flat: when a level starts, the previous level's units,
// effects and screens are gone and the new level's units are made, so the pages that the heap
// freed since then and that no block uses any more are handed back to the system. The heap
// would otherwise keep them resident, and each level that needed more than the ones before
// would raise the resident size for good.
#include "platform/content/Reflect.h"
#include "platform/core/Event.h"
#include "platform/scene/Component.h"
#include "platform/scene/Routine.h"

#include <cstddef>

namespace cg {

class MemoryKeeper final : public Component {
 public:
  using Component::Component;

  // Scene setting: the free part of the heap, in megabytes, below which a level start releases
  // nothing (the release walks the free blocks; a heap with little free costs the walk for
  // nothing). 0 releases at every level start.
  float releaseAboveMegabytes = 1.f;

  // What the keeper has done so far, for the developer tools and tests.
  int releases = 0;                 // level starts at which the free pages were handed back
  size_t lastReleasedBytes = 0;     // the drop of the resident size at the latest release

  // Subscribed to the game controller's status: a level start (not a revival) releases.
  void OnGameStatusChanged(bool inGame, bool isRevival);
  // Hands the free pages back now when the heap's free part passes the setting (or when the C
  // library does not report its heap). Returns whether it released.
  bool Release();

  void Start() override;
  void OnDestroy() override;

  static void Reflect(Reflector<MemoryKeeper>& r);

 private:
  Routine SubscribeWhenControllerExists();

  SubscriptionId _statusSubscription = 0;
  bool _subscribed = false;
};

}  // namespace cg
