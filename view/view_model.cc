/*
 * Turns a hardpoint table into positions in four panes and finds the marker under a click. Build
 * refills items when the table's revision differs, picks out the current item and the ghost, and
 * then Bound gathers the extents from which Fit derives the scale, the grid step and the camera.
 * Layout replaces only the pane areas and runs Fit again, so it may come before or after Build.
 * Drawing positions and hit tests share one projection, made on demand from low, high, scale and
 * camera, so a change to any of these has to be complete before the next query.
 */
#include "view/view_model.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <numbers>
#include <utility>

#include "view/projection.h"

namespace {

constexpr double kPaneGap = 4;
// Leaves room for the axes of a marker at the scene's edge: 18 pixels of axis and 4 to spare make
// 22 on each side.
constexpr double kFitMargin = HardpointView::kAxisPixels + 4;
constexpr double kGridPixels = 40;        // the grid's step is at least this wide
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

bool ViewRect::Contains(ViewPoint p) const {
  // The right and bottom edges are outside, so an area without width or height contains no point.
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
  // One zero fewer than the negated exponent follows the point: 5 x 10^-2 gives one zero, hence
  // 0.05.
  return "0." + std::string(static_cast<std::size_t>(-exponent - 1), '0') + digit;
}

ScaleLength RoundScaleLength(double unitsPerPixel, double targetPixels) {
  const double most = unitsPerPixel * targetPixels;
  // Far beyond what a fitted view of the allowed positions asks for.
  constexpr int kLowest = -12, kHighest = 12;
  // The negated comparisons also refuse NaN. The default result is 1 x 10^0, one unit.
  if (!std::isfinite(most) || !(unitsPerPixel > 0) || !(targetPixels > 0)) return {};
  // A length that is round in decimal may miss by a rounding in binary.
  const double allowed = most * (1 + 1e-9);
  // With 0.01 units a pixel and 25 pixels, allowed is about 0.25 and the exponent -1. In the loop
  // 5 gives 0.5, too long, and 2 gives 0.2, which is returned.
  int exponent = static_cast<int>(std::floor(std::log10(allowed)));
  if (exponent < kLowest || exponent > kHighest) return {};
  // The logarithm can round across a power of ten. These two steps settle on the exponent whose
  // power fits while the next one does not, so mantissa 1 fits at the latest.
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
  // With y growing downwards, a baseline at 100 gives a box from 91 to 103.
  return {baseline.x, baseline.y - kTextAscent, width, kTextAscent + kTextDescent};
}

std::optional<HardpointView::Item> HardpointView::ItemFrom(int index, const Matrix4& m,
                                                           Unusable* why) {
  Item item;
  item.index = index;
  // NotFinite outranks TooLarge: it overwrites whatever was found, while TooLarge is set only when
  // nothing was. The whole matrix is scanned for that reason, even after a first bad value.
  Unusable found = Unusable::None;
  for (int k = 0; k < 3; ++k) {
    const double p = m.m[3][k];
    // Finiteness has to be tested first, because NaN compares false with the limit and would pass
    // as usable. A value exactly at the limit is accepted.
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
  // The revision alone decides, so another table with a different revision is taken as well. This
  // must precede TakeCurrent, which searches items.
  if (source.Revision() != itemsRevision) TakeItems(source);
  TakeCurrent(source, current, ghostTransform);
  Bound();
}

void HardpointView::TakeItems(const HardpointTable& source) {
  const int count = source.Count();
  items.clear();
  leftOut = 0;
  // With room to spare: after an Add or a copy the items are refilled
  // where they were, not in fresh memory the system must clear first.
  if (const auto needed = static_cast<std::size_t>(count); items.capacity() < needed)
    items.reserve(needed + needed / 8 + 16);
  // The bounds start inverted so that the first usable item sets both ends. With no usable item
  // they stay infinite, and Bound checks for that.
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

void HardpointView::TakeCurrent(const HardpointTable& source, int current,
                                const std::optional<Matrix4>& ghostTransform) {
  // Cleared on every Build, since a refill of items would leave the old position pointing at
  // another hardpoint.
  currentItem = -1;
  currentUnusable = Unusable::None;
  ghost.reset();
  if (current < 0 || current >= source.Count()) return;
  if (const Item* found = Find(current)) {
    // A position within items, not a table index: if only table index 4 is left out, index 5 is
    // found at position 4.
    currentItem = static_cast<int>(found - items.data());
  } else {
    // Run again only for the reason, which TakeItems does not keep; the returned item is empty
    // here.
    ItemFrom(current, source.TransformAt(current), &currentUnusable);
  }
  if (ghostTransform) ghost = ItemFrom(-1, *ghostTransform);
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
  // Without this the infinite bounds would reach Fit; an empty scene becomes a point at the origin
  // instead.
  if (items.empty() && !ghost && !model) {
    for (int k = 0; k < 3; ++k) low[k] = high[k] = 0;
  }
  Fit();
}

void HardpointView::SetNote(Pane pane, std::string text) {
  notePane = pane;
  note = std::move(text);
}

void HardpointView::Layout(double width, double height) {
  // A size of 800 x 600 gives panes of 398 x 298. A window smaller than the gap gives empty panes,
  // not negative ones.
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
  // Extents of 10, 0 and 4 become 10, 0.5 and 4, so no division below is by zero.
  for (int k = 0; k < 3; ++k) extent[k] = std::max(high[k] - low[k], least);
  scale = std::numeric_limits<double>::infinity();
  for (Pane pane : {Pane::Top, Pane::Front, Pane::Side}) {
    const ViewRect& a = Area(pane);
    const Plane plane = PlaneOf(pane);
    // In a pane 398 wide, 354 pixels remain between the margins, so 10 units allow 35.4 pixels a
    // unit. The floor of one pixel keeps the scale positive in panes narrower than their margins.
    scale = std::min(scale, std::max(1.0, a.width - 2 * kFitMargin) / extent[plane.across]);
    scale = std::min(scale, std::max(1.0, a.height - 2 * kFitMargin) / extent[plane.up]);
  }
  // At 254 pixels a unit, 40 pixels span about 0.157 units. The decade is 0.1, 1 x 0.1 is too
  // small, and 2 x 0.1 gives a step of 0.2, about 51 pixels.
  const double raw = kGridPixels / scale;
  const double decade = std::pow(10.0, std::floor(std::log10(raw)));
  gridStep = 10 * decade;
  for (double m : {1.0, 2.0, 5.0}) {
    if (m * decade >= raw) {
      gridStep = m * decade;
      break;
    }
  }
  // Comes last because MakeCamera reads the new scale along with the bounds.
  camera = MakeCamera();
}

ScaleLength HardpointView::ScaleBar() const {
  // The three flat panes have equal size and scale, so the top one stands for all of them.
  return RoundScaleLength(1 / scale, Area(Pane::Top).width / 4);
}

void HardpointView::Orbit(double dxPixels, double dyPixels) {
  // Wrapping to within half a turn either way keeps long drags from building up an ever larger
  // angle.
  orbitYaw = std::remainder(orbitYaw + dxPixels * kOrbitPerPixel, 2 * std::numbers::pi);
  // orbitPitch is an offset from the default, so the limits are shifted by it. The sum stays
  // within 1.55 radians, just short of straight up or down, where the view would tip over.
  orbitPitch = std::clamp(orbitPitch + dyPixels * kOrbitPerPixel, -kMaxPitch - kDefaultPitch,
                          kMaxPitch - kDefaultPitch);
  camera = MakeCamera();
}

void HardpointView::Zoom(double steps) {
  // Steps multiply, so equal steps in and out cancel unless a limit cut one short.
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
  // eye and right are perpendicular unit vectors, so their cross product up needs no normalizing.
  // At zero yaw and pitch they are (0, 0, -1), (1, 0, 0) and (0, 1, 0).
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
    // Each side counts as at least one drawn axis long, so a single point still has a radius above
    // zero to divide by.
    const double half = std::max(high[k] - low[k], kAxisPixels / scale) / 2;
    radius += half * half;
  }
  radius = std::sqrt(radius);
  c.distance = 3 * radius;
  const ViewRect& a = Area(Pane::Perspective);
  const double half = std::max(1.0, std::min(a.width, a.height) / 2 - 10);
  // A sphere around the bounds, seen from three radii away, has an edge slope of 1 / sqrt(8). The
  // focal length therefore puts that edge half pixels from the pane's centre at zoom 1; half is
  // 139 in a pane of 398 x 298.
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
  // Points into this view, so the projection must not outlive it or be kept across a change of
  // fit.
  projection.camera = &camera;
  return projection;
}

std::optional<ViewPoint> HardpointView::Project(Pane pane, const double p[3]) const {
  return ProjectionOf(pane).At(p);
}

std::optional<ViewAxes> HardpointView::AxesOf(Pane pane, const Item& item) const {
  return AxesOf(ProjectionOf(pane), item);
}

const HardpointView::Item* HardpointView::Find(int index) const {
  auto it = std::lower_bound(items.begin(), items.end(), index,
                             [](const Item& item, int i) { return item.index < i; });
  // Relies on items being in ascending index order. An index that was left out lands on the next
  // item, so equality must be checked.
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
  // Squared, to compare distances without taking roots.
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
    // Counted before the skip below, so the count includes markers that can no longer win.
    if (within) ++*within;
    // The current one is drawn on top of the rest: what is under the
    // pointer there is it, wherever others lie within reach.
    if (bestIsCurrent) continue;
    // The strict comparison leaves ties to the earlier item in the table. The test for no pick yet
    // admits a marker exactly at the reach, whose distance is not below the starting value.
    if (n == currentItem || best < 0 || distance < bestDistance) {
      best = item.index;
      bestDistance = distance;
      bestIsCurrent = n == currentItem;
    }
  }
  return best;
}
