#include "view/view_model.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

namespace {

constexpr double kPaneGap = 4;
constexpr double kFitMargin = HardpointView::kAxisPixels + 4;
constexpr double kGridPixels = 40;  // the grid's step is at least this wide
constexpr double kLabelCell = 6;
constexpr double kLabelHeight = 11;
constexpr double kMarkerCell = 3;         // one marker per cell when thinning
constexpr double kDefaultYaw = 0.5236;    // 30 degrees
constexpr double kDefaultPitch = 0.4363;  // 25 degrees
constexpr double kMaxPitch = 1.55;
constexpr double kOrbitPerPixel = 0.01;
constexpr double kZoomStep = 1.15;
constexpr double kMinZoom = 0.1, kMaxZoom = 50;

// The flat panes: which coordinate runs across (to the right) and which runs
// up.
struct Plane {
  int across, up;
};
Plane PlaneOf(Pane pane) {
  switch (pane) {
    case Pane::Top:
      return {0, 2};
    case Pane::Front:
      return {0, 1};
    default:
      return {2, 1};
  }
}

double Dot(const double a[3], const double b[3]) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

// Cells of a pane, each taken at most once: what keeps painting bounded by the
// pane's size.
class Cells {
 public:
  Cells(const ViewRect& pane, double cellSize)
      : area(pane),
        size(cellSize),
        columns(static_cast<int>(std::max(0.0, pane.width) / cellSize) + 1),
        rows(static_cast<int>(std::max(0.0, pane.height) / cellSize) + 1),
        taken(static_cast<std::size_t>(columns) * rows, false) {}

  // Takes every cell the box from corner (left, top) of width x height
  // touches; false, with nothing taken, when one of them is taken already.
  bool Take(double left, double top, double width, double height) {
    const int c0 = Column(left), c1 = Column(left + width);
    const int r0 = Row(top), r1 = Row(top + height);
    for (int r = r0; r <= r1; ++r)
      for (int c = c0; c <= c1; ++c)
        if (taken[Index(c, r)]) return false;
    for (int r = r0; r <= r1; ++r)
      for (int c = c0; c <= c1; ++c) taken[Index(c, r)] = true;
    return true;
  }

 private:
  int Column(double x) const {
    return std::clamp(static_cast<int>((x - area.x) / size), 0, columns - 1);
  }
  int Row(double y) const { return std::clamp(static_cast<int>((y - area.y) / size), 0, rows - 1); }
  std::size_t Index(int column, int row) const {
    return static_cast<std::size_t>(row) * columns + column;
  }
  ViewRect area;
  double size;
  int columns, rows;
  std::vector<bool> taken;
};

// A label's room: its text's width at about 6.5 pixels a character, a line
// high, above and right of its marker's centre.
bool TakeLabel(Cells& cells, ViewPoint at, std::size_t length) {
  const double width = 6.5 * static_cast<double>(std::min<std::size_t>(length, 24));
  return cells.Take(at.x, at.y - kLabelHeight, width, kLabelHeight);
}

ViewPoint LabelPoint(ViewPoint marker) {
  return {marker.x + HardpointView::kMarkerRadius + 3, marker.y - HardpointView::kMarkerRadius};
}

}  // namespace

bool ViewRect::Contains(ViewPoint p) const {
  return p.x >= x && p.x < x + width && p.y >= y && p.y < y + height;
}

const char* PaneTitle(Pane pane) {
  switch (pane) {
    case Pane::Top:
      return "Top (X-Z)";
    case Pane::Front:
      return "Front (X-Y)";
    case Pane::Side:
      return "Side (Z-Y)";
    default:
      return "Perspective";
  }
}

Rgb InkColour(Ink ink) {
  switch (ink) {
    case Ink::Background:
      return {250, 250, 247};
    case Ink::Frame:
      return {150, 150, 150};
    case Ink::Grid:
      return {222, 222, 218};
    case Ink::Text:
      return {40, 40, 40};
    case Ink::AxisX:
      return {215, 40, 40};
    case Ink::AxisY:
      return {30, 150, 40};
    case Ink::AxisZ:
      return {40, 80, 220};
    case Ink::Marker:
      return {70, 70, 70};
    case Ink::Current:
      return {240, 150, 0};
    case Ink::Ghost:
      return {150, 60, 200};
  }
  return {};
}

