#pragma once
// Children in a row (HorizontalLayoutGroup) or a column (VerticalLayoutGroup), `spacing` apart.
// Along an axis where the group controls the children's size they get their preferred sizes
// when there is room, sizes between their minimum and preferred ones when there is not, and the
// room left over in proportion to their flexible sizes (at least 1 each with force-expand). Room
// nobody takes is placed by childAlignment. Across the row, a controlled child is as large as the
// inside of the group when it is flexible, else its preferred size (never below its minimum).
#include "platform/ui/LayoutGroup.h"

namespace cg {

class BoxLayoutGroup : public LayoutGroup {
 public:
  float spacing = 0.f;
  bool childControlWidth = true;
  bool childControlHeight = true;
  bool childForceExpandWidth = true;
  bool childForceExpandHeight = true;
  bool reverseArrangement = false;  // the last child first

  bool IsVertical() const { return _vertical; }
  void CalculateAxis(int axis) override;
  void SetAxis(int axis) override;

  template <class T>
  static void Reflect(Reflector<T>& r);

 protected:
  BoxLayoutGroup(Node& node, bool vertical) : LayoutGroup(node), _vertical(vertical) {}

 private:
  LayoutSizes ChildSizes(const UiRect& child, int axis) const;
  bool _vertical;
};

}  // namespace cg
