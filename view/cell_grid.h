// Within the view: a pane cut into square cells, what keeps painting bounded
// by the pane's size rather than the table's. The markers' thinning and the
// labels' room both count in it.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

#include "view/view_model.h"

class CellGrid {
 public:
  CellGrid(const ViewRect& pane, double cellSize, int columnCount, int rowCount)
      : area(pane), size(cellSize), columns(columnCount), rows(rowCount) {}
  // As many cells as cover the pane, at least one.
  static CellGrid Covering(const ViewRect& pane, double cellSize) {
    auto count = [&](double length) {
      return std::max(1, static_cast<int>(std::ceil(std::max(0.0, length) / cellSize)));
    };
    return {pane, cellSize, count(pane.width), count(pane.height)};
  }
  // One more across and down than the pane fills, so a point on its right
  // or bottom edge has a cell of its own.
  static CellGrid Edged(const ViewRect& pane, double cellSize) {
    auto count = [&](double length) {
      return static_cast<int>(std::max(0.0, length) / cellSize) + 1;
    };
    return {pane, cellSize, count(pane.width), count(pane.height)};
  }

  const ViewRect& Area() const { return area; }
  double Size() const { return size; }
  int Columns() const { return columns; }
  int Rows() const { return rows; }
  std::size_t Count() const { return static_cast<std::size_t>(columns) * rows; }
  std::size_t Index(int column, int row) const {
    return static_cast<std::size_t>(row) * columns + column;
  }

  // The column or row an offset from the corner falls in, unbounded: below
  // zero before the pane, from Columns() on past it.
  double CellOf(double offset) const { return std::floor(offset / size); }
  double ColumnOf(double x) const { return CellOf(x - area.x); }
  double RowOf(double y) const { return CellOf(y - area.y); }
  // The cell of a point, held to the grid: one outside takes the nearest
  // cell on the edge. The point must be finite.
  std::size_t At(double x, double y) const {
    const int column = std::clamp(static_cast<int>((x - area.x) / size), 0, columns - 1);
    const int row = std::clamp(static_cast<int>((y - area.y) / size), 0, rows - 1);
    return Index(column, row);
  }

 private:
  ViewRect area;
  double size;
  int columns, rows;
};

// Cells of a pane, each taken at most once: one marker, or one name, per
// cell.
class Cells {
 public:
  Cells(const ViewRect& pane, double cellSize)
      : grid(CellGrid::Edged(pane, cellSize)), taken(grid.Count(), false) {}
  // Takes the cell p falls in; false when it was taken already.
  bool Take(ViewPoint p) {
    const std::size_t at = grid.At(p.x, p.y);
    if (taken[at]) return false;
    taken[at] = true;
    return true;
  }
  const CellGrid& Grid() const { return grid; }

 private:
  CellGrid grid;
  std::vector<bool> taken;
};
