#pragma once
// Base of every behaviour on a node. Hooks run in creation order:
//   Awake        once, when the node is first active in the hierarchy (even if disabled)
//   OnEnable     each time the component becomes enabled on an active node
//   Start        once, before the first frame update after the first OnEnable
//   FixedUpdate  per physics step; Update and LateUpdate per frame
//   OnDisable    when it stops being enabled-and-active (also before OnDestroy)
//   OnDestroy    when destroyed, if it was awoken
// Per-frame hooks are opt-in: a component that does not override Update costs nothing per frame.
#include "platform/scene/Object.h"
#include "platform/scene/Routine.h"

#include <cstdint>
#include <type_traits>
#include <typeinfo>

namespace cg {

class Node;
class Collider;
class Time;

class Component : public Object {
 public:
  ~Component() override;

  Node& GetNode() const { return *_node; }
  Node* node() const { return _node; }
  bool Enabled() const { return _enabled; }
  void SetEnabled(bool enabled);
  // Enabled, on a node that is active in the hierarchy.
  bool IsActiveAndEnabled() const { return _live; }
  bool IsAwake() const { return _awoken; }
  uint64_t Serial() const { return _serial; }
  // The number of this component's class among the classes of attached components (see
  // ComponentClassNumber); 0 until the component is attached to its node.
  uint32_t ClassNumber() const { return _classNumber; }

  // Routines owned by this component. Starting one on a component that is not active and
  // enabled logs a warning and does nothing.
  RoutineHandle StartRoutine(Routine routine);
  void StopRoutine(RoutineHandle handle);
  void StopAllRoutines();

  // Shorthands for the owner runtime's clocks.
  const Time& GetTime() const;

  virtual void Awake() {}
  virtual void OnEnable() {}
  virtual void Start() {}
  virtual void FixedUpdate() {}
  virtual void Update() {}
  virtual void LateUpdate() {}
  virtual void OnDisable() {}
  virtual void OnDestroy() {}
  // Another collider started to overlap a trigger of this node, or this node's collider entered a
  // trigger. Called after the physics step, never during it.
  virtual void OnTriggerEnter(Collider& /*other*/) {}
  // After the frame was rendered.
  virtual void OnAfterRender() {}

  enum Hook : uint8_t { kFixedUpdate = 1, kUpdate = 2, kLateUpdate = 4, kAfterRender = 8, kLayoutPart = 16 };
  // kLayoutPart is no per-frame hook: it marks a class that the interface's layout pass works on
  // (a class says so with `static constexpr bool kTakesPartInLayout = true;`), so that the pass
  // can pass by the trees that hold none (see Node::MayHoldLayout).

 public:
  // Components are made by Node::AddComponent; derived classes write `using Component::Component;`
  // or a constructor taking the node first.
  explicit Component(Node& node);

 private:
  friend class Runtime;
  friend class Node;
  Node* _node;
  uint64_t _serial = 0;
  uint8_t _hooks = 0;
  bool _enabled = true;
  bool _awoken = false;
  bool _live = false;     // enabled and active: OnEnable ran, OnDisable not yet
  bool _started = false;
  bool _startQueued = false;
  bool _hooked = false;   // in the runtime's per-frame lists
  uint32_t _routineCount = 0;
  uint32_t _classNumber = 0;
};

// A small number, from 1 up, for each class of component met in this process; the same class
// always gets the same number. Lookups index their per-class answers by it.
uint32_t ComponentClassNumber(const std::type_info& type);

// Which per-frame hooks T overrides, found at compile time so that idle components are never
// visited by the frame loop.
template <class T>
constexpr uint8_t HooksOf() {
  uint8_t h = 0;
  if constexpr (!std::is_same_v<decltype(&T::FixedUpdate), void (Component::*)()>) h |= Component::kFixedUpdate;
  if constexpr (!std::is_same_v<decltype(&T::Update), void (Component::*)()>) h |= Component::kUpdate;
  if constexpr (!std::is_same_v<decltype(&T::LateUpdate), void (Component::*)()>) h |= Component::kLateUpdate;
  if constexpr (!std::is_same_v<decltype(&T::OnAfterRender), void (Component::*)()>) h |= Component::kAfterRender;
  if constexpr (requires { T::kTakesPartInLayout; }) {
    if (T::kTakesPartInLayout) h |= Component::kLayoutPart;
  }
  return h;
}

}  // namespace cg
