#include "common/TransformExtension.h"

#include "platform/scene/Node.h"
#include "platform/scene/Runtime.h"

namespace cg {

void TransformExtension::GetAllDescendants(Node& node, std::vector<Node*>& out) {
  // An explicit stack: authored hierarchies are shallow, but a generated chain must not be able to
  // exhaust the call stack.
  std::vector<Node*> pending{&node};
  while (!pending.empty()) {
    Node* n = pending.back();
    pending.pop_back();
    out.push_back(n);
    const auto& children = n->Children();
    for (auto it = children.rbegin(); it != children.rend(); ++it) pending.push_back(*it);
  }
}

std::vector<Node*> TransformExtension::GetAllDescendants(Node& node) {
  std::vector<Node*> out;
  GetAllDescendants(node, out);
  return out;
}

void TransformExtension::DestroyAllChildren(Node& node, bool immediate) {
  Runtime& runtime = node.GetRuntime();
  // Ids, not pointers: an OnDestroy may destroy or move siblings while we go; one that was moved
  // elsewhere is no longer ours to destroy.
  std::vector<ObjectId> children;
  children.reserve(node.ChildCount());
  for (Node* c : node.Children()) children.push_back(c->Id());
  for (auto it = children.rbegin(); it != children.rend(); ++it) {
    auto* child = static_cast<Node*>(runtime.Objects().Resolve(*it));
    if (!child || child->Parent() != &node) continue;
    if (immediate) {
      runtime.DestroyImmediate(child);
    } else {
      runtime.Destroy(child);
    }
  }
}

}  // namespace cg
