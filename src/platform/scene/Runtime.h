#pragma once
// One Runtime owns a run of the game: clocks, scenes, the frame loop, routines, the tween engine,
// the object pool and the systems the back ends plug in (physics, input, audio, rendering).
// Tests make and destroy their own runtimes; the newest live one is Runtime::Current(), which is
// how handles and components find their owner.
//
// The order of one frame (Frame):
//   1. clocks advance (the frame's delta is capped at maximumDeltaTime, then scaled)
//   2. systems: input
//   3. fixed steps, as many as the accumulated game time holds; each step runs
//        pending Start calls, FixedUpdate, routines waiting for the step,
//        systems: physics simulation, then systems: after-step notifications (triggers)
//   4. pending Start calls, then Update
//   5. routines waiting for seconds, real seconds, the next frame or a condition
//   6. tweens and delayed calls
//   7. LateUpdate
//   8. systems: render, then OnAfterRender hooks
//   9. routines waiting for the end of the frame
//  10. deferred destroys
//  11. pending scene loads
//  12. systems: end of frame
#include "platform/core/Event.h"
#include "platform/scene/Component.h"
#include "platform/scene/Node.h"
#include "platform/scene/Object.h"
#include "platform/scene/Routine.h"
#include "platform/scene/Scene.h"
#include "platform/scene/Time.h"

#include <array>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace cg {

class TweenEngine;
class ObjectPool;
class ContentLibrary;
class TypeRegistry;
struct DeviceServices;
class KeyValueStore;
class Runtime;

// A back end's part of the frame. All hooks are optional.
class RuntimeSystem {
 public:
  virtual ~RuntimeSystem() = default;
  virtual void OnInput(Runtime&) {}
  virtual void OnPhysicsStep(Runtime&, float /*dt*/) {}
  virtual void OnAfterPhysicsStep(Runtime&) {}
  virtual void OnRender(Runtime&) {}
  virtual void OnFrameEnd(Runtime&) {}
};

struct RuntimeSettings {
  TimeSettings time;
  int maxFixedStepsPerFrame = 10;
};

enum class LoadMode { Single, Additive };

// Named layers 0..31. "Default" is 0 and "UI" is 5; content defines the others by name.
class LayerTable {
 public:
  LayerTable();
  int NameToLayer(std::string_view name) const;  // -1 when unknown
  const std::string& LayerToName(int layer) const;
  // The index of the layer, defining it in the first free slot when it is new; -1 when full.
  int Define(std::string_view name);
  // Mask of the named layers; unknown names are ignored.
  uint32_t GetMask(std::initializer_list<std::string_view> names) const;

 private:
  std::array<std::string, 32> _names;
};

class Runtime {
 public:
  explicit Runtime(RuntimeSettings settings = {});
  ~Runtime();
  Runtime(const Runtime&) = delete;
  Runtime& operator=(const Runtime&) = delete;

  static Runtime* Current();

  Time& GetTime() { return _time; }
  const Time& GetTime() const { return _time; }
  LayerTable& Layers() { return _layers; }
  ObjectTable& Objects() { return _objects; }
  TweenEngine& Tweens() { return *_tweens; }
  ObjectPool& Pool() { return *_pool; }
  // The reflected component and asset types this runtime can read from content and clone.
  TypeRegistry& Types() { return *_types; }
  // The content the scenes and templates come from; null until the program sets one.
  ContentLibrary* Content() const { return _content; }
  // Advertisements, analytics, social SDK, haptics and sign-in. Local providers (ads that fill,
  // analytics kept in memory) until the program installs its own with SetServices.
  DeviceServices& Services();
  // The key-value store of the run. An in-memory store until the program installs the SQLite
  // one with SetStore (tests keep the in-memory one or hand in their own).
  KeyValueStore& Store();
  void SetStore(std::unique_ptr<KeyValueStore> store);
  void SetServices(std::unique_ptr<DeviceServices> services);
  void SetContent(ContentLibrary* content) { _content = content; }

