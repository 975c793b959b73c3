#pragma once
// Children in a grid of equal cells (cellSize, `spacing` apart), filled row by row (startAxis
// Horizontal) or column by column (Vertical) from the start corner. The number of columns is fixed
// (FixedColumnCount), follows from a fixed number of rows (FixedRowCount), or is as many as fit the
// width (Flexible; rows as many as fit the height when filling column by column). The filled
// block is placed by childAlignment; the children are sized to the cell.
#include "platform/ui/LayoutGroup.h"

#include <glm/glm.hpp>

namespace cg {

class GridLayoutGroup final : public LayoutGroup {
 public:
  using LayoutGroup::LayoutGroup;

  enum class Corner : uint8_t { UpperLeft, UpperRight, LowerLeft, LowerRight };
  enum class Axis : uint8_t { Horizontal, Vertical };
  enum class Constraint : uint8_t { Flexible, FixedColumnCount, FixedRowCount };

  glm::vec2 cellSize{100.f, 100.f};
  glm::vec2 spacing{0.f, 0.f};
  Corner startCorner = Corner::UpperLeft;
  Axis startAxis = Axis::Horizontal;
  Constraint constraint = Constraint::Flexible;
  int constraintCount = 2;  // values below 1 count as 1

  void CalculateAxis(int axis) override;
  void SetAxis(int axis) override;
  // Columns and rows used for n children in the group's current rect.
  glm::ivec2 CellCounts(int n) const;

  static void Reflect(Reflector<GridLayoutGroup>& r);
};

}  // namespace cg
