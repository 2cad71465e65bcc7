#include "view/view_model.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <numbers>
#include <utility>

#include "hardpoints/utf.h"
#include "view/cell_grid.h"
#include "view/label_room.h"

namespace {

constexpr double kPaneGap = 4;
constexpr double kFitMargin = HardpointView::kAxisPixels + 4;
constexpr double kGridPixels = 40;        // the grid's step is at least this wide
constexpr double kMarkerCell = 3;         // one marker per cell when thinning
constexpr double kDefaultYaw = 0.5236;    // 30 degrees
constexpr double kDefaultPitch = 0.4363;  // 25 degrees
constexpr double kMaxPitch = 1.55;
constexpr double kOrbitPerPixel = 0.01;
constexpr double kZoomStep = 1.15;
constexpr double kMinZoom = 0.1, kMaxZoom = 50;

}  // namespace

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

namespace {

double Dot(const double a[3], const double b[3]) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

constexpr Ink kAxisInks[3] = {Ink::AxisX, Ink::AxisY, Ink::AxisZ};
constexpr double kTriadPixels = 22;
constexpr double kOriginPixels = 5;  // half the origin's cross
constexpr const char* kAxisLetters[3] = {"X", "Y", "Z"};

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
    case Ink::Hidden:
      return {185, 185, 182};
    case Ink::Hull:
      return {160, 176, 198};
  }
  return {};
}

double ScaleLength::Value() const { return mantissa * std::pow(10.0, exponent); }

std::string ScaleLength::Text() const {
  const std::string digit(1, static_cast<char>('0' + mantissa));
  if (exponent >= 0) return digit + std::string(static_cast<std::size_t>(exponent), '0');
  return "0." + std::string(static_cast<std::size_t>(-exponent - 1), '0') + digit;
}

ScaleLength RoundScaleLength(double unitsPerPixel, double targetPixels) {
  const double most = unitsPerPixel * targetPixels;
  // Far beyond what a fitted view of the allowed positions asks for.
  constexpr int kLowest = -12, kHighest = 12;
  if (!std::isfinite(most) || !(unitsPerPixel > 0) || !(targetPixels > 0)) return {};
  // A length that is round in decimal may miss by a rounding in binary.
  const double allowed = most * (1 + 1e-9);
  int exponent = static_cast<int>(std::floor(std::log10(allowed)));
  if (exponent < kLowest || exponent > kHighest) return {};
  if (std::pow(10.0, exponent) > allowed) --exponent;
  if (std::pow(10.0, exponent + 1) <= allowed) ++exponent;
  for (int m : {5, 2, 1}) {
    const ScaleLength length{m, exponent};
    if (length.Value() <= allowed) return length;
  }
  return {};
}

double ViewCanvas::TextWidth(std::u16string_view text, bool) {
  return HardpointView::kCharPixels * static_cast<double>(text.size());
}

void ViewCanvas::Image(ViewPoint, const ViewImage&) {}
void ViewCanvas::Plate(const ViewRect&) {}

ViewRect HardpointView::TextArea(ViewPoint baseline, double width) {
  return {baseline.x, baseline.y - kTextAscent, width, kTextAscent + kTextDescent};
}

std::optional<HardpointView::Item> HardpointView::ItemFrom(int index, const Matrix4& m,
                                                           Unusable* why) {
  Item item;
  item.index = index;
  Unusable found = Unusable::None;
  for (int k = 0; k < 3; ++k) {
    const double p = m.m[3][k];
    if (!std::isfinite(p)) {
      found = Unusable::NotFinite;
    } else if (std::fabs(p) > kMaxPosition && found == Unusable::None) {
      found = Unusable::TooLarge;
    }
    item.position[k] = p;
    for (int r = 0; r < 3; ++r) {
      const double a = m.m[r][k];
      if (!std::isfinite(a)) {
        found = Unusable::NotFinite;
      } else if (std::fabs(a) > kMaxOrientation && found == Unusable::None) {
        found = Unusable::TooLarge;
      }
      item.axes[r][k] = a;
    }
  }
  if (why) *why = found;
  if (found != Unusable::None) return std::nullopt;
  return item;
}

