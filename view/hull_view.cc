// The reference model in the view: its bounds, its picture in each pane,
// what it hides, and the line of sight under a point.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <utility>

#include "view/view_model.h"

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
  hull.picture =
      RasteriseHull(*model, HullProjectionOf(pane), width, height, base.r, base.g, base.b);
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
  const float hullNearness =
      hull->picture.nearness[std::size_t(y) * std::size_t(image.width) + std::size_t(x)];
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

void HardpointView::PaintHull(ViewCanvas& canvas, Pane pane) const {
  const Hull* hull = HullOf(pane);
  const ViewRect& a = Area(pane);
  if (hull && hull->picture.image.width > 0) canvas.Image({a.x, a.y}, hull->picture.image);
}
