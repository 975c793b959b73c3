#pragma once
// Preparation tool for models: moves the collider pieces of a source model onto this model. For
// each direct child C of this node, the first direct child of `From` with C's name gives up the
// children of its first child to C's first child (world poses kept).
#include "platform/content/Reflect.h"
#include "platform/content/Refs.h"
#include "platform/scene/Component.h"

namespace cg {

class CollidersTransfer final : public Component {
 public:
  using Component::Component;

  Ref<Node> From;

  // Returns how many nodes were moved.
  int Transfer();

  static void Reflect(Reflector<CollidersTransfer>& r);
};

}  // namespace cg
