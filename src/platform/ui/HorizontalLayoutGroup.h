#pragma once
// Children side by side, left to right (see BoxLayoutGroup).
#include "platform/ui/BoxLayoutGroup.h"

namespace cg {

class HorizontalLayoutGroup final : public BoxLayoutGroup {
 public:
  explicit HorizontalLayoutGroup(Node& node) : BoxLayoutGroup(node, false) {}
  static void Reflect(Reflector<HorizontalLayoutGroup>& r);
};

}  // namespace cg
