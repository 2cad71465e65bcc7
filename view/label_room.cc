/*
 * Chooses where names go by keeping the pane as a grid of flag bytes. Strokes, markers and axes
 * first leave their own bits on a few cells; Settle turns those into kTaken around each mark, and
 * Place then tests whole boxes against kTaken. Whatever Place returns is taken at once, so later
 * names give way to earlier ones. Captions set kTaken and kCaption directly, which lets the
 * fallback in Forced cross strokes and names yet still avoid captions.
 */
#include "view/label_room.h"

#include <algorithm>
#include <bit>
#include <cmath>

namespace {

constexpr double kAscent = HardpointView::kTextAscent, kDescent = HardpointView::kTextDescent;

ViewRect TextArea(ViewPoint baseline, double width) {
  return HardpointView::TextArea(baseline, width);
}

bool Same(const ViewAxes& a, const ViewAxes& b) {
  auto same = [](ViewPoint p, ViewPoint q) { return p.x == q.x && p.y == q.y; };
  return same(a.origin, b.origin) && same(a.ends[0], b.ends[0]) && same(a.ends[1], b.ends[1]) &&
         same(a.ends[2], b.ends[2]);
}

// Hashes the bits, so 0.0 and -0.0, equal to Same, print differently. Repeats then merely misses a
// match and the axes are marked again.
std::uint32_t Print(const ViewAxes& a) {
  std::uint64_t h = 0;
  for (double v : {a.origin.x, a.origin.y, a.ends[0].x, a.ends[0].y, a.ends[1].x, a.ends[1].y,
                   a.ends[2].x, a.ends[2].y})
    h = (h ^ std::bit_cast<std::uint64_t>(v)) * 0x100000001b3u;
  return static_cast<std::uint32_t>(h ^ (h >> 32));
}

}  // namespace

std::array<ViewPoint, 4> LabelSpots(ViewPoint marker, double width) {
  // Spots are baselines with y growing downwards: the descent comes off above and the ascent is
  // added below, so the text itself, not its baseline, keeps the gap.
  const double gap = HardpointView::kMarkerRadius + 3;
  const double above = marker.y - gap - kDescent;
  const double below = marker.y + gap + kAscent;
  return {{{marker.x + gap, above},
           {marker.x + gap, below},
           {marker.x - gap - width, above},
           {marker.x - gap - width, below}}};
}

// Shared edges count as inside. A NaN fails the comparisons, so InsideWithout turns such a box
// away before it reaches cell indices.
bool Inside(const ViewRect& area, const ViewRect& r) {
  return r.x >= area.x && r.y >= area.y && r.x + r.width <= area.x + area.width &&
         r.y + r.height <= area.y + area.height;
}

LabelRoom::LabelRoom(const ViewRect& pane)
    : grid(CellGrid::Covering(pane, kCell)),
      cells(grid.Count(), 0),
      crowd(cells.size(), 0),
      first(cells.size(), -1),
      prints(cells.size(), 0) {}

// With kExactAxes at 1, the first axes on a cell go down as strokes, an exact copy of them marks
// nothing, and different short ones after that set only kCrowd.
void LabelRoom::TakeAxes(const ViewAxes& axes) {
  constexpr double kMost = (HardpointView::kAxisPixels + 0.5) * (HardpointView::kAxisPixels + 0.5);
  bool short3 = true;
  for (const ViewPoint& end : axes.ends) {
    const double dx = end.x - axes.origin.x, dy = end.y - axes.origin.y;
    short3 = short3 && dx * dx + dy * dy <= kMost;
  }
  // Tested as doubles before the cast to int. An origin off the grid, or NaN, skips the counting
  // and goes to TakeStroke, as its strokes may still reach into the pane.
  const double cx = grid.ColumnOf(axes.origin.x), cy = grid.RowOf(axes.origin.y);
  if (cx >= 0 && cy >= 0 && cx < grid.Columns() && cy < grid.Rows()) {
    const std::size_t at = grid.Index(static_cast<int>(cx), static_cast<int>(cy));
    // Asked before the count is touched, so copies don't use it up. The axes noted as first are
    // taken by strokes in the same call, so a later match can return early.
    if (Repeats(at, axes)) return;
    // Axes that reach past the square are taken stroke by stroke.
    if (short3 && crowd[at] >= kExactAxes) {
      cells[at] |= kCrowd;
      return;
    }
    if (crowd[at] < kExactAxes) ++crowd[at];
  }
  for (const ViewPoint& end : axes.ends) TakeStroke(axes.origin, end);
}

