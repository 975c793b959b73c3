#pragma once
// A node of the scene graph: name, tag, layer, active flag, parent and ordered children, a local
// transform with cached world transforms, and the components that give it behaviour. Nodes are
// made by the runtime (Runtime::CreateNode) and owned by their parent, or by their scene when they
// are roots; a node outside every scene (a template, or a clone being assembled) is never active.
#include "platform/core/MathUtil.h"
#include "platform/scene/Component.h"
#include "platform/scene/Object.h"

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include <climits>
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace cg {

class Scene;

enum class Space { Self, World };

class Node final : public Object {
 public:
  ~Node() override;

  const std::string& Name() const { return _name; }
  void SetName(std::string name) { _name = std::move(name); }
  const std::string& Tag() const { return _tag; }
  void SetTag(std::string tag) { _tag = std::move(tag); }
  bool CompareTag(std::string_view tag) const { return _tag == tag; }
  int Layer() const { return _layer; }
  void SetLayer(int layer) { _layer = layer; }

  // ---- hierarchy ------------------------------------------------------------------------------
  Node* Parent() const { return _parent; }
  // Null for a node outside every scene (a template, a detached tree).
  Scene* GetScene() const;
  bool IsDetached() const { return GetScene() == nullptr; }
  Node* Root();
  size_t ChildCount() const { return _children.size(); }
  Node* Child(size_t i) const { return i < _children.size() ? _children[i] : nullptr; }
  const std::vector<Node*>& Children() const { return _children; }
  // Null parent makes the node a root of its scene. With worldPositionStays the world position,
  // rotation and scale are kept; otherwise the local ones are. A node cannot be put under itself
  // or its own descendant (logged, ignored).
  void SetParent(Node* parent, bool worldPositionStays = true);
  int SiblingIndex() const;
  void SetSiblingIndex(int index);  // clamped to the valid range
  void SetAsFirstSibling() { SetSiblingIndex(0); }
  void SetAsLastSibling() { SetSiblingIndex(1 << 30); }
  // A path of child names separated by '/', relative to this node ("Body/Turret").
  Node* Find(std::string_view path) const;
  // The first descendant (depth first, not this node) with the name.
  Node* FindDescendant(std::string_view name) const;
  // True when ancestor is this node or one of its ancestors.
  bool IsChildOf(const Node* ancestor) const;
  // Path from the root of the tree ("Enemy/Body/Turret").
  std::string Path() const;

  // ---- active state ---------------------------------------------------------------------------
  bool ActiveSelf() const { return _activeSelf; }
  bool ActiveInHierarchy() const { return _activeInHierarchy; }
  void SetActive(bool active);

  // ---- transform ------------------------------------------------------------------------------
  const glm::vec3& LocalPosition() const { return _localPosition; }
  const glm::quat& LocalRotation() const { return _localRotation; }
  const glm::vec3& LocalScale() const { return _localScale; }
  glm::vec3 LocalEulerAngles() const { return QuatToEuler(_localRotation); }
  void SetLocalPosition(const glm::vec3& p);
  void SetLocalRotation(const glm::quat& q);
  void SetLocalEulerAngles(const glm::vec3& degrees) { SetLocalRotation(EulerToQuat(degrees)); }
  void SetLocalScale(const glm::vec3& s);
  void SetLocalPositionAndRotation(const glm::vec3& p, const glm::quat& q);

  glm::vec3 Position() const { return glm::vec3(LocalToWorld()[3]); }
  glm::quat Rotation() const;
  glm::vec3 EulerAngles() const { return QuatToEuler(Rotation()); }
  glm::vec3 LossyScale() const;
  void SetPosition(const glm::vec3& p);
  void SetRotation(const glm::quat& q);
  void SetEulerAngles(const glm::vec3& degrees) { SetRotation(EulerToQuat(degrees)); }
  void SetPositionAndRotation(const glm::vec3& p, const glm::quat& q);

  const glm::mat4& LocalToWorld() const;
  glm::mat4 WorldToLocal() const { return glm::inverse(LocalToWorld()); }
  glm::vec3 TransformPoint(const glm::vec3& p) const { return glm::vec3(LocalToWorld() * glm::vec4(p, 1.f)); }
  glm::vec3 InverseTransformPoint(const glm::vec3& p) const { return glm::vec3(WorldToLocal() * glm::vec4(p, 1.f)); }
  // Directions ignore scale; vectors do not.
  glm::vec3 TransformDirection(const glm::vec3& d) const { return Rotation() * d; }
  glm::vec3 InverseTransformDirection(const glm::vec3& d) const { return glm::inverse(Rotation()) * d; }
  glm::vec3 TransformVector(const glm::vec3& v) const { return glm::vec3(LocalToWorld() * glm::vec4(v, 0.f)); }
  glm::vec3 Forward() const { return Rotation() * kForward; }
  glm::vec3 Right() const { return Rotation() * kRight; }
  glm::vec3 Up() const { return Rotation() * kUp; }
  void LookAt(const glm::vec3& worldTarget, const glm::vec3& worldUp = kUp);
  void Translate(const glm::vec3& delta, Space space = Space::Self);
  void Rotate(const glm::vec3& eulerDegrees, Space space = Space::Self);
  // Raised whenever this node's world transform may have changed; cleared by whoever reads it.
  bool hasChanged = true;
  // A watched node also counts each raising of hasChanged in one program-wide number, so that a
  // watcher of many nodes can tell from that number alone that none of them moved since it last
  // looked (the number may also grow for nodes of others: it only ever says "maybe").
  bool countsChanges = false;
  static uint64_t CountedChanges() { return s_countedChanges; }

  // Raised on this node and on its ancestors when something that places interface rects changed
  // here or below: a local position, a rect's geometry, a child or a component added or taken
  // away. The interface's refresh clears it while it settles the rects, and passes by the trees
  // below a node without it. A node with it raised has it raised on all its ancestors.
  bool SettleChanged() const { return _settleChanged; }
  void MarkSettleChanged();
  void ClearSettleChanged() { _settleChanged = false; }
  // False when no component that takes part in interface layout (Component::kLayoutPart) was ever
  // on this node or below it; the layout pass passes by such trees. Once true it stays true.
  bool MayHoldLayout() const { return _mayHoldLayout; }

  // ---- components -----------------------------------------------------------------------------
  template <class T, class... A>
  T* AddComponent(A&&... args);
  template <class T>
  T* GetComponent() const;
  template <class T>
  void GetComponents(std::vector<T*>& out) const;
  // This node first, then its descendants depth first.
  template <class T>
  T* GetComponentInChildren(bool includeInactive = false) const;
  template <class T>
  void GetComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) const;
  // This node first, then its ancestors.
  template <class T>
  T* GetComponentInParent() const;
  const std::vector<Component*>& Components() const { return _components; }
  // Counts every component added to or taken from this node, so that a component can keep what it
  // found on a node for as long as the node's list stays as it was.
  uint32_t ComponentEdits() const { return _componentEdits; }

  // Takes ownership of a component made outside AddComponent (the content reader's factories).
  Component* AttachComponent(Component* c, uint8_t hooks);

 private:
  friend class Runtime;
  friend class Scene;
  Node(Runtime& runtime, std::string name);
  void MarkDirty();
  // Raises MayHoldLayout on this node's ancestors when it holds layout itself.
  void PassLayoutUp();
  void SetSceneRecursive(Scene* scene);
  void UpdateWorld() const;

  std::string _name;
  std::string _tag = "Untagged";
  int _layer = 0;
  Node* _parent = nullptr;
  Scene* _scene = nullptr;
  std::vector<Node*> _children;
  std::vector<Component*> _components;
  bool _activeSelf = true;
  bool _activeInHierarchy = false;
  bool _keepAlive = false;
  bool _settleChanged = true;
  bool _mayHoldLayout = false;
  uint32_t _componentEdits = 0;

  glm::vec3 _localPosition{0.f};
  glm::quat _localRotation{1.f, 0.f, 0.f, 0.f};
  glm::vec3 _localScale{1.f};
  mutable glm::mat4 _localToWorld{1.f};
  mutable glm::quat _worldRotation{1.f, 0.f, 0.f, 0.f};
  mutable bool _worldDirty = true;
  inline static uint64_t s_countedChanges = 0;
};

