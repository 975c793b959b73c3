/*
 * Keeps the scene tree linked and its world transforms cached. Transform setters store local
 * values and mark the subtree dirty; the world matrix and rotation are rebuilt only when read,
 * parents first. Moving a node edits the child list or root list that holds it, then refreshes the
 * transform, the flags that climb to the ancestors and, through the runtime, the active state.
 * Several walks stop early because of rules all the code here must keep: a clean node has clean
 * ancestors, and a raised settle or layout flag is raised on all ancestors too.
 */
#include "platform/scene/Node.h"

#include "platform/core/Log.h"
#include "platform/scene/Runtime.h"
#include "platform/scene/Scene.h"

#include <algorithm>

namespace cg {

Node::Node(Runtime& runtime, std::string name) : Object(runtime), _name(std::move(name)) {}

Node::~Node() = default;

// A scene marked as limbo counts as none, so its nodes report themselves detached although _scene
// is set.
Scene* Node::GetScene() const { return (_scene && !_scene->_limbo) ? _scene : nullptr; }

Node* Node::Root() {
  Node* n = this;
  while (n->_parent) n = n->_parent;
  return n;
}

void Node::SetSceneRecursive(Scene* scene) {
  // Stopping here relies on a whole subtree sharing the scene of its top node.
  if (_scene == scene) return;
  _scene = scene;
  for (Node* c : _children) c->SetSceneRecursive(scene);
}

void Node::SetParent(Node* parent, bool worldPositionStays) {
  if (parent == _parent) return;
  // IsChildOf also accepts the node itself, so this catches both self-parenting and cycles, which
  // would make every walk up the parents endless.
  if (parent && parent->IsChildOf(this)) {
    Log::Error("Node::SetParent: '" + parent->Name() + "' is '" + _name + "' or one of its descendants");
    return;
  }
  if (_destroying || (parent && parent->IsDestroying())) return;
  glm::vec3 worldPos{}, worldScale{};
  glm::quat worldRot{};
  if (worldPositionStays) {
    // Read before unlinking, since these values are worked out through the old parent.
    worldPos = Position();
    worldRot = Rotation();
    worldScale = LossyScale();
  }
  Scene* oldScene = _scene;
  if (_parent) {
    auto& siblings = _parent->_children;
    siblings.erase(std::find(siblings.begin(), siblings.end(), this));
  } else if (_scene) {
    // Only reached with a new parent: a root asked to become a root has already returned above.
    _scene->RemoveRoot(this);
  }
  _parent = parent;
  if (parent) {
    parent->_children.push_back(this);
    SetSceneRecursive(parent->_scene);
  } else {
    // A node taken out of its parent stays in the same scene, as a root.
    if (oldScene) oldScene->InsertRoot(this, oldScene->_roots.size());
  }
  if (worldPositionStays) {
    if (parent) {
      const glm::mat4 inv = glm::inverse(parent->LocalToWorld());
      // Undoes the new parent's transform: under an unrotated parent at x = 10 with scale 2, world
      // x = 14 becomes local x = 2.
      _localPosition = glm::vec3(inv * glm::vec4(worldPos, 1.f));
      _localRotation = glm::normalize(glm::inverse(parent->Rotation()) * worldRot);
      const glm::vec3 ps = parent->LossyScale();
      // World scale 3 under a parent scaled 2 gives 1.5; an axis the parent flattens to zero gets
      // 0 instead of a division by zero.
      _localScale = {ps.x != 0 ? worldScale.x / ps.x : 0.f, ps.y != 0 ? worldScale.y / ps.y : 0.f,
                     ps.z != 0 ? worldScale.z / ps.z : 0.f};
    } else {
      _localPosition = worldPos;
      _localRotation = worldRot;
      _localScale = worldScale;
    }
  }
  // Needed even when the local values stay the same, because they now hang from another parent.
  MarkDirty();
  MarkSettleChanged();
  PassLayoutUp();
  // Comes last, so that whatever the change of active state sets off finds links and transform
  // finished.
  GetRuntime().PropagateActive(this);
}

int Node::SiblingIndex() const {
  const std::vector<Node*>* list = _parent ? &_parent->_children : (_scene ? &_scene->_roots : nullptr);
  if (!list) return 0;
  auto it = std::find(list->begin(), list->end(), this);
  // A node missing from the list answers 0, the same as a first child.
  return it == list->end() ? 0 : static_cast<int>(it - list->begin());
}

void Node::SetSiblingIndex(int index) {
  std::vector<Node*>* list = _parent ? &_parent->_children : (_scene ? &_scene->_roots : nullptr);
  if (!list) return;
  auto it = std::find(list->begin(), list->end(), this);
  if (it == list->end()) return;
  list->erase(it);
  // Clamped after the removal, when the list's size is the last valid slot: among three siblings,
  // 1 << 30 becomes 2, the end.
  index = std::clamp(index, 0, static_cast<int>(list->size()));
  list->insert(list->begin() + index, this);
}

// Each part takes the first child of that name and never goes back to try a later namesake. An
// empty path gives this node, and a trailing slash is ignored.
Node* Node::Find(std::string_view path) const {
  const Node* n = this;
  while (!path.empty()) {
    auto slash = path.find('/');
    // Without a slash the length is npos, so the part is all that remains.
    std::string_view part = path.substr(0, slash);
    const Node* next = nullptr;
    for (Node* c : n->_children) {
      if (c->_name == part) {
        next = c;
        break;
      }
    }
    if (!next) return nullptr;
    n = next;
    if (slash == std::string_view::npos) break;
    path.remove_prefix(slash + 1);
  }
  return const_cast<Node*>(n);
}

// A child's own name is checked before its subtree, and that whole subtree before the next
// sibling, so a deep match can win over a later direct child.
Node* Node::FindDescendant(std::string_view name) const {
  for (Node* c : _children) {
    if (c->_name == name) return c;
    if (Node* d = c->FindDescendant(name)) return d;
  }
  return nullptr;
}

bool Node::IsChildOf(const Node* ancestor) const {
  for (const Node* n = this; n; n = n->_parent)
    if (n == ancestor) return true;
  return false;
}

std::string Node::Path() const {
  if (!_parent) return _name;
  return _parent->Path() + "/" + _name;
}

void Node::SetActive(bool active) {
  if (_activeSelf == active) return;
  _activeSelf = active;
  GetRuntime().PropagateActive(this);
}

// ---- transform ------------------------------------------------------------------------------------

void Node::PassLayoutUp() {
  if (!_mayHoldLayout) return;
  // The first ancestor already marked ends the walk, since all those above it are marked as well.
  for (Node* p = _parent; p && !p->_mayHoldLayout; p = p->_parent) p->_mayHoldLayout = true;
}

void Node::MarkSettleChanged() {
  // Raised here even when it already is: a node just put under a new parent brings its flag along,
  // and the new ancestors must learn of it.
  _settleChanged = true;
  for (Node* p = _parent; p && !p->_settleChanged; p = p->_parent) p->_settleChanged = true;
}

void Node::MarkDirty() {
  // A dirty node's subtree is dirty as a whole, so the walk stops at the first dirty node.
  s_countedChanges += countsChanges;
  if (_worldDirty) {
    // Raised again because a reader may have cleared it without reading the world transform, which
    // leaves the node dirty.
    hasChanged = true;
    return;
  }
  _worldDirty = true;
  hasChanged = true;
  for (Node* c : _children) c->MarkDirty();
}

void Node::UpdateWorld() const {
  if (!_worldDirty) return;
  const glm::mat4 local = TRS(_localPosition, _localRotation, _localScale);
  if (_parent) {
    // LocalToWorld() brings the parent up to date first, its rotation included, which is why the
    // next line can read _worldRotation directly. Swapping the two would use a stale rotation.
    _localToWorld = _parent->LocalToWorld() * local;
    _worldRotation = glm::normalize(_parent->_worldRotation * _localRotation);
  } else {
    _localToWorld = local;
    _worldRotation = _localRotation;
  }
  _worldDirty = false;
}

const glm::mat4& Node::LocalToWorld() const {
  UpdateWorld();
  return _localToWorld;
}

glm::quat Node::Rotation() const {
  UpdateWorld();
  return _worldRotation;
}

glm::vec3 Node::LossyScale() const {
  const glm::mat4& m = LocalToWorld();
  // Column lengths are never negative, so mirroring is lost here and put back below: local x
  // scales of -1 and -2 along the chain give length 2, flipped twice, so 2.
  glm::vec3 s(glm::length(glm::vec3(m[0])), glm::length(glm::vec3(m[1])), glm::length(glm::vec3(m[2])));
  // Keep the sign of the product of the local scales along the chain (mirrored models).
  for (const Node* n = this; n; n = n->_parent) {
    if (n->_localScale.x < 0) s.x = -s.x;
    if (n->_localScale.y < 0) s.y = -s.y;
    if (n->_localScale.z < 0) s.z = -s.z;
  }
  return s;
}

void Node::SetLocalPosition(const glm::vec3& p) {
  _localPosition = p;
  MarkDirty();
  MarkSettleChanged();
}

void Node::SetLocalRotation(const glm::quat& q) {
  // Normalized on every store, so repeated small rotations do not drift away from unit length.
  _localRotation = glm::normalize(q);
  MarkDirty();
}

void Node::SetLocalScale(const glm::vec3& s) {
  _localScale = s;
  MarkDirty();
}

void Node::SetLocalPositionAndRotation(const glm::vec3& p, const glm::quat& q) {
  _localPosition = p;
  _localRotation = glm::normalize(q);
  MarkDirty();
  MarkSettleChanged();
}

void Node::SetPosition(const glm::vec3& p) {
  if (_parent) {
    // A local position is measured in the parent's space, so the world point goes through the
    // inverse of the parent's matrix.
    _localPosition = glm::vec3(glm::inverse(_parent->LocalToWorld()) * glm::vec4(p, 1.f));
  } else {
    _localPosition = p;
  }
  MarkDirty();
  MarkSettleChanged();
}

void Node::SetRotation(const glm::quat& q) {
  // World rotation is parent * local, so local is the parent's inverse * q, in that order.
  _localRotation = glm::normalize(_parent ? glm::inverse(_parent->Rotation()) * q : q);
  MarkDirty();
}

void Node::SetPositionAndRotation(const glm::vec3& p, const glm::quat& q) {
  SetPosition(p);
  SetRotation(q);
}

void Node::LookAt(const glm::vec3& target, const glm::vec3& up) {
  const glm::vec3 d = target - Position();
  // A target closer than about 1e-6 gives no usable direction; the rotation is left as it is.
  if (glm::dot(d, d) < 1e-12f) return;
  SetRotation(LookRotation(d, up));
}

void Node::Translate(const glm::vec3& delta, Space space) {
  if (space == Space::Self) {
    // TransformDirection ignores scale, so the node moves by delta's length in world units along
    // its own axes.
    SetPosition(Position() + TransformDirection(delta));
  } else {
    SetPosition(Position() + delta);
  }
}

void Node::Rotate(const glm::vec3& euler, Space space) {
  const glm::quat r = EulerToQuat(euler);
  if (space == Space::Self) {
    // Multiplying on the right turns about the node's own axes; on the left, as below, about the
    // world's.
    SetLocalRotation(_localRotation * r);
  } else {
    SetRotation(r * Rotation());
  }
}

Component* Node::AttachComponent(Component* c, uint8_t hooks) {
  GetRuntime().RegisterComponent(c, hooks);
  return c;
}

}  // namespace cg
