#pragma once
// Walks and bulk operations on scene node trees.
#include <vector>

namespace cg {

class Node;

class TransformExtension {
 public:
  // node itself, then every descendant depth first (children in order, each followed by its own
  // subtree), inactive ones included. Appends to out; the pointers are valid until the tree changes.
  static void GetAllDescendants(Node& node, std::vector<Node*>& out);
  static std::vector<Node*> GetAllDescendants(Node& node);

  // Destroys every child of node, last child first: now when immediate, otherwise at the end of
  // the frame (the children stay in place until then). Only the children present at the call are
  // destroyed: one added, or moved away, by a sibling's destroy callback is left alone.
  static void DestroyAllChildren(Node& node, bool immediate);
};

}  // namespace cg
