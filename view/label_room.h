// Within the view: the room a pane has left for names, and where a name goes
// around its marker.
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <optional>
#include <vector>

#include "view/cell_grid.h"
#include "view/view_model.h"

// A line of text to the next, baseline to baseline.
inline constexpr double kLineStep = HardpointView::kTextAscent + HardpointView::kTextDescent + 2;

// Where a name may go around its marker, in the order tried: right and above
// first, as the eye reads, then below, then to the left. Each clears the
// marker's disc.
std::array<ViewPoint, 4> LabelSpots(ViewPoint marker, double width);

// Whether r lies wholly in area.
bool Inside(const ViewRect& area, const ViewRect& r);

// A pane in cells of a couple of pixels, each taken once something is drawn
// on it: strokes, markers and captions first, then names in the order they
// are placed. A name goes only where every cell of its box is free, so names
// never cover each other or a stroke. A stroke or a marker costs a few
// cells' marks; Settle widens them to the pens' and discs' width in one pass
// over the pane, so the cost follows the pane's size, not the markers'.
class LabelRoom {
 public:
  explicit LabelRoom(const ViewRect& pane);

  // Whether r lies wholly in the pane on cells nothing has taken; strokes
  // and markers count once settled.
  bool Free(const ViewRect& r) const { return InsideWithout(r, kTaken); }

  void Take(const ViewRect& r) { MarkBox(r, kTaken); }
  // A caption's room: no name goes there, not even the current one's.
  void TakeCaption(const ViewRect& r) { MarkBox(r, kTaken | kCaption); }

  // Whether r lies wholly in the pane and covers no caption.
  bool ClearOfCaptions(const ViewRect& r) const { return InsideWithout(r, kCaption); }

  // Points a cell apart along the line: every point of it lies within a
  // pixel of one, and Settle takes two pixels or more around each.
  void TakeStroke(ViewPoint from, ViewPoint to) {
    const double dx = to.x - from.x, dy = to.y - from.y;
    const double length = std::hypot(dx, dy);
    if (!std::isfinite(length)) return;
    const int steps = static_cast<int>(std::min(4096.0, std::ceil(length / kCell)));
    for (int i = 0; i <= steps; ++i) {
      const double t = steps > 0 ? static_cast<double>(i) / steps : 0;
      Mark({from.x + dx * t, from.y + dy * t}, kStroke, kStrokeReach);
    }
  }

  // A marker's disc, up to the current one's and its outline.
  void TakeMarker(ViewPoint at) { Mark(at, kMarker, kMarkerReach); }

  // A marker's axes. Past the first few on one cell, axes no longer than
  // the flat panes' take the square they could reach instead, one mark
  // each: a crowd costs what the pane's size allows, and covers no less.
  void TakeAxes(const ViewAxes& axes);

  // Takes every cell near a marked one; once, before names are placed.
  void Settle();

  // Where a name width wide goes beside marker, its room taken: the first
  // free spot; without one nullopt, or, when it must show (always), the
  // best of the rest.
  std::optional<ViewPoint> Place(ViewPoint marker, double width, bool always);

  // Whether not even a sliver of a name has room beside marker.
  bool Crowded(ViewPoint marker) const;

 private:
  static constexpr double kCell = 2;
  static constexpr unsigned char kTaken = 1, kStroke = 2, kMarker = 4, kCrowd = 8, kCaption = 16;
  static constexpr int kStrokeReach = 1;
  static constexpr unsigned char kExactAxes = 1;
  // An axis from anywhere in a cell ends within this many cells of it, with
  // a pixel to spare.
  static constexpr int kCrowdReach = static_cast<int>(HardpointView::kAxisPixels / kCell) + 2;
  // The largest disc's radius and outline, HardpointView::kMarkerRadius + 2
  // pixels, lie within this many cells of its centre's cell.
  static constexpr int kMarkerReach = 3;
  struct Span {
    int column0, column1, row0, row1;
  };

  // A spot for a name that must show where none is free: over strokes and
  // names if it must, but inside the pane and off its captions where it can.
  ViewPoint Forced(const std::array<ViewPoint, 4>& spots, double width) const;
  // Whether axes are the very same as the first ones taken on their cell;
  // the first ones of a cell are noted here.
  bool Repeats(std::size_t at, const ViewAxes& axes);
  void Mark(ViewPoint p, unsigned char flag, int reach) {
    const double cx = grid.ColumnOf(p.x), cy = grid.RowOf(p.y);
    // Just outside, it still reaches in.
    if (!(cx >= -reach && cy >= -reach && cx < grid.Columns() + reach && cy < grid.Rows() + reach))
      return;
    const int column = std::clamp(static_cast<int>(cx), 0, grid.Columns() - 1);
    const int row = std::clamp(static_cast<int>(cy), 0, grid.Rows() - 1);
    cells[grid.Index(column, row)] |= flag;
  }

  // Whether r lies wholly in the pane on cells without flag.
  bool InsideWithout(const ViewRect& r, unsigned char flag) const;
  void MarkBox(const ViewRect& r, unsigned char flags);
  void Spread(unsigned char flag, int reach);
  // The cells r touches, its right and bottom edges excluded.
  Span SpanOf(const ViewRect& r) const;

  CellGrid grid;
  std::vector<unsigned char> cells;
  std::vector<unsigned char> crowd;  // axes taken one by one, per cell
  std::vector<int> first;            // per cell, into firsts; -1: none yet
  std::vector<ViewAxes> firsts;
  std::vector<std::uint32_t> prints;  // per cell, of its first's axes
};
