// Painting the view: each pane in layers, the grid first and the names last,
// and which markers a thinned paint draws, kept from one paint to the next.
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "view/cell_grid.h"
#include "view/pane_drawing.h"
#include "view/projection.h"
#include "view/view_model.h"

namespace {

constexpr double kMarkerCell = 3;  // one marker per cell when thinning
// Enough grid lines to cover the pane at the fitted scale; more would mean
// a broken fit, and then no grid beats an endless one.
constexpr int kMaxGridLines = 400;

}  // namespace

void HardpointView::Paint(ViewCanvas& canvas, bool thinMarkers) const {
  for (Pane pane : kPanes) {
    canvas.BeginPane(pane, Area(pane));
    if (pane == Pane::Perspective) {
      PaintFloor(canvas, pane);
    } else {
      PaintFlatGrid(canvas, pane);
    }
    // The hull over the grid, under everything else.
    PaintHull(canvas, pane);
    PaneDrawing drawing(canvas, Area(pane));
    const std::optional<ViewAxes> current = CurrentAxes(pane);
    const std::vector<Named> named = PaintMarkers(drawing, pane, current, thinMarkers);
    PaintGhost(drawing, pane, current);
    if (current) PaintCurrent(drawing, *current);
    const double lastLine = PaintTitle(drawing, pane);
    const ViewPoint triadHub = PaintTriad(drawing, pane);
    PaintOrigin(drawing, pane);
    if (pane == Pane::Perspective) {
      PaintLegend(drawing, pane);
    } else {
      PaintScaleBar(drawing, pane);
    }
    PaintState(drawing, pane, triadHub, lastLine);
    drawing.Room().Settle();
    PaintNames(drawing, current, named);
    canvas.EndPane();
  }
}

void HardpointView::PaintFlatGrid(ViewCanvas& canvas, Pane pane) const {
  const ViewRect& a = Area(pane);
  const Plane plane = PlaneOf(pane);
  for (int which = 0; which < 2; ++which) {
    const int k = which == 0 ? plane.across : plane.up;
    const double mid = (low[k] + high[k]) / 2;
    const double half = (which == 0 ? a.width : a.height) / 2 / scale;
    const double first = std::ceil((mid - half) / gridStep);
    const double last = std::floor((mid + half) / gridStep);
    if (!(last - first < kMaxGridLines)) continue;
    for (double n = first; n <= last; ++n) {
      double p[3] = {low[0], low[1], low[2]};
      p[k] = n * gridStep;
      const ViewPoint at = *Project(pane, p);
      if (which == 0) {
        canvas.Line({at.x, a.y}, {at.x, a.y + a.height}, Ink::Grid, false);
      } else {
        canvas.Line({a.x, at.y}, {a.x + a.width, at.y}, Ink::Grid, false);
      }
    }
  }
}

// A floor under the scene: the same step on the X-Z plane at the lowest Y.
void HardpointView::PaintFloor(ViewCanvas& canvas, Pane pane) const {
  const double x0 = std::floor(low[0] / gridStep), x1 = std::ceil(high[0] / gridStep);
  const double z0 = std::floor(low[2] / gridStep), z1 = std::ceil(high[2] / gridStep);
  if (!(x1 - x0 < kMaxGridLines && z1 - z0 < kMaxGridLines)) return;
  auto line = [&](double ax, double az, double bx, double bz) {
    const double p[3] = {ax, low[1], az}, q[3] = {bx, low[1], bz};
    const std::optional<ViewPoint> from = Project(pane, p), to = Project(pane, q);
    if (from && to) canvas.Line(*from, *to, Ink::Grid, false);
  };
  for (double n = x0; n <= x1; ++n) line(n * gridStep, z0 * gridStep, n * gridStep, z1 * gridStep);
  for (double n = z0; n <= z1; ++n) line(x0 * gridStep, n * gridStep, x1 * gridStep, n * gridStep);
}

std::optional<ViewAxes> HardpointView::CurrentAxes(Pane pane) const {
  if (currentItem < 0) return std::nullopt;
  std::optional<ViewAxes> current = AxesOf(pane, items[currentItem]);
  if (current && !Area(pane).Contains(current->origin)) current.reset();
  return current;
}

// A pane's markers other than the current one, as they are met: thinned,
// one per cell; of markers a few pixels apart only the first may get a name,
// the current one before all, thinned or not, so every output names the same
// ones.
struct HardpointView::MarkerPass {
  MarkerPass(const HardpointView& of, PaneDrawing& into, Pane in, bool thin,
             const std::optional<ViewAxes>& current)
      : view(of),
        drawing(into),
        thinMarkers(thin),
        projection(of.ProjectionOf(in)),
        hiding(in == Pane::Perspective ? of.HullOf(in) : nullptr),
        names(of.table ? of.table->Count() : 0),
        markers(of.Area(in), kMarkerCell),
        namedSpots(of.Area(in), kMarkerCell) {
    if (current) namedSpots.Take(current->origin);
  }

  void Visit(const Item& item, ViewPoint at) {
    if (thinMarkers && !markers.Take(at)) return;
    const std::optional<ViewAxes> axes = view.AxesOf(projection, item);
    if (!axes) return;
    const bool hidden = hiding && view.HiddenIn(hiding, item.position);
    drawing.Axes(*axes, false, hidden);
    drawing.Marker(axes->origin, item.index, hidden ? MarkerKind::Hidden : MarkerKind::Plain);
    if (item.index < names && namedSpots.Take(at)) named.push_back({axes->origin, item.index});
  }

