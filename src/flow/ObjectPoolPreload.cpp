/*
 * Waits on a real-time tween timer, then walks the configured list and has the runtime's object
 * pool prepare clones for each template in turn.
 */
#include "flow/ObjectPoolPreload.h"

#include "platform/core/Log.h"
#include "platform/pool/ObjectPool.h"
#include "platform/scene/Runtime.h"
#include "platform/tween/TweenEngine.h"

namespace cg {

void ObjectPoolPreload::Start() {
  Handle<ObjectPoolPreload> self(this);
  GetRuntime().Tweens().DelayedCall(
      kPreloadDelay,
      [self] {
        if (ObjectPoolPreload* p = self.Get()) p->Preload();
      },
      /*realTime=*/true, Handle<Object>(this));
}

void ObjectPoolPreload::Preload() {
  ObjectPool& pool = GetRuntime().Pool();
  for (size_t i = 0; i < Objects.size(); ++i) {
    const Pair& pair = Objects[i];
    Node* root = pair.Template.Get();
    if (!root) {
      Log::Warningf("ObjectPoolPreload on '{}': entry {} names no template ('{}'); set its Template or remove it",
                    GetNode().Path(), i, pair.Template.Name());
      // An entry without a template costs only its own pool; the pairs after it are still filled.
      continue;
    }
    pool.Preload(root, pair.Count);
  }
}

}  // namespace cg