template <class T, class... A>
T* Node::AddComponent(A&&... args) {
  static_assert(std::is_base_of_v<Component, T>, "components derive from cg::Component");
  T* c = new T(*this, std::forward<A>(args)...);
  AttachComponent(c, HooksOf<T>());
  return c;
}

namespace detail {

// What casting a component of one class to T gives, by the class's number: the distance from the
// component's address to its T part, or one of the two marks. Filled on first sight of each class
// through the language's cast, whose answer depends on nothing but the two classes. The number is
// given when the component is attached, fully built, so it names the class the component has for
// the rest of its life.
inline constexpr int32_t kCastNotSeen = INT32_MIN;
inline constexpr int32_t kCastNone = INT32_MIN + 1;

template <class T>
struct CastTable {
  static inline std::vector<int32_t> answers;
};

template <class T>
T* CastComponentFirstTime(Component* c) {
  T* t = dynamic_cast<T*>(c);
  const uint32_t number = c->ClassNumber();
  if (number == 0) return t;  // not attached yet: nothing to remember it by
  std::vector<int32_t>& answers = CastTable<std::remove_cv_t<T>>::answers;
  if (answers.size() <= number) answers.resize(number + 1, kCastNotSeen);
  answers[number] = t ? static_cast<int32_t>(reinterpret_cast<const char*>(t) - reinterpret_cast<const char*>(c))
                      : kCastNone;
  return t;
}

}  // namespace detail