  const HardpointView& view;
  PaneDrawing& drawing;
  bool thinMarkers;
  Projection projection;
  const Hull* hiding;  // the perspective pane's hull
  // Names are read at paint time; a table that shrank since Build loses
  // labels, never reads past its end.
  int names;
  Cells markers, namedSpots;
  std::vector<Named> named;  // in table order
};

std::vector<HardpointView::Named> HardpointView::PaintMarkers(
    PaneDrawing& drawing, Pane pane, const std::optional<ViewAxes>& current,
    bool thinMarkers) const {
  MarkerPass pass(*this, drawing, pane, thinMarkers, current);
  if (thinMarkers) {
    // The same markers, in the same order, as a pass over every item: the
    // others could only take a cell one of these took before them.
    for (const Sight::Spot& spot : SightOf(pane).spots)
      if (spot.item != currentItem) pass.Visit(items[spot.item], spot.at);
    return std::move(pass.named);
  }
  const ViewRect& a = Area(pane);
  for (int n = 0; n < static_cast<int>(items.size()); ++n) {
    if (n == currentItem) continue;
    const std::optional<ViewPoint> at = pass.projection.At(items[n].position);
    if (at && a.Contains(*at)) pass.Visit(items[n], *at);
  }
  return std::move(pass.named);
}

void HardpointView::PaintGhost(PaneDrawing& drawing, Pane pane,
                               const std::optional<ViewAxes>& current) const {
  const std::optional<ViewAxes> g = GhostAxes(pane);
  if (!g) return;
  drawing.Axes(*g, true);
  // Where the edit would move the current one from.
  if (current && (g->origin.x != current->origin.x || g->origin.y != current->origin.y))
    drawing.Line(current->origin, g->origin, Ink::Current, true);
  drawing.Marker(g->origin, -1, MarkerKind::Ghost);
}

void HardpointView::PaintCurrent(PaneDrawing& drawing, const ViewAxes& current) const {
  drawing.Axes(current, false);
  drawing.Marker(current.origin, items[currentItem].index, MarkerKind::Current);
}

// The current one's name always shows, placed first; every other name only
// where it covers no name and no stroke.
void HardpointView::PaintNames(PaneDrawing& drawing, const std::optional<ViewAxes>& current,
                               const std::vector<Named>& named) const {
  ViewCanvas& canvas = drawing.Canvas();
  LabelRoom& room = drawing.Room();
  const int names = table ? table->Count() : 0;
  std::optional<ViewPoint> currentLabel;
  const int currentIndex = current ? items[currentItem].index : -1;
  if (current && currentIndex < names)
    currentLabel =
        room.Place(current->origin, canvas.TextWidth(table->NameAt(currentIndex), true), true);
  for (const Named& n : named) {
    // Where not even a sliver of a name has room, a wider one has none:
    // nothing to read or measure.
    if (room.Crowded(n.at)) continue;
    std::u16string name = table->NameAt(n.index);
    if (name.empty()) continue;
    if (std::optional<ViewPoint> at = room.Place(n.at, canvas.TextWidth(name, false), false))
      canvas.Label(*at, name, false);
  }
  if (currentLabel) canvas.Label(*currentLabel, table->NameAt(currentIndex), true);
}

HardpointView::SightKey HardpointView::SightKeyOf(Pane pane) const {
  // Everything Project reads for this pane, bit for bit, and the items.
  SightKey key{};
  std::size_t k = 0;
  auto add = [&](double v) { key[k++] = std::bit_cast<std::uint64_t>(v); };
  key[k++] = itemsRevision;
  for (int i = 0; i < 3; ++i) add(low[i]);
  for (int i = 0; i < 3; ++i) add(high[i]);
  add(scale);
  const ViewRect& a = Area(pane);
  for (double v : {a.x, a.y, a.width, a.height}) add(v);
  if (pane == Pane::Perspective) {
    for (int i = 0; i < 3; ++i) add(camera.right[i]);
    for (int i = 0; i < 3; ++i) add(camera.up[i]);
    for (int i = 0; i < 3; ++i) add(camera.eye[i]);
    add(camera.distance);
    add(camera.focal);
  }
  return key;
}

const HardpointView::Sight& HardpointView::SightOf(Pane pane) const {
  Sight& sight = sights[static_cast<int>(pane)];
  if (!sight.valid || sight.key != SightKeyOf(pane)) RenewSights();
  return sight;
}

// Every pane whose sight is stale, in one pass over the items: a change of
// the table or the fit makes them all stale, and the items run to megabytes.
void HardpointView::RenewSights() const {
  struct Pass {
    Pass(Sight& of, const ViewRect& pane, const Projection& p)
        : sight(of),
          area(pane),
          projection(p),
          cells(CellGrid::Edged(pane, kMarkerCell)),
          seen(cells.Count(), 0) {}
    Sight& sight;
    ViewRect area;
    Projection projection;
    CellGrid cells;
    std::vector<unsigned char> seen;  // per cell, spots taken, up to two
  };
  std::vector<Pass> passes;
  passes.reserve(kPaneCount);
  for (Pane p : kPanes) {
    Sight& stale = sights[static_cast<int>(p)];
    const SightKey key = SightKeyOf(p);
    if (stale.valid && stale.key == key) continue;
    stale.key = key;
    stale.valid = true;
    stale.spots.clear();
    passes.emplace_back(stale, Area(p), ProjectionOf(p));
  }
  for (int n = 0; n < static_cast<int>(items.size()); ++n) {
    for (Pass& pass : passes) {
      const std::optional<ViewPoint> at = pass.projection.At(items[n].position);
      if (!at || !pass.area.Contains(*at)) continue;
      unsigned char& here = pass.seen[pass.cells.At(at->x, at->y)];
      if (here >= 2) continue;
      ++here;
      pass.sight.spots.push_back({n, *at});
    }
  }
}
