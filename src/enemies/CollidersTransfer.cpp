/*
 * Pairs the children of two models by name and moves the nodes below the source's first grandchild
 * to the matching place in this model.
 */
#include "enemies/CollidersTransfer.h"

#include "platform/scene/Node.h"

#include <vector>

namespace cg {

int CollidersTransfer::Transfer() {
  Node* from = From.Get();
  if (!from) return 0;
  int moved = 0;
  for (Node* c : GetNode().Children()) {
    // A child without a child of its own has nowhere to receive pieces, so it is skipped; so is
    // one whose namesake is missing or has no child.
    Node* target = c->Child(0);
    if (!target) continue;
    Node* match = nullptr;
    for (Node* f : from->Children()) {
      if (f->Name() == c->Name()) {
        match = f;
        break;
      }
    }
    Node* source = match ? match->Child(0) : nullptr;
    if (!source) continue;
    // Copied first: reparenting changes the list being read.
    const std::vector<Node*> pieces = source->Children();
    for (Node* piece : pieces) {
      piece->SetParent(target, true);
      ++moved;
    }
  }
  return moved;
}

void CollidersTransfer::Reflect(Reflector<CollidersTransfer>& r) {
  r.Field("From", &CollidersTransfer::From).Doc("the model whose collider pieces move here");
}

}  // namespace cg
