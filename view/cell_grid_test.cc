// The cells the view counts in: how many a pane is cut into, and which one a
// point takes, at the pane's edges, where the thinning and the names' room
// would otherwise lose or share a cell.
#include "view/cell_grid.h"

#include <gtest/gtest.h>

namespace {

TEST(ViewCellGrid, CountsCellsAsEachUseNeeds) {
  struct Case {
    double width, height, cell;
    int coveringColumns, coveringRows;  // enough to cover, at least one
    int edgedColumns, edgedRows;        // a cell for the far edges too
  };
  const Case cases[] = {
      {10, 7, 2, 5, 4, 6, 4},   // a whole number of cells across
      {9, 9, 3, 3, 3, 4, 4},    // both ways
      {10, 8, 3, 4, 3, 4, 3},   // a part cell at each end
      {0, 0, 3, 1, 1, 1, 1},    // an empty pane
      {-5, 4, 2, 1, 2, 1, 3},   // a negative size counts as none
      {1, 0.5, 2, 1, 1, 1, 1},  // smaller than a cell
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.width << " x " << c.height << " by " << c.cell);
    const ViewRect pane{5, 7, c.width, c.height};
    const CellGrid covering = CellGrid::Covering(pane, c.cell);
    EXPECT_EQ(covering.Columns(), c.coveringColumns);
    EXPECT_EQ(covering.Rows(), c.coveringRows);
    const CellGrid edged = CellGrid::Edged(pane, c.cell);
    EXPECT_EQ(edged.Columns(), c.edgedColumns);
    EXPECT_EQ(edged.Rows(), c.edgedRows);
    EXPECT_EQ(edged.Count(), static_cast<std::size_t>(c.edgedColumns) * c.edgedRows);
  }
}

TEST(ViewCellGrid, PlacesPointsInTheirCellsAndHoldsThemToTheGrid) {
  // Four columns and three rows of 3 pixels from (10, 20).
  const CellGrid grid({10, 20, 12, 9}, 3, 4, 3);
  struct Case {
    double x, y;
    double column, row;  // unbounded
    int heldColumn, heldRow;
  };
  const Case cases[] = {
      {10, 20, 0, 0, 0, 0},         // the corner
      {12.99, 22.99, 0, 0, 0, 0},   // the first cell's far side
      {13, 23, 1, 1, 1, 1},         // the next cell starts on its edge
      {21.5, 28.5, 3, 2, 3, 2},     // the last cell
      {22, 29, 4, 3, 3, 2},         // the far edges: past the grid, held to it
      {9.5, 19.5, -1, -1, 0, 0},    // just before the corner
      {-100, 500, -37, 160, 0, 2},  // far outside
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "at " << c.x << ", " << c.y);
    EXPECT_EQ(grid.ColumnOf(c.x), c.column);
    EXPECT_EQ(grid.RowOf(c.y), c.row);
    EXPECT_EQ(grid.At(c.x, c.y), grid.Index(c.heldColumn, c.heldRow));
  }
}

TEST(ViewCells, TakesEachCellOnce) {
  Cells cells({0, 0, 9, 9}, 3);
  EXPECT_TRUE(cells.Take({1, 1}));
  EXPECT_FALSE(cells.Take({2.9, 0})) << "the same cell";
  EXPECT_TRUE(cells.Take({3, 0})) << "the next one";
  EXPECT_TRUE(cells.Take({8.9, 8.9}));
  EXPECT_TRUE(cells.Take({9, 9})) << "the far corner has a cell of its own";
  EXPECT_FALSE(cells.Take({50, 50})) << "held to that corner's cell";
}

}  // namespace
