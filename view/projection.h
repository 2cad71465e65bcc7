// Within the view: how a pane places a point and a hardpoint's axes, inline
// for the passes over every item (the thinning, a paint, a hit test).
#pragma once

#include <optional>

#include "view/view_model.h"

namespace projection_detail {
inline double Dot(const double a[3], const double b[3]) {
  return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}
}  // namespace projection_detail

inline std::optional<ViewPoint> HardpointView::Projection::At(const double p[3]) const {
  if (!perspective) {
    return ViewPoint{cx + (p[across] - centre[across]) * scale, cy - (p[up] - centre[up]) * scale};
  }
  using projection_detail::Dot;
  const Camera& c = *camera;
  double d[3];
  for (int k = 0; k < 3; ++k) d[k] = p[k] - centre[k];
  const double depth = c.distance - Dot(d, c.eye);
  if (depth < 0.05 * c.distance) return std::nullopt;
  return ViewPoint{cx + c.focal * Dot(d, c.right) / depth, cy - c.focal * Dot(d, c.up) / depth};
}

inline std::optional<ViewAxes> HardpointView::AxesOf(const Projection& projection,
                                                     const Item& item) const {
  std::optional<ViewPoint> origin = projection.At(item.position);
  if (!origin) return std::nullopt;
  ViewAxes axes{*origin, {}};
  const double length = kAxisPixels / scale;
  for (int r = 0; r < 3; ++r) {
    double end[3];
    for (int k = 0; k < 3; ++k) end[k] = item.position[k] + length * item.axes[r][k];
    std::optional<ViewPoint> e = projection.At(end);
    if (!e) return std::nullopt;
    axes.ends[r] = *e;
  }
  return axes;
}
