#pragma once
// Overrides what a node tells the layout around it: minimum, preferred and flexible sizes per
// axis (a negative value leaves the node's own answer), or leaving the layout altogether.
//   minimum    never smaller than this
//   preferred  the size it gets when there is room
//   flexible   its share of the room left after every child got its preferred size
#include "platform/scene/Component.h"

namespace cg {

template <class T>
class Reflector;

class LayoutElement final : public Component {
 public:
  using Component::Component;

  bool ignoreLayout = false;  // the parent's layout group leaves this node alone
  float minWidth = -1.f;
  float minHeight = -1.f;
  float preferredWidth = -1.f;
  float preferredHeight = -1.f;
  float flexibleWidth = -1.f;
  float flexibleHeight = -1.f;

  static void Reflect(Reflector<LayoutElement>& r);
};

}  // namespace cg