std::optional<HardpointView::Item> HardpointView::ItemFrom(int index, const Matrix4& m) {
  Item item;
  item.index = index;
  for (int k = 0; k < 3; ++k) {
    const double p = m.m[3][k];
    if (!std::isfinite(p) || std::fabs(p) > kMaxPosition) return std::nullopt;
    item.position[k] = p;
    for (int r = 0; r < 3; ++r) {
      const double a = m.m[r][k];
      if (!std::isfinite(a) || std::fabs(a) > kMaxOrientation) return std::nullopt;
      item.axes[r][k] = a;
    }
  }
  return item;
}

void HardpointView::Build(const HardpointTable& source, int current,
                          const std::optional<Matrix4>& ghostTransform) {
  table = &source;
  items.clear();
  currentItem = -1;
  ghost.reset();
  leftOut = 0;
  const int count = source.Count();
  items.reserve(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) {
    std::optional<Item> item = ItemFrom(i, source.TransformAt(i));
    if (!item) {
      ++leftOut;
      continue;
    }
    if (i == current) currentItem = static_cast<int>(items.size());
    items.push_back(*item);
  }
  if (current >= 0 && current < count && ghostTransform) ghost = ItemFrom(-1, *ghostTransform);

  for (int k = 0; k < 3; ++k) {
    low[k] = std::numeric_limits<double>::infinity();
    high[k] = -low[k];
  }
  auto widen = [this](const Item& item) {
    for (int k = 0; k < 3; ++k) {
      low[k] = std::min(low[k], item.position[k]);
      high[k] = std::max(high[k], item.position[k]);
    }
  };
  for (const Item& item : items) widen(item);
  if (ghost) widen(*ghost);
  if (items.empty() && !ghost) {
    for (int k = 0; k < 3; ++k) low[k] = high[k] = 0;
  }
  Fit();
}

void HardpointView::Layout(double width, double height) {
  const double w = std::max(0.0, (width - kPaneGap) / 2);
  const double h = std::max(0.0, (height - kPaneGap) / 2);
  areas[static_cast<int>(Pane::Top)] = {0, 0, w, h};
  areas[static_cast<int>(Pane::Perspective)] = {w + kPaneGap, 0, w, h};
  areas[static_cast<int>(Pane::Front)] = {0, h + kPaneGap, w, h};
  areas[static_cast<int>(Pane::Side)] = {w + kPaneGap, h + kPaneGap, w, h};
  Fit();
}

// One scale for the three flat panes: the largest at which every pane holds
// the whole scene, axes included.
void HardpointView::Fit() {
  double extent[3];
  double largest = 0;
  for (int k = 0; k < 3; ++k) largest = std::max(largest, high[k] - low[k]);
  // A flat or single-point scene still gets a sensible scale.
  const double least = std::max(largest * 0.05, 1e-3);
  for (int k = 0; k < 3; ++k) extent[k] = std::max(high[k] - low[k], least);
  scale = std::numeric_limits<double>::infinity();
  for (Pane pane : {Pane::Top, Pane::Front, Pane::Side}) {
    const ViewRect& a = Area(pane);
    const Plane plane = PlaneOf(pane);
    scale = std::min(scale, std::max(1.0, a.width - 2 * kFitMargin) / extent[plane.across]);
    scale = std::min(scale, std::max(1.0, a.height - 2 * kFitMargin) / extent[plane.up]);
  }
  const double raw = kGridPixels / scale;
  const double decade = std::pow(10.0, std::floor(std::log10(raw)));
  gridStep = 10 * decade;
  for (double m : {1.0, 2.0, 5.0}) {
    if (m * decade >= raw) {
      gridStep = m * decade;
      break;
    }
  }
  camera = MakeCamera();
}

void HardpointView::Orbit(double dxPixels, double dyPixels) {
  orbitYaw = std::remainder(orbitYaw + dxPixels * kOrbitPerPixel, 2 * std::numbers::pi);
  orbitPitch = std::clamp(orbitPitch + dyPixels * kOrbitPerPixel, -kMaxPitch - kDefaultPitch,
                          kMaxPitch - kDefaultPitch);
  camera = MakeCamera();
}

void HardpointView::Zoom(double steps) {
  zoom = std::clamp(zoom * std::pow(kZoomStep, steps), kMinZoom, kMaxZoom);
  camera = MakeCamera();
}

void HardpointView::ResetCamera() {
  orbitYaw = 0;
  orbitPitch = 0;
  zoom = 1;
  camera = MakeCamera();
}