  // ---- the frame loop -------------------------------------------------------------------------
  // Runs one frame that took realDeltaSeconds of real time. Nothing sleeps: a headless run
  // advances time as fast as it can.
  void Frame(double realDeltaSeconds);
  void RunFrames(int count, double realDeltaSeconds = 1.0 / 30.0);
  // Asks the program to end after the current frame (the program's frame loop reads it).
  void RequestQuit() { _quitRequested = true; }
  bool QuitRequested() const { return _quitRequested; }
  // Systems run in the order they were added; the runtime owns them.
  RuntimeSystem* AddSystem(std::unique_ptr<RuntimeSystem> system);
  // The first system that is a T; null when there is none. Asked many times per frame (every
  // `Of`), so each answer is kept until the next system is added.
  template <class T>
  T* FindSystem() const {
    const void* key = &SystemKey<T>::tag;
    for (const SystemLookup& l : _systemLookups)
      if (l.key == key) return static_cast<T*>(l.found);
    T* found = nullptr;
    for (auto& s : _systems) {
      if ((found = dynamic_cast<T*>(s.get()))) break;
    }
    _systemLookups.push_back({key, found});
    return found;
  }

  // ---- scenes ---------------------------------------------------------------------------------
  using SceneBuilder = std::function<void(Scene&)>;
  void RegisterSceneBuilder(const std::string& name, SceneBuilder builder);
  // Fills a scene from a content document; false when there is no such document or it is bad
  // (the source logs why). Builders registered by name take precedence.
  using SceneSourceFn = std::function<bool(const std::string&, Scene&)>;
  void SetSceneSource(SceneSourceFn source);
  // Queues a load that completes at the end of this frame. Single unloads every other scene except
  // the persistent one and makes the new scene active.
  void LoadScene(const std::string& name, LoadMode mode);
  // Loads at once (start-up, tests). Null, with an error in the log, when there is no such scene
  // or its document is bad.
  Scene* LoadSceneNow(const std::string& name, LoadMode mode);
  // An empty scene, loaded additively.
  Scene* CreateScene(const std::string& name);
  void UnloadScene(Scene* scene);
  bool IsSceneLoadedOrLoading(std::string_view name) const;
  Scene* FindScene(std::string_view name) const;
  Scene* ActiveScene() const { return _activeScene; }
  void SetActiveScene(Scene* scene);
  size_t SceneCount() const { return _scenes.size(); }
  Scene* SceneAt(size_t i) const { return i < _scenes.size() ? _scenes[i].get() : nullptr; }
  // Moves the root of node's tree to the persistent scene, so that it survives single loads.
  void DontDestroyOnLoad(Node* node);
  // Makes a root node (or a detached tree) a root of `scene`; its components wake up or go to
  // sleep with the scene's activity. A node that has a parent is refused (logged).
  void MoveRootToScene(Node* root, Scene* scene);
  Scene& PersistentScene();
  // (previous active, new active), after a change of the active scene.
  Event<Scene*, Scene*> activeSceneChanged;
  Event<Scene*> sceneLoaded;

  // ---- nodes and components -------------------------------------------------------------------
  // A node under parent, or a root of the active scene when parent is null.
  Node* CreateNode(std::string name, Node* parent = nullptr);
  // A node outside every scene: never active, owned by the caller until it is attached
  // (Scene::AddRoot, Node::SetParent) or destroyed.
  Node* CreateDetachedNode(std::string name);
  // Destroys at the end of the frame (after end-of-frame routines). Repeated calls are harmless.
  void Destroy(Object* object);
  // Destroys now: OnDisable, then OnDestroy for the node's tree, then the objects are freed.
  void DestroyImmediate(Object* object);
  // Active nodes of every scene, in scene and depth-first order.
  Node* FindNode(std::string_view name) const;
  Node* FindWithTag(std::string_view tag) const;
  void FindAllWithTag(std::string_view tag, std::vector<Node*>& out) const;

  // ---- routines -------------------------------------------------------------------------------
  RoutineHandle StartRoutine(Component& owner, Routine routine);
  void StopRoutine(RoutineHandle handle);
  void StopAllRoutines(Component& owner);
  size_t RunningRoutineCount() const;