// Axes the very same as the cell's first, as copies of a hardpoint have,
// mark nothing new. A print of each cell's first keeps the look-up of the
// whole in the rare case they may match.
bool LabelRoom::Repeats(std::size_t at, const ViewAxes& axes) {
  const std::uint32_t print = Print(axes);
  if (first[at] < 0) {
    first[at] = static_cast<int>(firsts.size());
    firsts.push_back(axes);
    prints[at] = print;
    return false;
  }
  return prints[at] == print && Same(firsts[static_cast<std::size_t>(first[at])], axes);
}

// Each pass reads its own bit and writes only kTaken, so one widening never feeds another and
// their order is free.
void LabelRoom::Settle() {
  Spread(kStroke, kStrokeReach);
  Spread(kMarker, kMarkerReach);
  Spread(kCrowd, kCrowdReach);
}

std::optional<ViewPoint> LabelRoom::Place(ViewPoint marker, double width, bool always) {
  const std::array<ViewPoint, 4> spots = LabelSpots(marker, width);
  for (ViewPoint spot : spots) {
    if (Free(TextArea(spot, width))) {
      Take(TextArea(spot, width));
      return spot;
    }
  }
  if (!always) return std::nullopt;
  const ViewPoint chosen = Forced(spots, width);
  Take(TextArea(chosen, width));
  return chosen;
}

// Candidates run from the four plain spots through the four moved in to the shifted ones, nearest
// lines first. The first inside and clear of captions wins, then the first merely inside, then the
// first moved-in spot.
ViewPoint LabelRoom::Forced(const std::array<ViewPoint, 4>& spots, double width) const {
  const ViewRect& a = grid.Area();
  // A spot, else one moved in as far as the name's width allows.
  std::vector<ViewPoint> candidates(spots.begin(), spots.end());
  for (ViewPoint spot : spots) {
    // The outer max favours the left edge: in a pane from 0, 100 wide, a name of 120 gets min(x,
    // -20), then 0, and runs over on the right.
    spot.x = std::max(a.x, std::min(spot.x, a.x + a.width - width));
    spot.y = std::max(a.y + kAscent, std::min(spot.y, a.y + a.height - kDescent));
    candidates.push_back(spot);
  }
  // Then a line or a few further up or down, past a legend's lines.
  for (int lines = 1; lines <= 4; ++lines) {
    for (double sign : {-1.0, 1.0}) {
      for (std::size_t s = 0; s < spots.size(); ++s) {
        // A copy, since push_back may move the vector's storage.
        ViewPoint spot = candidates[spots.size() + s];
        spot.y += sign * kLineStep * lines;
        if (spot.y - kAscent >= a.y && spot.y + kDescent <= a.y + a.height)
          candidates.push_back(spot);
      }
    }
  }
  auto found = std::find_if(candidates.begin(), candidates.end(),
                            [&](ViewPoint spot) { return ClearOfCaptions(TextArea(spot, width)); });
  if (found == candidates.end()) {
    found = std::find_if(candidates.begin(), candidates.end(),
                         [&](ViewPoint spot) { return Inside(a, TextArea(spot, width)); });
  }
  return found != candidates.end() ? *found : candidates[spots.size()];
}

bool LabelRoom::Crowded(ViewPoint marker) const {
  // A one-pixel sliver covers the end of the box nearest the marker, on either side, so if all
  // four are blocked no wider name fits either.
  const std::array<ViewPoint, 4> slivers = LabelSpots(marker, 1);
  return std::none_of(slivers.begin(), slivers.end(),
                      [&](ViewPoint spot) { return Free(TextArea(spot, 1)); });
}