// The camera circles the scene's centre; at no orbit it looks from behind
// and above, with X to the right and Y up as in the front pane.
HardpointView::Camera HardpointView::MakeCamera() const {
  const double yaw = kDefaultYaw + orbitYaw;
  const double pitch = kDefaultPitch + orbitPitch;
  Camera c{};
  c.eye[0] = std::cos(pitch) * std::sin(yaw);
  c.eye[1] = std::sin(pitch);
  c.eye[2] = -std::cos(pitch) * std::cos(yaw);
  c.right[0] = std::cos(yaw);
  c.right[1] = 0;
  c.right[2] = std::sin(yaw);
  c.up[0] = c.right[1] * c.eye[2] - c.right[2] * c.eye[1];
  c.up[1] = c.right[2] * c.eye[0] - c.right[0] * c.eye[2];
  c.up[2] = c.right[0] * c.eye[1] - c.right[1] * c.eye[0];
  double radius = 0;
  for (int k = 0; k < 3; ++k) {
    const double half = std::max(high[k] - low[k], kAxisPixels / scale) / 2;
    radius += half * half;
  }
  radius = std::sqrt(radius);
  c.distance = 3 * radius;
  const ViewRect& a = Area(Pane::Perspective);
  const double half = std::max(1.0, std::min(a.width, a.height) / 2 - 10);
  c.focal = half * std::sqrt(c.distance * c.distance - radius * radius) / radius * zoom;
  return c;
}

std::optional<ViewPoint> HardpointView::Project(Pane pane, const double p[3]) const {
  const ViewRect& a = Area(pane);
  const double cx = a.x + a.width / 2, cy = a.y + a.height / 2;
  if (pane != Pane::Perspective) {
    const Plane plane = PlaneOf(pane);
    const double midAcross = (low[plane.across] + high[plane.across]) / 2;
    const double midUp = (low[plane.up] + high[plane.up]) / 2;
    return ViewPoint{cx + (p[plane.across] - midAcross) * scale,
                     cy - (p[plane.up] - midUp) * scale};
  }
  const Camera& c = camera;
  double d[3];
  for (int k = 0; k < 3; ++k) d[k] = p[k] - (low[k] + high[k]) / 2;
  const double depth = c.distance - Dot(d, c.eye);
  if (depth < 0.05 * c.distance) return std::nullopt;
  return ViewPoint{cx + c.focal * Dot(d, c.right) / depth, cy - c.focal * Dot(d, c.up) / depth};
}

std::optional<ViewAxes> HardpointView::AxesOf(Pane pane, const Item& item) const {
  std::optional<ViewPoint> origin = Project(pane, item.position);
  if (!origin) return std::nullopt;
  ViewAxes axes{*origin, {}};
  const double length = kAxisPixels / scale;
  for (int r = 0; r < 3; ++r) {
    double end[3];
    for (int k = 0; k < 3; ++k) end[k] = item.position[k] + length * item.axes[r][k];
    std::optional<ViewPoint> e = Project(pane, end);
    if (!e) return std::nullopt;
    axes.ends[r] = *e;
  }
  return axes;
}

const HardpointView::Item* HardpointView::Find(int index) const {
  auto it = std::lower_bound(items.begin(), items.end(), index,
                             [](const Item& item, int i) { return item.index < i; });
  return it != items.end() && it->index == index ? &*it : nullptr;
}

std::optional<ViewAxes> HardpointView::AxesOf(Pane pane, int index) const {
  const Item* item = Find(index);
  return item ? AxesOf(pane, *item) : std::nullopt;
}

std::optional<ViewAxes> HardpointView::GhostAxes(Pane pane) const {
  return ghost ? AxesOf(pane, *ghost) : std::nullopt;
}

std::optional<Pane> HardpointView::PaneAt(ViewPoint p) const {
  for (Pane pane : kPanes)
    if (Area(pane).Contains(p)) return pane;
  return std::nullopt;
}

int HardpointView::HitTest(ViewPoint p) const {
  const std::optional<Pane> pane = PaneAt(p);
  if (!pane) return -1;
  int best = -1;
  double bestDistance = kHitRadius * kHitRadius;
  for (const Item& item : items) {
    const std::optional<ViewPoint> at = Project(*pane, item.position);
    if (!at) continue;
    const double dx = at->x - p.x, dy = at->y - p.y;
    const double distance = dx * dx + dy * dy;
    if (distance <= bestDistance && (best < 0 || distance < bestDistance)) {
      best = item.index;
      bestDistance = distance;
    }
  }
  return best;
}

void HardpointView::Paint(ViewCanvas& canvas, bool thinMarkers) const {
  for (Pane pane : kPanes) PaintPane(canvas, pane, thinMarkers);
}

