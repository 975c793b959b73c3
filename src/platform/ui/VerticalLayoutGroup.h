#pragma once
// Children one below the other, top to bottom (see BoxLayoutGroup).
#include "platform/ui/BoxLayoutGroup.h"

namespace cg {

class VerticalLayoutGroup final : public BoxLayoutGroup {
 public:
  explicit VerticalLayoutGroup(Node& node) : BoxLayoutGroup(node, true) {}
  static void Reflect(Reflector<VerticalLayoutGroup>& r);
};

}  // namespace cg