bool LabelRoom::InsideWithout(const ViewRect& r, unsigned char flag) const {
  if (!Inside(grid.Area(), r)) return false;
  // The loops below don't clip, so they rely on the Inside test above.
  const Span s = SpanOf(r);
  for (int row = s.row0; row <= s.row1; ++row)
    for (int c = s.column0; c <= s.column1; ++c)
      if (cells[grid.Index(c, row)] & flag) return false;
  return true;
}

void LabelRoom::MarkBox(const ViewRect& r, unsigned char flags) {
  if (!std::isfinite(r.x) || !std::isfinite(r.y) || !std::isfinite(r.width) ||
      !std::isfinite(r.height))
    return;
  const Span s = SpanOf(r);
  const int columns = grid.Columns(), rows = grid.Rows();
  if (s.column1 < 0 || s.row1 < 0 || s.column0 >= columns || s.row0 >= rows) return;
  // Clipped, unlike in InsideWithout: a box hanging over the pane's edge still takes the cells it
  // covers inside.
  for (int row = std::max(0, s.row0); row <= std::min(rows - 1, s.row1); ++row)
    for (int c = std::max(0, s.column0); c <= std::min(columns - 1, s.column1); ++c)
      cells[grid.Index(c, row)] |= flags;
}

// Takes every cell within reach cells, across and up, of one with flag: a
// running count along the rows, then along the columns.
void LabelRoom::Spread(unsigned char flag, int reach) {
  const int columns = grid.Columns(), rows = grid.Rows();
  // Kept apart from cells so the second pass counts the rows' result, not bits it has just
  // written.
  std::vector<unsigned char> near(cells.size(), 0);
  for (int row = 0; row < rows; ++row) {
    int count = 0;
    for (int c = 0; c < std::min(reach, columns); ++c)
      count += (cells[grid.Index(c, row)] & flag) != 0;
    // The count covers columns c - reach to c + reach. With reach 1 and a mark in column 5, it
    // rises at c = 4 and falls at c = 7, so 4 to 6 are near. The cost per cell doesn't grow with
    // reach.
    for (int c = 0; c < columns; ++c) {
      if (c + reach < columns) count += (cells[grid.Index(c + reach, row)] & flag) != 0;
      if (c - reach - 1 >= 0) count -= (cells[grid.Index(c - reach - 1, row)] & flag) != 0;
      near[grid.Index(c, row)] = count > 0;
    }
  }
  for (int c = 0; c < columns; ++c) {
    int count = 0;
    for (int row = 0; row < std::min(reach, rows); ++row) count += near[grid.Index(c, row)];
    for (int row = 0; row < rows; ++row) {
      if (row + reach < rows) count += near[grid.Index(c, row + reach)];
      if (row - reach - 1 >= 0) count -= near[grid.Index(c, row - reach - 1)];
      if (count > 0) cells[grid.Index(c, row)] |= kTaken;
    }
  }
}

LabelRoom::Span LabelRoom::SpanOf(const ViewRect& r) const {
  const ViewRect& a = grid.Area();
  // Clamped before the cast, as converting a double beyond int's range is undefined. The negative
  // floor lets MarkBox see that a box lies wholly left of or above the pane.
  auto first = [&](double v) { return static_cast<int>(std::clamp(grid.CellOf(v), -2.0, 1e6)); };
  auto last = [&](double v, int from) {
    // An edge at offset 10 gives ceil(5) - 1 = cell 4, one at 11 gives cell 5, so a box ending on
    // a cell boundary leaves the next cell alone. The max gives an empty box one cell.
    return std::max(from, static_cast<int>(std::clamp(std::ceil(v / kCell), -1.0, 1e6)) - 1);
  };
  Span s;
  s.column0 = first(r.x - a.x);
  s.column1 = last(r.x + r.width - a.x, s.column0);
  s.row0 = first(r.y - a.y);
  s.row1 = last(r.y + r.height - a.y, s.row0);
  return s;
}