void HardpointView::PaintGrid(ViewCanvas& canvas, Pane pane) const {
  const ViewRect& a = Area(pane);
  // Enough lines to cover the pane at the fitted scale; more would mean a
  // broken fit, and then no grid beats an endless one.
  constexpr int kMaxLines = 400;
  if (pane != Pane::Perspective) {
    const Plane plane = PlaneOf(pane);
    for (int which = 0; which < 2; ++which) {
      const int k = which == 0 ? plane.across : plane.up;
      const double mid = (low[k] + high[k]) / 2;
      const double half = (which == 0 ? a.width : a.height) / 2 / scale;
      const double first = std::ceil((mid - half) / gridStep);
      const double last = std::floor((mid + half) / gridStep);
      if (!(last - first < kMaxLines)) continue;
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
    return;
  }
  // A floor under the scene: the same step on the X-Z plane at the lowest Y.
  const double x0 = std::floor(low[0] / gridStep), x1 = std::ceil(high[0] / gridStep);
  const double z0 = std::floor(low[2] / gridStep), z1 = std::ceil(high[2] / gridStep);
  if (!(x1 - x0 < kMaxLines && z1 - z0 < kMaxLines)) return;
  auto line = [&](double ax, double az, double bx, double bz) {
    const double p[3] = {ax, low[1], az}, q[3] = {bx, low[1], bz};
    const std::optional<ViewPoint> from = Project(pane, p), to = Project(pane, q);
    if (from && to) canvas.Line(*from, *to, Ink::Grid, false);
  };
  for (double n = x0; n <= x1; ++n) line(n * gridStep, z0 * gridStep, n * gridStep, z1 * gridStep);
  for (double n = z0; n <= z1; ++n) line(x0 * gridStep, n * gridStep, x1 * gridStep, n * gridStep);
}

void HardpointView::PaintPane(ViewCanvas& canvas, Pane pane, bool thinMarkers) const {
  const ViewRect& a = Area(pane);
  canvas.BeginPane(pane, a);
  PaintGrid(canvas, pane);
  canvas.Caption({a.x + 6, a.y + 14}, PaneTitle(pane));

  constexpr Ink kAxisInks[3] = {Ink::AxisX, Ink::AxisY, Ink::AxisZ};
  auto drawAxes = [&](const ViewAxes& axes, bool dashed) {
    for (int r = 0; r < 3; ++r) canvas.Line(axes.origin, axes.ends[r], kAxisInks[r], dashed);
  };
  // Names are read at paint time; a table that shrank since Build loses
  // labels, never reads past its end.
  const int names = table ? table->Count() : 0;
  Cells labels(a, kLabelCell);
  Cells markers(a, kMarkerCell);
  // The current hardpoint's label always shows: its cells are taken first.
  std::optional<ViewAxes> current;
  if (currentItem >= 0) {
    current = AxesOf(pane, items[currentItem]);
    if (current && a.Contains(current->origin)) {
      const int index = items[currentItem].index;
      if (index < names)
        TakeLabel(labels, LabelPoint(current->origin), table->NameAt(index).size());
    } else {
      current.reset();
    }
  }
  for (int n = 0; n < static_cast<int>(items.size()); ++n) {
    if (n == currentItem) continue;
    const Item& item = items[n];
    const std::optional<ViewPoint> at = Project(pane, item.position);
    if (!at || !a.Contains(*at)) continue;
    if (thinMarkers && !markers.Take(at->x, at->y, 0, 0)) continue;
    const std::optional<ViewAxes> axes = AxesOf(pane, item);
    if (!axes) continue;
    drawAxes(*axes, false);
    canvas.Marker(axes->origin, item.index, MarkerKind::Plain);
    if (item.index >= names) continue;
    const ViewPoint label = LabelPoint(axes->origin);
    std::u16string name = table->NameAt(item.index);
    if (TakeLabel(labels, label, name.size())) canvas.Label(label, name, false);
  }
  if (std::optional<ViewAxes> g = GhostAxes(pane)) {
    drawAxes(*g, true);
    canvas.Marker(g->origin, -1, MarkerKind::Ghost);
  }
  if (current) {
    const int index = items[currentItem].index;
    drawAxes(*current, false);
    canvas.Marker(current->origin, index, MarkerKind::Current);
    if (index < names) canvas.Label(LabelPoint(current->origin), table->NameAt(index), true);
  }
  if (pane == Pane::Perspective && leftOut > 0) {
    canvas.Caption({a.x + 6, a.y + a.height - 6},
                   std::to_string(leftOut) + " left out: not finite or too large");
  }
  canvas.EndPane();
}