void HardpointView::Build(const HardpointTable& source, int current,
                          const std::optional<Matrix4>& ghostTransform) {
  table = &source;
  const int count = source.Count();
  if (source.Revision() != itemsRevision) {
    items.clear();
    leftOut = 0;
    // With room to spare: after an Add or a copy the items are refilled
    // where they were, not in fresh memory the system must clear first.
    if (const auto needed = static_cast<std::size_t>(count); items.capacity() < needed)
      items.reserve(needed + needed / 8 + 16);
    for (int k = 0; k < 3; ++k) {
      itemsLow[k] = std::numeric_limits<double>::infinity();
      itemsHigh[k] = -itemsLow[k];
    }
    for (int i = 0; i < count; ++i) {
      std::optional<Item> item = ItemFrom(i, source.TransformAt(i));
      if (!item) {
        ++leftOut;
        continue;
      }
      for (int k = 0; k < 3; ++k) {
        itemsLow[k] = std::min(itemsLow[k], item->position[k]);
        itemsHigh[k] = std::max(itemsHigh[k], item->position[k]);
      }
      items.push_back(*item);
    }
    itemsRevision = source.Revision();
  }

  currentItem = -1;
  currentUnusable = Unusable::None;
  ghost.reset();
  if (current >= 0 && current < count) {
    if (const Item* found = Find(current)) {
      currentItem = static_cast<int>(found - items.data());
    } else {
      ItemFrom(current, source.TransformAt(current), &currentUnusable);
    }
    if (ghostTransform) ghost = ItemFrom(-1, *ghostTransform);
  }

  Bound();
}

void HardpointView::Bound() {
  const double none = std::numeric_limits<double>::infinity();
  for (int k = 0; k < 3; ++k) {
    low[k] = items.empty() ? none : itemsLow[k];
    high[k] = items.empty() ? -none : itemsHigh[k];
    if (ghost) {
      low[k] = std::min(low[k], ghost->position[k]);
      high[k] = std::max(high[k], ghost->position[k]);
    }
    if (model) {
      low[k] = std::min(low[k], modelLow[k]);
      high[k] = std::max(high[k], modelHigh[k]);
    }
  }
  if (items.empty() && !ghost && !model) {
    for (int k = 0; k < 3; ++k) low[k] = high[k] = 0;
  }
  Fit();
}

void HardpointView::SetModel(std::shared_ptr<const ModelMesh> placed, std::string words) {
  model = placed && placed->TriangleCount() > 0 ? std::move(placed) : nullptr;
  modelWords = model ? std::move(words) : std::string();
  ++modelSerial;
  for (Hull& hull : hulls) hull = Hull{};
  if (model) {
    // The triangles' corners only: a vertex no triangle uses is not drawn.
    for (int k = 0; k < 3; ++k) {
      modelLow[k] = std::numeric_limits<double>::infinity();
      modelHigh[k] = -modelLow[k];
    }
    const std::size_t vertices = model->VertexCount();
    for (std::uint32_t v : model->triangles) {
      if (v >= vertices) continue;
      for (int k = 0; k < 3; ++k) {
        const double c = model->positions[std::size_t(v) * 3 + std::size_t(k)];
        modelLow[k] = std::min(modelLow[k], c);
        modelHigh[k] = std::max(modelHigh[k], c);
      }
    }
    if (!(modelLow[0] <= modelHigh[0])) {
      model.reset();
      modelWords.clear();
    }
  }
  Bound();
}

void HardpointView::SetNote(Pane pane, std::string text) {
  notePane = pane;
  note = std::move(text);
}

