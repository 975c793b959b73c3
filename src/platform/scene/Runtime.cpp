/*
 * Drives the scene tree frame by frame, from clocks and input through fixed steps, updates,
 * routines, tweens and rendering to deferred destroys and scene loads. SyncComponent turns node
 * activity and the enabled flag into Awake, OnEnable and OnDisable; a new component then waits for
 * RunPendingStarts before it enters the hook lists that Frame and FixedStep walk. Destroy and
 * LoadScene only queue work for the end of the frame. Callbacks may destroy objects, so ids are
 * kept across them and resolved again. Routines share one list: ResumeRoutines continues those
 * that are due, SweepRoutines frees those that ended.
 */
#include "platform/scene/Runtime.h"

#include "platform/core/Log.h"
#include "platform/content/TypeRegistry.h"
#include "platform/pool/ObjectPool.h"
#include "platform/services/DeviceServices.h"
#include "platform/store/KeyValueStore.h"
#include "platform/tween/TweenEngine.h"

#include <algorithm>
#include <cassert>

namespace cg {

namespace {
Runtime* g_current = nullptr;
}

Runtime* Runtime::Current() { return g_current; }

// ---- layers ---------------------------------------------------------------------------------------

LayerTable::LayerTable() {
  _names[0] = "Default";
  _names[5] = "UI";
}

int LayerTable::NameToLayer(std::string_view name) const {
  // Unused layers have empty names, so an empty query would otherwise match the first free one.
  if (name.empty()) return -1;
  for (int i = 0; i < 32; ++i)
    if (_names[i] == name) return i;
  return -1;
}

const std::string& LayerTable::LayerToName(int layer) const {
  static const std::string empty;
  return (layer >= 0 && layer < 32) ? _names[layer] : empty;
}

// A known name gives its existing layer, so repeated definitions agree. New names take the lowest
// free layer from 1 up; on a fresh table the first five get 1, 2, 3, 4 and 6, because 5 is taken.
// Returns -1 for an empty name or a full table.
int LayerTable::Define(std::string_view name) {
  if (int l = NameToLayer(name); l >= 0) return l;
  if (name.empty()) return -1;
  for (int i = 1; i < 32; ++i) {
    if (_names[i].empty()) {
      _names[i] = std::string(name);
      return i;
    }
  }
  return -1;
}

// Unknown names add no bit. On a fresh table, "Default" and "UI" together give 1 | 32 = 33.
uint32_t LayerTable::GetMask(std::initializer_list<std::string_view> names) const {
  uint32_t m = 0;
  for (auto n : names)
    if (int l = NameToLayer(n); l >= 0) m |= 1u << l;
  return m;
}

// ---- hook lists -----------------------------------------------------------------------------------

void Runtime::HookList::Insert(Component* c) {
  // Entries must not shift while _walking is above zero, so the component waits in _pending until
  // Settle.
  if (_walking > 0) {
    _pending.push_back({c->Serial(), c});
    return;
  }
  auto it = std::lower_bound(_entries.begin(), _entries.end(), c->Serial(),
                             [](const Entry& e, uint64_t s) { return e.serial < s; });
  // A component enabled again before its hole was compacted finds its old entry by serial and
  // refills it, which keeps one entry per component.
  if (it != _entries.end() && it->serial == c->Serial()) {
    if (!it->c) --_holes;
    it->c = c;
    return;
  }
  _entries.insert(it, {c->Serial(), c});
}

// Leaves a hole instead of erasing, so positions stay valid during a walk. Pending entries are
// blanked too; otherwise Settle would insert a component that has since been disabled or freed.
void Runtime::HookList::Remove(Component* c) {
  for (auto& p : _pending) {
    if (p.c == c) p.c = nullptr;
  }
  auto it = std::lower_bound(_entries.begin(), _entries.end(), c->Serial(),
                             [](const Entry& e, uint64_t s) { return e.serial < s; });
  if (it != _entries.end() && it->serial == c->Serial() && it->c) {
    it->c = nullptr;
    ++_holes;
  }
  if (_walking == 0) Settle();
}

void Runtime::HookList::Settle() {
  if (_walking > 0) return;
  // Compacts once at least a quarter of the entries are holes: 2 of 8 is enough, 2 of 9 is not.
  // This spreads the cost of erasing over many removals.
  if (_holes > 0 && _holes * 4 >= _entries.size()) {
    std::erase_if(_entries, [](const Entry& e) { return e.c == nullptr; });
    _holes = 0;
  }
  if (!_pending.empty()) {
    // Move out first: Insert may not append to _pending now, but keep the loop simple.
    for (size_t i = 0; i < _pending.size(); ++i) {
      if (Component* c = _pending[i].c) Insert(c);
    }
    _pending.clear();
  }
}

// ---- construction ---------------------------------------------------------------------------------

Runtime::Runtime(RuntimeSettings settings) : _settings(settings) {
  // Remembered so that the destructor can make the earlier runtime current again when runtimes are
  // nested.
  _previousCurrent = g_current;
  g_current = this;
  // A step of zero would never drain the accumulator in Frame, so settings that are not positive
  // fall back to defaults.
  _time._fixedDeltaTime = settings.time.fixedDeltaTime > 0 ? settings.time.fixedDeltaTime : 0.02;
  _time._maximumDeltaTime = settings.time.maximumDeltaTime > 0 ? settings.time.maximumDeltaTime : 1.0 / 3.0;
  _scenes.push_back(std::unique_ptr<Scene>(new Scene(*this, "Untitled", false)));
  _scenes.back()->_loaded = true;
  _activeScene = _scenes.back().get();
  _limbo.reset(new Scene(*this, "(detached)", false, true));
  _types = std::make_unique<TypeRegistry>();
  _tweens = std::make_unique<TweenEngine>(*this);
  _pool = std::make_unique<ObjectPool>(*this);
}

Runtime::~Runtime() {
  Runtime* saved = g_current;
  g_current = this;
  _tearingDown = true;
  // Scenes first, while everything their OnDisable and OnDestroy may call (tweens, pool, systems,
  // services) still exists; then the detached trees; then the owners of delayed work.
  while (!_scenes.empty()) {
    Scene* s = _scenes.back().get();
    while (!s->_roots.empty()) DestroyNodeNow(s->_roots.back());
    _scenes.pop_back();
  }
  _activeScene = nullptr;
  _persistentScene = nullptr;
  while (!_limbo->_roots.empty()) DestroyNodeNow(_limbo->_roots.back());
  // Routines of the destroyed components were only marked as stopped. Their frames are freed here,
  // while the pool and tweens that destructors of their locals may use still exist.
  SweepRoutines();
  _pool.reset();
  _tweens.reset();
  _limbo.reset();
  for (RoutineState* s : _freeRoutineStates) delete s;
  _services.reset();
  _store.reset();
  // In the order they were added, as before; a system torn down is no longer found, by others or
  // by itself.
  for (auto& system : _systems) {
    std::unique_ptr<RuntimeSystem> gone = std::move(system);
    _systemLookups.clear();
    gone.reset();
  }
  _systems.clear();
  _systemLookups.clear();
  g_current = (saved == this) ? _previousCurrent : saved;
}

DeviceServices& Runtime::Services() {
  if (!_services) _services = DeviceServices::CreateLocal(*this, "", LocalAdProvider::Mode::Fill);
  return *_services;
}

KeyValueStore& Runtime::Store() {
  if (!_store) _store = std::make_unique<MemoryStore>();
  return *_store;
}

void Runtime::SetStore(std::unique_ptr<KeyValueStore> store) { _store = std::move(store); }

void Runtime::SetServices(std::unique_ptr<DeviceServices> services) { _services = std::move(services); }

template <class F>
void Runtime::ForEachSystem(F&& f) {
  // By index: a hook may add a system (a component enabled inside a trigger callback can bring in
  // its module's system); the new one joins from the next hook on.
  const size_t n = _systems.size();
  for (size_t i = 0; i < n; ++i) f(*_systems[i]);
}

RuntimeSystem* Runtime::AddSystem(std::unique_ptr<RuntimeSystem> system) {
  // Systems are held by pointer, so growing the vector does not move a system whose hook is
  // running.
  _systems.push_back(std::move(system));
  _systemLookups.clear();  // a lookup that found nothing, or a later system, may find this one
  return _systems.back().get();
}

// ---- the frame --------------------------------------------------------------------------------------

void Runtime::Frame(double realDelta) {
  Runtime* saved = g_current;
  g_current = this;
  if (realDelta < 0) realDelta = 0;

  // 1. clocks
  ++_time._frameCount;
  _time._realDeltaTime = realDelta;
  _time._realTime += realDelta;
  // A real delta of 0.5 s with a cap of 1/3 s and a time scale of 0.5 advances game time by 1/6 s,
  // while real time advances by the full 0.5 s.
  const double capped = std::min(realDelta, _time._maximumDeltaTime);
  _time._deltaTime = capped * _time._timeScale;
  _time._time += _time._deltaTime;

  // 2. input
  ForEachSystem([&](RuntimeSystem& s) { s.OnInput(*this); });

  // 3. fixed steps
  _time._accumulator += _time._deltaTime;
  int steps = 0;
  const double fixedDt = _time._fixedDeltaTime;
  // With a step of 0.02 s, a delta of 0.05 s runs two steps, if the limit allows, and leaves 0.01
  // s for later frames. The small tolerance lets a step run when rounding left the sum just short
  // of it.
  while (_time._accumulator + 1e-9 >= fixedDt && steps < _settings.maxFixedStepsPerFrame) {
    _time._accumulator -= fixedDt;
    ++steps;
    FixedStep();
  }
  if (steps == _settings.maxFixedStepsPerFrame && _time._accumulator >= fixedDt) {
    _time._accumulator = 0;  // we fell behind: drop the backlog rather than spiral
  }

  // 4. frame updates
  RunPendingStarts();
  // The pending starts above fill this list, so a component started now gets its first Update in
  // the same frame.
  _update.Walk([](Component* c) { c->Update(); });

  // 5. routines
  ResumeRoutines(WaitKind::NextFrame);

  // 6. tweens
  _tweens->Update();

  // 7. late updates
  _late.Walk([](Component* c) { c->LateUpdate(); });

  // 8. render
  ForEachSystem([&](RuntimeSystem& s) { s.OnRender(*this); });
  _afterRender.Walk([](Component* c) { c->OnAfterRender(); });

  // 9. end-of-frame routines
  ResumeRoutines(WaitKind::EndOfFrame);

  // 10. deferred destroys, 11. scene loads
  FlushDestroyQueue();
  // Loads follow the destroy flush, so objects that a scene builder or a sceneLoaded handler
  // queues for destruction last until the next frame's flush.
  FlushSceneLoads();
  // Frames are destroyed here rather than in the resume phases, because a routine that is still
  // executing must not have its own frame freed.
  SweepRoutines();

  // 12. end of frame
  ForEachSystem([&](RuntimeSystem& s) { s.OnFrameEnd(*this); });
  g_current = saved ? saved : this;
}

void Runtime::RunFrames(int count, double realDelta) {
  for (int i = 0; i < count; ++i) Frame(realDelta);
}

void Runtime::FixedStep() {
  _time._inFixedStep = true;
  _time._fixedTime += _time._fixedDeltaTime;
  ++_time._fixedStepCount;
  // Needed here as well as in Frame, so that a waiting component gets Start before its first
  // FixedUpdate.
  RunPendingStarts();
  _fixed.Walk([](Component* c) { c->FixedUpdate(); });
  ResumeRoutines(WaitKind::FixedStep);
  const float dt = static_cast<float>(_time._fixedDeltaTime);
  ForEachSystem([&](RuntimeSystem& s) { s.OnPhysicsStep(*this, dt); });
  ForEachSystem([&](RuntimeSystem& s) { s.OnAfterPhysicsStep(*this); });
  _time._inFixedStep = false;
}

void Runtime::RunPendingStarts() {
  // Start may create components that need their own Start in this same pass.
  for (size_t i = 0; i < _pendingStarts.size(); ++i) {
    // The list holds ids because a component can be destroyed while it waits for its Start.
    auto* c = static_cast<Component*>(_objects.Resolve(_pendingStarts[i]));
    if (!c) continue;
    c->_startQueued = false;
    if (!c->_live || c->_started) continue;  // disabled before its Start: queued again when enabled
    // Set before the call, so that a component which disables and enables itself inside Start is
    // not queued for a second one.
    c->_started = true;
    const ObjectId id = c->Id();
    c->Start();
    if (_objects.Resolve(id) != c) continue;
    // Start may have left the component disabled, in which case the next enable inserts its hooks,
    // or may have toggled it, in which case SyncComponent has inserted them already.
    if (c->_live && !c->_hooked) {
      c->_hooked = true;
      if (c->_hooks & Component::kFixedUpdate) _fixed.Insert(c);
      if (c->_hooks & Component::kUpdate) _update.Insert(c);
      if (c->_hooks & Component::kLateUpdate) _late.Insert(c);
      if (c->_hooks & Component::kAfterRender) _afterRender.Insert(c);
    }
  }
  _pendingStarts.clear();
}

// ---- components ---------------------------------------------------------------------------------------

void Runtime::RegisterComponent(Component* c, uint8_t hooks) {
  // Hook lists are sorted by this growing number, so a component that is disabled and enabled
  // again returns to its old place in the order.
  c->_serial = ++_nextSerial;
  c->_hooks = hooks;
  // Requires a fully constructed object: typeid, and the virtual callbacks reached through
  // SyncComponent below, see the most derived class only then.
  c->_classNumber = ComponentClassNumber(typeid(*c));
  Node* n = c->_node;
  n->_components.push_back(c);
  ++n->_componentEdits;
  n->MarkSettleChanged();
  if (hooks & Component::kLayoutPart) {
    n->_mayHoldLayout = true;
    n->PassLayoutUp();
  }
  SyncComponent(c);
}

// Brings one component in line with its node's activity and its own enabled flag; a call with
// nothing changed runs no callback. Awake runs once, when the node is first found active, even if
// the component is disabled. OnEnable and OnDisable alternate through _live. A callback may change
// flags, enter this method again or delete c, so each flag is set before its callback and the id
// is resolved after it.
void Runtime::SyncComponent(Component* c) {
  if (c->_destroying) return;
  Node* n = c->_node;
  const ObjectId id = c->Id();
  const bool active = n->_activeInHierarchy;
  if (active && !c->_awoken) {
    c->_awoken = true;
    c->Awake();
    if (_objects.Resolve(id) != c) return;
  }
  // Read again after Awake, which may have deactivated the node or disabled the component.
  const bool want = n->_activeInHierarchy && c->_enabled && !c->_destroying;
  if (want && !c->_live) {
    c->_live = true;
    c->OnEnable();
    if (_objects.Resolve(id) != c) return;
    if (!c->_live) return;  // disabled itself in OnEnable
    if (!c->_started) {
      // A component disabled and enabled again before its Start is still in the list; the flag
      // prevents a second entry.
      if (!c->_startQueued) {
        c->_startQueued = true;
        _pendingStarts.push_back(c->Id());
      }
    } else if (!c->_hooked) {
      c->_hooked = true;
      if (c->_hooks & Component::kFixedUpdate) _fixed.Insert(c);
      if (c->_hooks & Component::kUpdate) _update.Insert(c);
      if (c->_hooks & Component::kLateUpdate) _late.Insert(c);
      if (c->_hooks & Component::kAfterRender) _afterRender.Insert(c);
    }
  } else if (!want && c->_live) {
    c->_live = false;
    // The hooks go before OnDisable runs, because that callback may delete c and the lists would
    // keep a dangling pointer.
    if (c->_hooked) {
      c->_hooked = false;
      if (c->_hooks & Component::kFixedUpdate) _fixed.Remove(c);
      if (c->_hooks & Component::kUpdate) _update.Remove(c);
      if (c->_hooks & Component::kLateUpdate) _late.Remove(c);
      if (c->_hooks & Component::kAfterRender) _afterRender.Remove(c);
    }
    c->OnDisable();
    if (_objects.Resolve(id) != c) return;
  }
  // Disabling only the component leaves its routines running; they stop when the node becomes
  // inactive.
  if (!c->_node->_activeInHierarchy && c->_routineCount > 0) StopAllRoutines(*c);
}

// Gives each nesting level its own reusable buffer, because callbacks can re-enter PropagateActive
// and DestroyNodeNow while an outer call is still reading its list. Each call needs a matching
// ReleaseScratch, in last-in, first-out order.
std::vector<ObjectId>& Runtime::Scratch() {
  if (_scratchDepth >= _scratch.size()) _scratch.emplace_back();
  auto& v = _scratch[_scratchDepth++];
  v.clear();
  return v;
}

void Runtime::ReleaseScratch() { --_scratchDepth; }

void Runtime::PropagateActive(Node* root) {
  // A root in the detached scene counts as having an inactive parent, so its tree stays asleep
  // until it moves to another scene.
  const bool parentActive = root->_parent ? root->_parent->_activeInHierarchy
                                          : (root->_scene != nullptr && !root->_scene->_limbo);
  // First settle the flags of the whole subtree, then tell the components: a callback then sees
  // a consistent hierarchy, and a callback that changes it again is answered by the same sync.
  // Ids, not pointers: a callback may destroy nodes of the list.
  auto& changed = Scratch();
  struct Walker {
    static void Walk(Node* n, bool parentOn, std::vector<ObjectId>& out) {
      const bool want = n->_activeSelf && parentOn;
      if (want == n->_activeInHierarchy) return;  // and so is every descendant
      n->_activeInHierarchy = want;
      out.push_back(n->Id());
      for (Node* c : n->_children) Walk(c, want, out);
    }
  };
  Walker::Walk(root, parentActive, changed);
  for (size_t k = 0; k < changed.size(); ++k) {
    auto* n = static_cast<Node*>(_objects.Resolve(changed[k]));
    if (!n || n->_destroying) continue;
    for (size_t i = 0; i < n->_components.size(); ++i) SyncComponent(n->_components[i]);
  }
  ReleaseScratch();
}

// Parents come before their children, so the first id is the root's, which DestroyNodeNow relies
// on.
void Runtime::CollectIds(Node* root, std::vector<ObjectId>& out) {
  out.push_back(root->Id());
  for (Node* c : root->_children) CollectIds(c, out);
}

// ---- nodes ------------------------------------------------------------------------------------------

Node* Runtime::CreateDetachedNode(std::string name) {
  Node* n = new Node(*this, std::move(name));
  n->_scene = _limbo.get();
  _limbo->_roots.push_back(n);
  return n;
}

Node* Runtime::CreateNode(std::string name, Node* parent) {
  // While the runtime is torn down, OnDestroy code that makes nodes gets detached ones, which are
  // swept last.
  if (_tearingDown && !parent) return CreateDetachedNode(std::move(name));
  Node* n = new Node(*this, std::move(name));
  if (parent) {
    n->_parent = parent;
    n->_scene = parent->_scene;
    parent->_children.push_back(n);
    n->MarkSettleChanged();
  } else {
    Scene* s = _activeScene;
    if (!s) {
      // Every scene was unloaded: start an empty one rather than leave the node nowhere.
      s = CreateScene("Untitled");
      _activeScene = s;
    }
    n->_scene = s;
    s->_roots.push_back(n);
  }
  PropagateActive(n);
  return n;
}

// The object stays alive until FlushDestroyQueue, unless something destroys it sooner; the queued
// handle then resolves to null. Null, queued and dying objects are ignored, so repeated calls add
// one entry.
void Runtime::Destroy(Object* object) {
  if (!object || object->_destroying || object->_destroyQueued) return;
  object->_destroyQueued = true;
  _destroyQueue.push_back(Handle<Object>(object));
}

void Runtime::DestroyImmediate(Object* object) {
  if (!object) return;
  if (auto* n = dynamic_cast<Node*>(object)) {
    DestroyNodeNow(n);
  } else if (auto* c = dynamic_cast<Component*>(object)) {
    DestroyComponentNow(c);
  }
}

void Runtime::DestroyNodeNow(Node* node) {
  if (node->_destroying) return;
  auto& ids = Scratch();
  CollectIds(node, ids);
  // The whole tree is marked before any callback runs, so a callback that destroys a node of this
  // tree again returns at once instead of freeing it under this loop.
  for (const ObjectId& id : ids) static_cast<Node*>(_objects.Resolve(id))->_destroying = true;
  // OnDisable for the whole tree, then OnDestroy, as if the tree was deactivated first.
  for (const ObjectId& id : ids) {
    auto* n = static_cast<Node*>(_objects.Resolve(id));
    if (!n) continue;
    // PropagateActive skips nodes that are being destroyed, so the flag is cleared by hand and the
    // components are synced here, which brings OnDisable to the live ones.
    n->_activeInHierarchy = false;
    for (size_t i = 0; i < n->_components.size(); ++i) {
      Component* c = n->_components[i];
      if (c->_destroying) continue;
      SyncComponent(c);
    }
  }
  for (const ObjectId& id : ids) {
    auto* n = static_cast<Node*>(_objects.Resolve(id));
    if (!n) continue;
    for (size_t i = 0; i < n->_components.size(); ++i) {
      Component* c = n->_components[i];
      if (c->_destroying) continue;
      c->_destroying = true;
      if (c->_routineCount > 0) StopAllRoutines(*c);
      // A component that never woke gets no OnDestroy, which keeps the call paired with Awake.
      if (c->_awoken) c->OnDestroy();
    }
  }
  // Must be read before the buffer is released, since a later Scratch call may overwrite the ids.
  const bool stillThere = _objects.Resolve(ids.front()) == node;
  ReleaseScratch();
  if (!stillThere) return;
  // Unlink, then free.
  if (node->_parent) {
    auto& siblings = node->_parent->_children;
    siblings.erase(std::find(siblings.begin(), siblings.end(), node));
    node->_parent = nullptr;
  } else if (node->_scene) {
    node->_scene->RemoveRoot(node);
  }
  DeleteNodeTree(node);
}

// Frees children before their parent and calls neither OnDisable nor OnDestroy; DestroyNodeNow has
// to run those first. Each delete reaches ~Object, which removes the table entry, so handles
// answer null from then on.
void Runtime::DeleteNodeTree(Node* node) {
  for (Node* child : node->_children) DeleteNodeTree(child);
  node->_children.clear();
  for (Component* c : node->_components) delete c;
  node->_components.clear();
  delete node;
}

void Runtime::DestroyComponentNow(Component* c) {
  if (c->_destroying) return;
  const ObjectId id = c->Id();
  // Disabling has to come before _destroying is set, because SyncComponent ignores components
  // marked that way: OnDisable would be skipped and the hook lists would keep a pointer to freed
  // memory.
  if (c->_live) {
    c->_enabled = false;
    SyncComponent(c);
    if (_objects.Resolve(id) != c) return;
  }
  c->_destroying = true;
  if (c->_routineCount > 0) StopAllRoutines(*c);
  if (c->_awoken) c->OnDestroy();
  auto& list = c->_node->_components;
  auto it = std::find(list.begin(), list.end(), c);
  if (it != list.end()) list.erase(it);
  ++c->_node->_componentEdits;
  c->_node->MarkSettleChanged();
  delete c;
}

void Runtime::FlushDestroyQueue() {
  // Destroys may queue more destroys; they run in this same flush.
  for (size_t i = 0; i < _destroyQueue.size(); ++i) {
    // An object already destroyed since it was queued, for example together with its parent,
    // resolves to null and is skipped.
    if (Object* o = _objects.Resolve(_destroyQueue[i].Id())) DestroyImmediate(o);
  }
  _destroyQueue.clear();
}

// Searches scene by scene, depth first, with parents before children. An inactive node hides its
// whole subtree, and the first match wins when names repeat.
Node* Runtime::FindNode(std::string_view name) const {
  struct F {
    static Node* Walk(Node* n, std::string_view name) {
      if (!n->ActiveInHierarchy()) return nullptr;
      if (n->Name() == name) return n;
      for (Node* c : n->Children())
        if (Node* r = Walk(c, name)) return r;
      return nullptr;
    }
  };
  for (auto& s : _scenes)
    for (Node* r : s->_roots)
      if (Node* n = F::Walk(r, name)) return n;
  return nullptr;
}

Node* Runtime::FindWithTag(std::string_view tag) const {
  std::vector<Node*> all;
  FindAllWithTag(tag, all);
  return all.empty() ? nullptr : all.front();
}

// Appends without clearing, so one vector can gather the results of several calls.
void Runtime::FindAllWithTag(std::string_view tag, std::vector<Node*>& out) const {
  struct F {
    static void Walk(Node* n, std::string_view tag, std::vector<Node*>& out) {
      if (!n->ActiveInHierarchy()) return;
      if (n->Tag() == tag) out.push_back(n);
      for (Node* c : n->Children()) Walk(c, tag, out);
    }
  };
  for (auto& s : _scenes)
    for (Node* r : s->_roots) F::Walk(r, tag, out);
}

// ---- scenes -----------------------------------------------------------------------------------------

void Runtime::RegisterSceneBuilder(const std::string& name, SceneBuilder builder) {
  _builders[name] = std::move(builder);
}

// Waits for FlushSceneLoads near the end of the frame, so the caller's own scene is not unloaded
// under it. Requests made during teardown are dropped.
void Runtime::LoadScene(const std::string& name, LoadMode mode) {
  if (!_tearingDown) _pendingLoads.push_back({name, mode});
}

bool Runtime::IsSceneLoadedOrLoading(std::string_view name) const {
  if (FindScene(name)) return true;
  for (auto& p : _pendingLoads)
    if (p.name == name) return true;
  return false;
}

Scene* Runtime::FindScene(std::string_view name) const {
  for (auto& s : _scenes)
    if (s->_name == name && s->_loaded) return s.get();
  return nullptr;
}

Scene* Runtime::CreateScene(const std::string& name) {
  _scenes.push_back(std::unique_ptr<Scene>(new Scene(*this, name, false)));
  _scenes.back()->_loaded = true;
  return _scenes.back().get();
}

Scene& Runtime::PersistentScene() {
  if (!_persistentScene) {
    _scenes.push_back(std::unique_ptr<Scene>(new Scene(*this, "DontDestroyOnLoad", true)));
    _persistentScene = _scenes.back().get();
    _persistentScene->_loaded = true;
  }
  return *_persistentScene;
}

// Moves the whole tree: passing a child moves its root, because a scene lists only roots. Detached
// trees stay where they are.
void Runtime::DontDestroyOnLoad(Node* node) {
  if (!node) return;
  Node* root = node->Root();
  if (!root->_scene || root->_scene->_limbo || root->_scene == _persistentScene) return;
  Scene& p = PersistentScene();
  root->_scene->RemoveRoot(root);
  p._roots.push_back(root);
  root->SetSceneRecursive(&p);
}

void Runtime::MoveRootToScene(Node* root, Scene* scene) {
  if (!root || !scene || root->_destroying) return;
  if (root->_parent) {
    Log::Error("MoveRootToScene: '" + root->Name() + "' has a parent; use SetParent(nullptr) first");
    return;
  }
  if (root->_scene == scene) return;
  if (root->_scene) root->_scene->RemoveRoot(root);
  scene->_roots.push_back(root);
  root->SetSceneRecursive(scene);
  // A tree that leaves the detached scene becomes active here and its components may run Awake and
  // OnEnable, so the scene links are updated first.
  PropagateActive(root);
}

void Runtime::SetActiveScene(Scene* scene) {
  if (!scene || scene == _activeScene || scene->_limbo) return;
  Scene* old = _activeScene;
  _activeScene = scene;
  activeSceneChanged.Invoke(old, scene);
}

void Runtime::UnloadScene(Scene* scene) {
  if (!scene || scene->_limbo) return;
  auto it = std::find_if(_scenes.begin(), _scenes.end(), [&](auto& p) { return p.get() == scene; });
  if (it == _scenes.end()) return;
  // Cleared first, so FindScene no longer returns this scene to callbacks that run while its nodes
  // are destroyed.
  scene->_loaded = false;
  while (!scene->_roots.empty()) DestroyNodeNow(scene->_roots.back());
  if (scene == _persistentScene) _persistentScene = nullptr;
  const bool wasActive = scene == _activeScene;
  // Find by pointer again: callbacks may have loaded scenes and moved the vector.
  it = std::find_if(_scenes.begin(), _scenes.end(), [&](auto& p) { return p.get() == scene; });
  std::unique_ptr<Scene> hold = std::move(*it);
  _scenes.erase(it);
  // The first remaining scene that is not persistent takes over. With none left, _activeScene
  // stays null, no event is raised, and CreateNode starts a new scene on demand.
  if (wasActive) {
    _activeScene = nullptr;
    for (auto& s : _scenes)
      if (!s->_persistent) {
        _activeScene = s.get();
        break;
      }
    if (_activeScene) activeSceneChanged.Invoke(nullptr, _activeScene);
  }
}

// A registered builder takes precedence over the scene source. If neither exists for the name, the
// method returns before Single mode unloads anything.
Scene* Runtime::BuildScene(const std::string& name, LoadMode mode) {
  auto builder = _builders.find(name);
  SceneSourceFn* source = _sceneSource ? &_sceneSource : nullptr;
  if (builder == _builders.end() && !source) {
    Log::Error("no scene named '" + name + "'");
    return nullptr;
  }
  if (mode == LoadMode::Single) {
    // Collected first, because UnloadScene erases from _scenes and would disturb the iteration.
    std::vector<Scene*> old;
    for (auto& s : _scenes)
      if (!s->_persistent) old.push_back(s.get());
    for (Scene* s : old) {
      // Cleared before the unload, so UnloadScene does not make another old scene active, and
      // announce it, just before that one is unloaded too.
      if (s == _activeScene) _activeScene = nullptr;
      UnloadScene(s);
    }
  }
  _scenes.push_back(std::unique_ptr<Scene>(new Scene(*this, name, false)));
  Scene* scene = _scenes.back().get();
  // Build the whole tree outside the scene so that components wake up only when it is complete.
  bool ok = true;
  if (builder != _builders.end()) {
    builder->second(*scene);
  } else {
    ok = (*source)(name, *scene);
  }
  if (!ok) {
    Log::Error("scene '" + name + "' could not be loaded");
    UnloadScene(scene);
    return nullptr;
  }
  scene->_loaded = true;
  Scene* old = _activeScene;
  if (mode == LoadMode::Single || !_activeScene) {
    _activeScene = scene;
    activeSceneChanged.Invoke(old, scene);
  }
  sceneLoaded.Invoke(scene);
  return scene;
}

// Builds at once instead of at the end of the frame, with this runtime current so that handles
// resolve. In Single mode the old scenes are freed before it returns, so it must not be called
// from code of their nodes or components.
Scene* Runtime::LoadSceneNow(const std::string& name, LoadMode mode) {
  Runtime* saved = g_current;
  g_current = this;
  Scene* s = BuildScene(name, mode);
  g_current = saved ? saved : this;
  return s;
}

void Runtime::FlushSceneLoads() {
  if (_pendingLoads.empty()) return;
  // Moved out first, so a LoadScene call made during a build waits for the next flush instead of
  // growing the list being iterated.
  auto loads = std::move(_pendingLoads);
  _pendingLoads.clear();
  for (auto& p : loads) BuildScene(p.name, p.mode);
}

void Runtime::SetSceneSource(SceneSourceFn source) { _sceneSource = std::move(source); }

// ---- routines -------------------------------------------------------------------------------------

RoutineHandle Runtime::StartRoutine(Component& owner, Routine routine) {
  if (!routine.Valid()) return {};
  // Returning before Release leaves the frame with the routine argument, whose destructor frees
  // it.
  if (!owner._live) {
    Log::Warning("a routine cannot start on an inactive or disabled component (node '" +
                 owner.GetNode().Name() + "')");
    return {};
  }
  RoutineState* s;
  if (!_freeRoutineStates.empty()) {
    s = _freeRoutineStates.back();
    _freeRoutineStates.pop_back();
    *s = RoutineState{};
  } else {
    s = new RoutineState();
  }
  auto h = routine.Release();
  s->owner = &owner;
  s->id = ++_nextRoutineId;
  s->root = h;
  s->leaf = h;
  h.promise().state = s;
  ++owner._routineCount;
  // Listed and counted before the first resume, because the routine's own code may stop it, and
  // the stop methods search this list.
  _routines.push_back(s);
  const uint64_t id = s->id;
  s->leaf.resume();
  if (s->done || s->stopped) {
    DetachRoutine(s);
    return {};
  }
  return {id};
}

void Runtime::DetachRoutine(RoutineState* s) {
  // The owner may be freed before the next sweep, so the count is settled now and the entry
  // forgets it.
  if (s->owner && s->owner->_routineCount > 0) --s->owner->_routineCount;
  // Detaching can happen twice, for example when a routine stops itself and the code that resumed
  // it then sees the stopped flag. The null owner makes the second call leave the count alone.
  s->owner = nullptr;
  _routinesDirty = true;
}

// Only marks the entry, since the routine may be the one now executing. A routine that stops
// itself therefore runs on to its next wait or its end, and SweepRoutines frees the frame later.
void Runtime::StopRoutine(RoutineHandle handle) {
  if (!handle) return;
  for (RoutineState* s : _routines) {
    if (s->id == handle.id && !s->stopped && !s->done) {
      s->stopped = true;
      DetachRoutine(s);
    }
  }
}

void Runtime::StopAllRoutines(Component& owner) {
  if (owner._routineCount == 0) return;
  for (RoutineState* s : _routines) {
    if (s->owner == &owner) {
      s->stopped = true;
      DetachRoutine(s);
    }
  }
}

size_t Runtime::RunningRoutineCount() const {
  size_t n = 0;
  for (RoutineState* s : _routines) n += !s->stopped && !s->done;
  return n;
}

void Runtime::ResumeRoutines(WaitKind phase) {
  // Routines started during this pass have already run up to their first wait, so they are left
  // for a later pass.
  const size_t n = _routines.size();
  // Sums of frame times drift below round numbers (ten frames of 0.05 s add up to 0.4999...), so
  // a wait counts as over within a nanosecond of its end.
  constexpr double kSlack = 1e-9;
  const double gameTime = (_time._inFixedStep ? _time._fixedTime : _time._time) + kSlack;
  const double realTime = _time._realTime + kSlack;
  for (size_t i = 0; i < n; ++i) {
    RoutineState* s = _routines[i];
    if (s->stopped || s->done) continue;
    bool ready = false;
    switch (s->wait) {
      case WaitKind::FixedStep: ready = phase == WaitKind::FixedStep; break;
      case WaitKind::EndOfFrame: ready = phase == WaitKind::EndOfFrame; break;
      // WaitSeconds(0.5) begun at game time 2.0 stores 2.5 and continues in the first routine
      // phase whose time reaches that.
      case WaitKind::Seconds: ready = phase == WaitKind::NextFrame && gameTime >= s->until; break;
      case WaitKind::RealSeconds: ready = phase == WaitKind::NextFrame && realTime >= s->until; break;
      // A wait begun in Update of frame 7 is visited again later in frame 7; the strict comparison
      // holds it until frame 8.
      case WaitKind::NextFrame: ready = phase == WaitKind::NextFrame && _time._frameCount > s->frame; break;
      case WaitKind::Until: ready = phase == WaitKind::NextFrame && s->predicate(s->predicateContext); break;
      case WaitKind::None: break;
    }
    if (!ready) continue;
    // Cleared before the resume, because the routine records its next wait while it runs and
    // clearing afterwards would erase it.
    s->wait = WaitKind::None;
    s->predicate = nullptr;
    // Continues the innermost child; if that child ends, its parent goes on within this same call.
    s->leaf.resume();
    if (s->done || s->stopped) DetachRoutine(s);
  }
}

void Runtime::SweepRoutines() {
  if (!_routinesDirty) return;
  // Reset before any frame is destroyed, so a destructor that stops another routine marks the list
  // for the next sweep.
  _routinesDirty = false;
  // Destroying a frame runs destructors that may stop or start routines; collect first.
  size_t w = 0;
  auto& dead = _deadRoutines;
  dead.clear();
  for (size_t i = 0; i < _routines.size(); ++i) {
    RoutineState* s = _routines[i];
    if (s->done || s->stopped) {
      dead.push_back(s);
    } else {
      // Compacts in place and keeps the order, so the remaining routines still resume in the order
      // they were started.
      _routines[w++] = s;
    }
  }
  _routines.resize(w);
  for (RoutineState* s : dead) {
    // Destroying the root is enough: an awaited child is owned by the ChildAwaiter in its parent's
    // frame and goes with it.
    if (s->root) s->root.destroy();
    s->root = {};
    _freeRoutineStates.push_back(s);
  }
  dead.clear();
}

namespace detail {
void SuspendOn(RoutineState* s, std::coroutine_handle<> leaf, WaitKind kind, double amount) {
  if (!s) return;
  // A routine that stopped itself has lost its owner by the time it reaches its next wait, so the
  // current runtime supplies the clock.
  Runtime* r = s->owner ? &s->owner->GetRuntime() : Runtime::Current();
  const Time& t = r->GetTime();
  s->leaf = leaf;
  s->wait = kind;
  s->predicate = nullptr;
  s->frame = t.FrameCount();
  if (kind == WaitKind::Seconds) s->until = t.GameTime() + amount;
  if (kind == WaitKind::RealSeconds) s->until = t.RealTime() + amount;
}
}  // namespace detail

}  // namespace cg
