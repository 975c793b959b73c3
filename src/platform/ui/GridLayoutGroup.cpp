/*
 * Measures and places children in a grid of equal cells. CalculateAxis reports the room the grid
 * wants, and SetAxis later positions the children along one axis within the size the group really
 * has. Both collect the children afresh and take their counts from the same constraint rules.
 * Flexible counts depend on the group's current rect, so when filling row by row the width must be
 * set before the height is calculated.
 */
#include "platform/ui/GridLayoutGroup.h"

#include "platform/scene/Node.h"
#include "platform/ui/UiRect.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace cg {

namespace {

// Rounds up, so a partly filled row counts: 7 children in 3 columns need (7 + 2) / 3 = 3 rows.
int CeilDiv(int a, int b) { return b > 0 ? (a + b - 1) / b : a; }

// How many cells of `cell` with `gap` between them fit in `room` (at least 1).
int Fit(float room, float cell, float gap) {
  if (cell + gap <= 0.f) return 1;
  // One gap is added to the room because the last cell has none after it: 320 with cells of 100
  // and gaps of 10 gives 330 / 110 = 3. The small tolerance keeps rounding from losing a cell that
  // fits exactly.
  return std::max(1, static_cast<int>(std::floor((room + gap + 1e-3f) / (cell + gap))));
}

float Span(int count, float cell, float gap) {
  return count > 0 ? static_cast<float>(count) * cell + static_cast<float>(count - 1) * gap : 0.f;
}

}  // namespace

glm::ivec2 GridLayoutGroup::CellCounts(int n) const {
  const int count = std::max(1, constraintCount);
  int cols = 1, rows = 1;
  const UiRect* own = GetNode().GetComponent<UiRect>();
  const glm::vec2 inner = (own ? own->Size() : glm::vec2(0.f)) - glm::vec2(PaddingAlong(0), PaddingAlong(1));
  if (constraint == Constraint::FixedColumnCount) {
    cols = count;
    rows = CeilDiv(n, cols);
  } else if (constraint == Constraint::FixedRowCount) {
    rows = count;
    cols = CeilDiv(n, rows);
  } else if (startAxis == Axis::Horizontal) {
    cols = Fit(inner.x, cellSize.x, spacing.x);
    rows = CeilDiv(n, cols);
  } else {
    rows = Fit(inner.y, cellSize.y, spacing.y);
    cols = CeilDiv(n, rows);
  }
  return {std::max(cols, 1), std::max(rows, 1)};
}

void GridLayoutGroup::CalculateAxis(int axis) {
  static thread_local std::vector<UiRect*> children;
  CollectChildren(children);
  const int n = static_cast<int>(children.size());
  const int count = std::max(1, constraintCount);
  LayoutSizes s;
  if (axis == 0) {
    int minCols = 1, prefCols = 1;
    if (constraint == Constraint::FixedColumnCount) {
      minCols = prefCols = count;
    } else if (constraint == Constraint::FixedRowCount) {
      minCols = prefCols = CeilDiv(n, count);
    } else {
      // Asks for a roughly square grid, 3 columns for 7 children, while the minimum stays at one
      // column.
      prefCols = static_cast<int>(std::ceil(std::sqrt(static_cast<float>(n))));
    }
    if (n == 0) minCols = prefCols = 0;
    s.min = PaddingAlong(0) + Span(minCols, cellSize.x, spacing.x);
    s.preferred = PaddingAlong(0) + Span(prefCols, cellSize.x, spacing.x);
  } else {
    int rows = 0;
    if (n > 0) {
      if (constraint == Constraint::FixedColumnCount) rows = CeilDiv(n, count);
      else if (constraint == Constraint::FixedRowCount) rows = count;
      else rows = CellCounts(n).y;
    }
    s.min = s.preferred = PaddingAlong(1) + Span(rows, cellSize.y, spacing.y);
  }
  s.preferred = std::max(s.preferred, s.min);
  _computed[axis] = s;
}

void GridLayoutGroup::SetAxis(int axis) {
  static thread_local std::vector<UiRect*> children;
  CollectChildren(children);
  const int n = static_cast<int>(children.size());
  if (n == 0) return;
  const UiRect* own = GetNode().GetComponent<UiRect>();
  if (!own) return;
  const glm::ivec2 counts = CellCounts(n);
  int cellsX, cellsY;
  if (startAxis == Axis::Horizontal) {
    // Cells that would stay empty are left out, so that alignment works on the filled block. With
    // 4 children and 3 fixed rows, CellCounts gives 2 columns and 3 rows, but filling row by row
    // uses only 2 rows.
    cellsX = std::clamp(counts.x, 1, n);
    cellsY = std::clamp(counts.y, 1, CeilDiv(n, cellsX));
  } else {
    cellsY = std::clamp(counts.y, 1, n);
    cellsX = std::clamp(counts.x, 1, CeilDiv(n, cellsY));
  }
  const bool flipX = startCorner == Corner::UpperRight || startCorner == Corner::LowerRight;
  const bool flipY = startCorner == Corner::LowerLeft || startCorner == Corner::LowerRight;
  const float inner = own->Size()[axis] - PaddingAlong(axis);
  const int cells = axis == 0 ? cellsX : cellsY;
  // The spare room is shared out by the alignment factor: 400 inside and a block of 320 at 0.5
  // leave 40 before the block. A block that is too large makes this negative and starts before the
  // padding.
  const float start = LeadingPadding(axis) + (inner - Span(cells, cellSize[axis], spacing[axis])) * AlignAlong(axis);
  for (int i = 0; i < n; ++i) {
    int x, y;
    if (startAxis == Axis::Horizontal) {
      x = i % cellsX;
      y = i / cellsX;
    } else {
      y = i % cellsY;
      x = i / cellsY;
    }
    // Mirrors within the block: with 3 columns, the first child moves from column 0 to 2.
    if (flipX) x = cellsX - 1 - x;
    if (flipY) y = cellsY - 1 - y;
    const int index = axis == 0 ? x : y;
    SetChildAlongAxis(*children[static_cast<size_t>(i)], axis,
                      start + static_cast<float>(index) * (cellSize[axis] + spacing[axis]), cellSize[axis]);
  }
}

}  // namespace cg
