#pragma once
// Base of scene-wide components that publish one instance: `class DataManager : public
// SingletonMono<DataManager> { public: using SingletonMono::SingletonMono; ... }`. When two
// instances meet, DestroyAllNew() decides which survives.
//
// The registration runs in Awake, i.e. when the component first sits on a node that is active in
// the hierarchy (a component added to an inactive node registers when the node is activated).
// A derived class with creation code of its own overrides Awake and calls SingletonMono<T>::Awake()
// first; its code then runs for every instance, also for a duplicate that is about to go away
// (I() != this tells it so). A derived OnDestroy calls SingletonMono<T>::OnDestroy() too.
//
// Who survives, when a registered instance is still alive:
//   DestroyAllNew() true  (default): the new component's node is destroyed at the end of the
//                                    frame; I() keeps answering the old instance.
//   DestroyAllNew() false:           the old instance's node is destroyed at the end of the frame,
//                                    like any scene teardown, and the new component registers at
//                                    once. Until the frame ends both exist; only the new one is I().
// Destroying a node also destroys what lies below it. When the survivor sits on the node that
// would be destroyed, or below it, only the losing component is destroyed (with a warning), so
// the survivor is never taken down with the duplicate.
//
// A destroyed instance counts as absent: the registration is a Handle, which answers null once
// its object is gone, and OnDestroy clears it; so does one whose tree is being destroyed right now.
// One merely queued by Runtime::Destroy is alive until the frame ends. After a single scene load
// the first new component registers itself. I() resolves in Runtime::Current(), and a handle never
// resolves in another runtime, so tests may build and tear down many runtimes in one process.
#include "platform/core/Log.h"
#include "platform/scene/Component.h"
#include "platform/scene/Node.h"
#include "platform/scene/Object.h"
#include "platform/scene/Runtime.h"

namespace cg {

template <class T>
class SingletonMono : public Component {
 public:
  using Component::Component;

  // The registered instance; null when none is registered or it has been destroyed. The pointer
  // is valid for the current call only; keep a Handle<T> across frames.
  static T* I() { return _i.Get(); }
  // Registers instance as I() without any of the survival rules; null clears the registration.
  static void SetI(T* instance) { _i = Handle<T>(instance); }

  // When true, the registered instance's node (its whole tree, from the root) survives scene loads.
  virtual bool IsDontDestroyOnLoad() const { return false; }
  // Which instance survives when a second one is created: true keeps the first, false the new one.
  virtual bool DestroyAllNew() const { return true; }

  // The creation hook. Derived classes that override Awake call this first.
  void Awake() override {
    T* self = static_cast<T*>(this);
    T* old = I();
    // One being torn down right now (a scene unload in progress) is as good as gone.
    if (old && (old->IsDestroying() || old->GetNode().IsDestroying())) old = nullptr;
    Runtime& runtime = GetRuntime();
    if (old && old != self) {
      Node& oldNode = old->GetNode();
      Node& newNode = GetNode();
      if (DestroyAllNew()) {
        if (oldNode.IsChildOf(&newNode)) {
          Log::Warning("the duplicate singleton on node '" + newNode.Path() + "' holds the kept one ('" +
                       oldNode.Path() + "') in its tree; only the duplicate component is destroyed. Put each "
                       "singleton on a node of its own.");
          runtime.Destroy(this);
        } else {
          runtime.Destroy(&newNode);
        }
        return;
      }
      if (newNode.IsChildOf(&oldNode)) {
        Log::Warning("the replaced singleton on node '" + oldNode.Path() + "' holds the new one ('" +
                     newNode.Path() + "') in its tree; only the replaced component is destroyed. Put each "
                     "singleton on a node of its own.");
        runtime.Destroy(old);
      } else {
        runtime.Destroy(&oldNode);
      }
    }
    _i = Handle<T>(self);
    if (IsDontDestroyOnLoad()) runtime.DontDestroyOnLoad(&GetNode());
  }

  void OnDestroy() override {
    if (_i.Get() == static_cast<T*>(this)) _i.Reset();
  }

 private:
  inline static Handle<T> _i;
};

}  // namespace cg