  // Number of components visited per frame by each hook (diagnostics, benchmarks).
  size_t UpdateListSize() const { return _update.LiveCount(); }

 private:
  friend class Node;
  friend class Component;
  friend class Scene;
  friend struct RoutineState;
  friend void detail::SuspendOn(RoutineState*, std::coroutine_handle<>, WaitKind, double);

  // Components sorted by creation serial. Removal marks the entry; insertion while the list is
  // being walked waits until the walk ends. Compaction happens when no walk is running.
  class HookList {
   public:
    void Insert(Component* c);
    void Remove(Component* c);
    template <class F>
    void Walk(F&& f) {
      ++_walking;
      for (size_t i = 0; i < _entries.size(); ++i) {
        if (Component* c = _entries[i].c) f(c);
      }
      --_walking;
      Settle();
    }
    size_t LiveCount() const { return _entries.size() - _holes; }

   private:
    struct Entry {
      uint64_t serial;
      Component* c;
    };
    void Settle();
    std::vector<Entry> _entries;
    std::vector<Entry> _pending;
    size_t _holes = 0;
    int _walking = 0;
  };

  void RegisterComponent(Component* c, uint8_t hooks);
  void SyncComponent(Component* c);
  void PropagateActive(Node* root);
  void DestroyNodeNow(Node* node);
  void DestroyComponentNow(Component* c);
  void DeleteNodeTree(Node* node);
  void RunPendingStarts();
  template <class F>
  void ForEachSystem(F&& f);
  void FixedStep();
  void ResumeRoutines(WaitKind phase);
  void SweepRoutines();
  void DetachRoutine(RoutineState* s);
  void FlushDestroyQueue();
  void FlushSceneLoads();
  Scene* BuildScene(const std::string& name, LoadMode mode);
  std::vector<ObjectId>& Scratch();
  void ReleaseScratch();
  static void CollectIds(Node* root, std::vector<ObjectId>& out);

  RuntimeSettings _settings;
  Time _time;
  LayerTable _layers;
  ObjectTable _objects;
  Runtime* _previousCurrent = nullptr;

  std::vector<std::unique_ptr<Scene>> _scenes;
  Scene* _activeScene = nullptr;
  Scene* _persistentScene = nullptr;
  std::unique_ptr<Scene> _limbo;
  std::unordered_map<std::string, SceneBuilder> _builders;
  SceneSourceFn _sceneSource;
  struct PendingLoad {
    std::string name;
    LoadMode mode;
  };
  std::vector<PendingLoad> _pendingLoads;

  uint64_t _nextSerial = 0;
  HookList _fixed, _update, _late, _afterRender;
  std::vector<ObjectId> _pendingStarts;  // ids: a component destroyed before its Start drops out
  std::vector<Handle<Object>> _destroyQueue;

  std::vector<RoutineState*> _routines;
  std::vector<RoutineState*> _freeRoutineStates;
  std::vector<RoutineState*> _deadRoutines;
  uint64_t _nextRoutineId = 0;
  bool _routinesDirty = false;

  std::deque<std::vector<ObjectId>> _scratch;  // deque: nested users keep their references
  size_t _scratchDepth = 0;

  std::vector<std::unique_ptr<RuntimeSystem>> _systems;
  // One tag per class of system asked for, whose address names the class.
  template <class T>
  struct SystemKey {
    static inline const char tag = 0;
  };
  struct SystemLookup {
    const void* key;
    void* found;  // a T*, or null
  };
  mutable std::vector<SystemLookup> _systemLookups;
  std::unique_ptr<TweenEngine> _tweens;
  std::unique_ptr<ObjectPool> _pool;
  std::unique_ptr<TypeRegistry> _types;
  std::unique_ptr<DeviceServices> _services;
  std::unique_ptr<KeyValueStore> _store;
  ContentLibrary* _content = nullptr;
  bool _tearingDown = false;
  bool _quitRequested = false;
};

}  // namespace cg