HullProjection HardpointView::HullProjectionOf(Pane pane) const {
  const ViewRect& a = Area(pane);
  HullProjection p;
  p.left = a.x;
  p.top = a.y;
  p.cx = a.x + a.width / 2;
  p.cy = a.y + a.height / 2;
  for (int k = 0; k < 3; ++k) p.centre[k] = (low[k] + high[k]) / 2;
  p.scale = scale;
  if (pane == Pane::Perspective) {
    p.perspective = true;
    for (int k = 0; k < 3; ++k) {
      p.right[k] = camera.right[k];
      p.up[k] = camera.up[k];
      p.toward[k] = camera.eye[k];
    }
    p.distance = camera.distance;
    p.focal = camera.focal;
    p.nearest = 0.05 * camera.distance;  // as Projection::At
    return p;
  }
  // The flat panes as the perspective one sees them at no orbit (from
  // behind, X right and Y up): the top one from above, the side one from +X.
  const Plane plane = PlaneOf(pane);
  p.right[plane.across] = 1;
  p.up[plane.up] = 1;
  if (pane == Pane::Top) {
    p.toward[1] = 1;
  } else if (pane == Pane::Front) {
    p.toward[2] = -1;
  } else {
    p.toward[0] = 1;
  }
  return p;
}

const HardpointView::Hull* HardpointView::HullOf(Pane pane) const {
  if (!model) return nullptr;
  Hull& hull = hulls[static_cast<int>(pane)];
  SightKey key = SightKeyOf(pane);
  key[0] = modelSerial;  // not the table's revision: the hull is not the table's
  if (hull.valid && hull.key == key) return &hull;
  const ViewRect& a = Area(pane);
  const double most = kMaxHullPixels;
  const int width = static_cast<int>(std::ceil(std::clamp(a.width, 0.0, most + 1)));
  const int height = static_cast<int>(std::ceil(std::clamp(a.height, 0.0, most + 1)));
  const Rgb base = InkColour(Ink::Hull);
  hull.picture = RasteriseHull(*model, HullProjectionOf(pane), width, height, base.r, base.g, base.b);
  hull.key = key;
  hull.valid = true;
  ++hullDraws;
  return &hull;
}

const ViewImage* HardpointView::HullImage(Pane pane) const {
  const Hull* hull = HullOf(pane);
  return hull ? &hull->picture.image : nullptr;
}

bool HardpointView::HiddenIn(const Hull* hull, const double p[3]) const {
  if (!hull || hull->picture.image.width <= 0) return false;
  const HullProjection projection = HullProjectionOf(Pane::Perspective);
  const double depth = 1 / NearnessOf(projection, p);
  if (!(depth > 0) || !std::isfinite(depth)) return false;
  const std::optional<ViewPoint> at = Project(Pane::Perspective, p);
  if (!at) return false;
  const double x = std::floor(at->x - projection.left), y = std::floor(at->y - projection.top);
  const ViewImage& image = hull->picture.image;
  if (!(x >= 0 && y >= 0 && x < image.width && y < image.height)) return false;
  const float hullNearness = hull->picture.nearness[std::size_t(y) * std::size_t(image.width) + std::size_t(x)];
  if (!(hullNearness > 0)) return false;
  // A point on the surface is not hidden by it: a couple of pixels' worth
  // of depth, at the point's distance, counts as the surface.
  const double slack = 2 * depth / camera.focal;
  return 1 / double(hullNearness) < depth - slack;
}

bool HardpointView::HiddenByHull(const double p[3]) const {
  return HiddenIn(HullOf(Pane::Perspective), p);
}