// dynamic_cast<T*>(c) for a component, without the language cast's walk through the class
// hierarchy, which compares type names at every level (lookups run many times per frame): after
// the first cast of each class of component to T, the answer is one load from a table. T may be
// any class (a base, a final class, an interface a component also implements).
template <class T>
inline T* CastComponent(Component* c) {
  if constexpr (std::is_base_of_v<T, Component>) {
    return c;
  } else {
    const std::vector<int32_t>& answers = detail::CastTable<std::remove_cv_t<T>>::answers;
    const uint32_t number = c->ClassNumber();
    if (number < answers.size()) {
      const int32_t answer = answers[number];
      if (answer == detail::kCastNone) return nullptr;
      if (answer != detail::kCastNotSeen) return reinterpret_cast<T*>(reinterpret_cast<char*>(c) + answer);
    }
    return detail::CastComponentFirstTime<T>(c);
  }
}

template <class T>
inline const T* CastComponent(const Component* c) {
  return CastComponent<const T>(const_cast<Component*>(c));
}

template <class T>
T* Node::GetComponent() const {
  for (Component* c : _components) {
    if (auto* t = CastComponent<T>(c)) return t;
  }
  return nullptr;
}

template <class T>
void Node::GetComponents(std::vector<T*>& out) const {
  for (Component* c : _components) {
    if (auto* t = CastComponent<T>(c)) out.push_back(t);
  }
}

template <class T>
T* Node::GetComponentInChildren(bool includeInactive) const {
  if (!includeInactive && !_activeInHierarchy) return nullptr;
  if (T* t = GetComponent<T>()) return t;
  for (Node* child : _children) {
    if (T* t = child->GetComponentInChildren<T>(includeInactive)) return t;
  }
  return nullptr;
}

template <class T>
void Node::GetComponentsInChildren(std::vector<T*>& out, bool includeInactive) const {
  if (!includeInactive && !_activeInHierarchy) return;
  GetComponents<T>(out);
  for (Node* child : _children) child->GetComponentsInChildren<T>(out, includeInactive);
}

template <class T>
T* Node::GetComponentInParent() const {
  for (const Node* n = this; n; n = n->_parent) {
    if (T* t = n->GetComponent<T>()) return t;
  }
  return nullptr;
}

}  // namespace cg