std::optional<HardpointView::Ray> HardpointView::RayAt(ViewPoint at) const {
  const std::optional<Pane> pane = PaneAt(at);
  if (!pane) return std::nullopt;
  const HullProjection p = HullProjectionOf(*pane);
  Ray ray;
  if (p.perspective) {
    const double u = (at.x - p.cx) / p.focal, v = (p.cy - at.y) / p.focal;
    double length = 0;
    for (int k = 0; k < 3; ++k) {
      ray.origin[k] = p.centre[k] + p.distance * p.toward[k];
      ray.direction[k] = u * p.right[k] + v * p.up[k] - p.toward[k];
      length += ray.direction[k] * ray.direction[k];
    }
    length = std::sqrt(length);
    if (!(length > 0) || !std::isfinite(length)) return std::nullopt;
    for (double& d : ray.direction) d /= length;
    return ray;
  }
  // From outside everything shown, straight into the pane.
  double radius = 0;
  for (int k = 0; k < 3; ++k) radius += (high[k] - low[k]) * (high[k] - low[k]);
  const double back = std::sqrt(radius) + 1;
  const double u = (at.x - p.cx) / p.scale, v = (p.cy - at.y) / p.scale;
  for (int k = 0; k < 3; ++k) {
    ray.origin[k] = p.centre[k] + u * p.right[k] + v * p.up[k] + back * p.toward[k];
    ray.direction[k] = -p.toward[k];
  }
  for (double c : ray.origin)
    if (!std::isfinite(c)) return std::nullopt;
  return ray;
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
  // A flat scene still gets a sensible scale; an empty or single-point one
  // shows a unit around it.
  const double least = largest > 0 ? std::max(largest * 0.05, 1e-3) : 1;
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

ScaleLength HardpointView::ScaleBar() const {
  return RoundScaleLength(1 / scale, Area(Pane::Top).width / 4);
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

HardpointView::Projection HardpointView::ProjectionOf(Pane pane) const {
  const ViewRect& a = Area(pane);
  Projection projection;
  projection.perspective = pane == Pane::Perspective;
  projection.cx = a.x + a.width / 2;
  projection.cy = a.y + a.height / 2;
  const Plane plane = PlaneOf(pane);
  projection.across = plane.across;
  projection.up = plane.up;
  for (int k = 0; k < 3; ++k) projection.centre[k] = (low[k] + high[k]) / 2;
  projection.scale = scale;
  projection.camera = &camera;
  return projection;
}

inline std::optional<ViewPoint> HardpointView::Projection::At(const double p[3]) const {
  if (!perspective) {
    return ViewPoint{cx + (p[across] - centre[across]) * scale, cy - (p[up] - centre[up]) * scale};
  }
  const Camera& c = *camera;
  double d[3];
  for (int k = 0; k < 3; ++k) d[k] = p[k] - centre[k];
  const double depth = c.distance - Dot(d, c.eye);
  if (depth < 0.05 * c.distance) return std::nullopt;
  return ViewPoint{cx + c.focal * Dot(d, c.right) / depth, cy - c.focal * Dot(d, c.up) / depth};
}

std::optional<ViewPoint> HardpointView::Project(Pane pane, const double p[3]) const {
  return ProjectionOf(pane).At(p);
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

int HardpointView::HitTest(ViewPoint p, int* within) const {
  if (within) *within = 0;
  const std::optional<Pane> pane = PaneAt(p);
  if (!pane) return -1;
  int best = -1;
  bool bestIsCurrent = false;
  constexpr double kReach = kHitRadius * kHitRadius;
  double bestDistance = kReach;
  const Projection projection = ProjectionOf(*pane);
  for (int n = 0; n < static_cast<int>(items.size()); ++n) {
    const Item& item = items[static_cast<std::size_t>(n)];
    const std::optional<ViewPoint> at = projection.At(item.position);
    if (!at) continue;
    const double dx = at->x - p.x, dy = at->y - p.y;
    const double distance = dx * dx + dy * dy;
    if (distance > kReach) continue;
    if (within) ++*within;
    // The current one is drawn on top of the rest: what is under the
    // pointer there is it, wherever others lie within reach.
    if (bestIsCurrent) continue;
    if (n == currentItem || best < 0 || distance < bestDistance) {
      best = item.index;
      bestDistance = distance;
      bestIsCurrent = n == currentItem;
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
  if (sight.valid && sight.key == SightKeyOf(pane)) return sight;
  // Every pane whose sight is stale, in one pass over the items: a change of
  // the table or the fit makes them all stale, and the items run to
  // megabytes.
  struct Pass {
    Pass(Sight& of, const ViewRect& pane, const Projection& p)
        : sight(of), area(pane), projection(p), cells(CellGrid::Edged(pane, kMarkerCell)), seen(cells.Count(), 0) {}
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
  return sight;
}

void HardpointView::PaintPane(ViewCanvas& canvas, Pane pane, bool thinMarkers) const {
  const ViewRect& a = Area(pane);
  canvas.BeginPane(pane, a);
  PaintGrid(canvas, pane);
  // The hull over the grid, under everything else.
  const Hull* hull = HullOf(pane);
  if (hull && hull->picture.image.width > 0) canvas.Image({a.x, a.y}, hull->picture.image);
  const Hull* hiding = pane == Pane::Perspective ? hull : nullptr;

  Room room(a);
  auto drawAxes = [&](const ViewAxes& axes, bool dashed, bool faded = false) {
    for (int r = 0; r < 3; ++r)
      canvas.Line(axes.origin, axes.ends[r], faded ? Ink::Hidden : kAxisInks[r], dashed);
    room.TakeAxes(axes);
  };
  // Names are read at paint time; a table that shrank since Build loses
  // labels, never reads past its end.
  const int names = table ? table->Count() : 0;
  Cells markers(a, kMarkerCell);
  std::optional<ViewAxes> current;
  if (currentItem >= 0) {
    current = AxesOf(pane, items[currentItem]);
    if (current && !a.Contains(current->origin)) current.reset();
  }
  // Of markers a few pixels apart only the first gets a name, the current
  // one before all, thinned or not, so every output names the same ones.
  Cells namedSpots(a, kMarkerCell);
  if (current) namedSpots.Take(current->origin);
  // The markers that may get a name, in table order.
  struct Named {
    ViewPoint at;
    int index;
  };
  std::vector<Named> named;
  auto drawItem = [&](const Item& item, ViewPoint at) {
    if (thinMarkers && !markers.Take(at)) return;
    const std::optional<ViewAxes> axes = AxesOf(pane, item);
    if (!axes) return;
    const bool hidden = HiddenIn(hiding, item.position);
    drawAxes(*axes, false, hidden);
    canvas.Marker(axes->origin, item.index, hidden ? MarkerKind::Hidden : MarkerKind::Plain);
    room.TakeMarker(axes->origin);
    if (item.index < names && namedSpots.Take(at))
      named.push_back({axes->origin, item.index});
  };
  if (thinMarkers) {
    // The same markers, in the same order, as a pass over every item: the
    // others could only take a cell one of these took before them.
    for (const Sight::Spot& spot : SightOf(pane).spots)
      if (spot.item != currentItem) drawItem(items[spot.item], spot.at);
  } else {
    const Projection projection = ProjectionOf(pane);
    for (int n = 0; n < static_cast<int>(items.size()); ++n) {
      if (n == currentItem) continue;
      const std::optional<ViewPoint> at = projection.At(items[n].position);
      if (at && a.Contains(*at)) drawItem(items[n], *at);
    }
  }
  if (std::optional<ViewAxes> g = GhostAxes(pane)) {
    drawAxes(*g, true);
    // Where the edit would move the current one from.
    if (current && (g->origin.x != current->origin.x || g->origin.y != current->origin.y)) {
      canvas.Line(current->origin, g->origin, Ink::Current, true);
      room.TakeStroke(current->origin, g->origin);
    }
    canvas.Marker(g->origin, -1, MarkerKind::Ghost);
    room.TakeMarker(g->origin);
  }
  if (current) {
    drawAxes(*current, false);
    canvas.Marker(current->origin, items[currentItem].index, MarkerKind::Current);
    room.TakeMarker(current->origin);
  }
  PaintGuides(canvas, pane, room);
  room.Settle();

  // The current one's name always shows, placed first; every other name
  // only where it covers no name and no stroke.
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
  canvas.EndPane();
}

// What tells how to read the pane: its title, the axes' directions, the
// origin, the scale, what the marks mean and what could not be drawn.
void HardpointView::PaintGuides(ViewCanvas& canvas, Pane pane, Room& room) const {
  const ViewRect& a = Area(pane);
  const double bottom = a.y + a.height - 6;
  // Captions are ASCII, in the bold font.
  auto width = [&](const std::string& text) { return canvas.TextWidth(ToUtf16(text), true); };
  auto caption = [&](ViewPoint at, const std::string& text) {
    canvas.Caption(at, text);
    room.TakeCaption(TextArea(at, width(text)));
  };
  // Texts that say what the pane holds read over the markers under them.
  auto plate = [&](const ViewRect& r) {
    canvas.Plate({r.x - 2, r.y - 1, r.width + 4, r.height + 2});
  };
  auto plated = [&](ViewPoint at, const std::string& text) {
    plate(TextArea(at, width(text)));
    caption(at, text);
  };
  auto line = [&](ViewPoint from, ViewPoint to, Ink ink, bool dashed) {
    canvas.Line(from, to, ink, dashed);
    room.TakeStroke(from, to);
  };
  caption({a.x + 6, a.y + 14}, PaneTitle(pane));
  // Under the title, each on a line of its own: what else is drawn and
  // what is left out.
  double column = a.y + 14;
  if (pane == notePane && !note.empty()) {
    column += kLineStep;
    plated({a.x + 6, column}, note);
  }
  if (pane == Pane::Perspective) {
    if (model) {
      column += kLineStep;
      plated({a.x + 6, column}, "model: " + modelWords);
    }
    if (leftOut > 0) {
      column += kLineStep;
      plated({a.x + 6, column}, std::to_string(leftOut) + " left out: not finite or too large");
    }
  }

  // The triad: each axis's + direction as this pane shows it, the
  // perspective one foreshortened by the camera.
  const bool flat = pane != Pane::Perspective;
  const double inset = flat ? 14 : 34;
  const ViewPoint hub{a.x + inset, a.y + a.height - inset};
  for (int k = 0; k < 3; ++k) {
    double dx = 0, dy = 0;
    if (flat) {
      const Plane plane = PlaneOf(pane);
      if (k == plane.across) {
        dx = 1;
      } else if (k == plane.up) {
        dy = -1;
      } else {
        continue;  // straight out of the pane
      }
    } else {
      dx = camera.right[k];
      dy = -camera.up[k];
    }
    const ViewPoint tip{hub.x + kTriadPixels * dx, hub.y + kTriadPixels * dy};
    line(hub, tip, kAxisInks[k], false);
    const double length = std::hypot(dx, dy);
    const double ux = length > 1e-3 ? dx / length : 0, uy = length > 1e-3 ? dy / length : 0;
    caption({tip.x + 8 * ux - width(kAxisLetters[k]) / 2, tip.y + 8 * uy + 4}, kAxisLetters[k]);
  }

  // Nothing to place, nothing to measure from.
  if (!items.empty() || ghost) {
    const double zero[3] = {0, 0, 0};
    if (const std::optional<ViewPoint> o = Project(pane, zero); o && a.Contains(*o)) {
      line({o->x - kOriginPixels, o->y}, {o->x + kOriginPixels, o->y}, Ink::Frame, false);
      line({o->x, o->y - kOriginPixels}, {o->x, o->y + kOriginPixels}, Ink::Frame, false);
    }
  }

  if (flat) {
    const ScaleLength bar = ScaleBar();
    const double pixels = bar.Value() * scale;
    if (pixels >= 1 && pixels <= a.width - 20) {
      const double right = a.x + a.width - 10, y = a.y + a.height - 10;
      const double left = right - pixels;
      line({left, y}, {right, y}, Ink::Text, false);
      line({left, y - 3}, {left, y + 3}, Ink::Text, false);
      line({right, y - 3}, {right, y + 3}, Ink::Text, false);
      const std::string text = bar.Text();
      caption({(left + right) / 2 - width(text) / 2, y - 6}, text);
    }
  } else {
    // The legend, right of the triad, wrapped to as many lines as the pane
    // needs; each entry a swatch of the mark's colour and a word.
    struct Entry {
      Ink ink;
      bool dashed;
      const char* text;
      bool newLine = false;  // starts a line of its own group
    };
    // A marker's strokes are its own axes: +Z is the way it points (Pitch
    // -90 turns it straight up), +Y its up, +X its right.
    constexpr Entry kLegend[] = {{Ink::Marker, false, "hardpoint"},
                                 {Ink::Current, false, "current"},
                                 {Ink::Current, true, "edit not applied"},
                                 {Ink::AxisZ, false, "forward", true},
                                 {Ink::AxisY, false, "up"},
                                 {Ink::AxisX, false, "right"}};
    constexpr int kEntries = static_cast<int>(std::size(kLegend));
    constexpr double kSwatch = 12, kAfterSwatch = 4, kBetween = 12;
    const double left = a.x + 2 * inset + 2, right = a.x + a.width - 6;
    std::vector<std::vector<int>> lines(1);
    double x = left;
    for (int e = 0; e < kEntries; ++e) {
      const double entryWidth = kSwatch + kAfterSwatch + width(kLegend[e].text);
      if ((x + entryWidth > right || kLegend[e].newLine) && !lines.back().empty()) {
        lines.emplace_back();
        x = left;
      }
      lines.back().push_back(e);
      x += entryWidth + kBetween;
    }
    double baseline = bottom - kLineStep * static_cast<double>(lines.size() - 1);
    for (const std::vector<int>& entries : lines) {
      double end = left;
      for (int e : entries) end += kSwatch + kAfterSwatch + width(kLegend[e].text) + kBetween;
      plate(TextArea({left, baseline}, end - kBetween - left));
      x = left;
      for (int e : entries) {
        const Entry& entry = kLegend[e];
        const double middle = baseline - 4;
        if (entry.dashed) {
          line({x, middle}, {x + kSwatch, middle}, entry.ink, true);
        } else {
          for (double dy : {-2.0, 0.0, 2.0})
            line({x, middle + dy}, {x + kSwatch, middle + dy}, entry.ink, false);
        }
        const std::string text = entry.text;
        caption({x + kSwatch + kAfterSwatch, baseline}, text);
        x += kSwatch + kAfterSwatch + width(text) + kBetween;
      }
      baseline += kLineStep;
    }
  }

  // What cannot be drawn, said in words in the middle of the pane.
  std::string state;
  if (items.empty() && leftOut == 0) {
    state = "No hardpoints";
  } else if (currentUnusable == Unusable::NotFinite) {
    state = "Current hardpoint is not finite";
  } else if (currentUnusable == Unusable::TooLarge) {
    state = "Current hardpoint is out of range";
  }
  if (!state.empty()) {
    // In the middle, but above the triad's letters and below the texts
    // under the title, should the pane be that small (under the title
    // first, where it is too small for both).
    const double triadTop = hub.y - kTriadPixels - 8 - kTextAscent - 2;
    const double baseline =
        std::max(std::min(a.y + a.height / 2 + 4, triadTop - kTextDescent - 1), column + kLineStep);
    plated({a.x + a.width / 2 - width(state) / 2, baseline}, state);
  }
}
