#include "view/hull_raster.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace {

double Dot(const double a[3], const double b[3]) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

struct Projected {
  double x, y, z;  // pixels from the image's corner; nearness
  bool drawn;
};

Projected ProjectVertex(const HullProjection& p, const double point[3]) {
  double d[3];
  for (int k = 0; k < 3; ++k) d[k] = point[k] - p.centre[k];
  if (!p.perspective) {
    return {p.cx + p.scale * Dot(d, p.right) - p.left, p.cy - p.scale * Dot(d, p.up) - p.top,
            Dot(d, p.toward), true};
  }
  const double depth = p.distance - Dot(d, p.toward);
  if (!(depth >= p.nearest)) return {0, 0, 0, false};
  return {p.cx + p.focal * Dot(d, p.right) / depth - p.left,
          p.cy - p.focal * Dot(d, p.up) / depth - p.top, 1 / depth, true};
}

}  // namespace

double NearnessOf(const HullProjection& projection, const double p[3]) {
  const Projected v = ProjectVertex(projection, p);
  return v.drawn && std::isfinite(v.z) ? v.z : -std::numeric_limits<double>::infinity();
}

namespace {

// Every vertex where the picture has it; a vertex the projection cannot
// place, or places at no finite pixel, is not drawn.
std::vector<Projected> ProjectVertices(const ModelMesh& mesh, const HullProjection& projection) {
  const std::size_t vertices = mesh.VertexCount();
  std::vector<Projected> at(vertices);
  for (std::size_t v = 0; v < vertices; ++v) {
    const double p[3] = {mesh.positions[v * 3], mesh.positions[v * 3 + 1],
                         mesh.positions[v * 3 + 2]};
    at[v] = ProjectVertex(projection, p);
    at[v].drawn =
        at[v].drawn && std::isfinite(at[v].x) && std::isfinite(at[v].y) && std::isfinite(at[v].z);
  }
  return at;
}

// The pixels whose centres a triangle's bounds hold, within the picture.
struct PixelBox {
  int x0, x1, y0, y1;
  bool Empty() const { return x0 > x1 || y0 > y1; }
};

PixelBox BoxOf(const Projected& a, const Projected& b, const Projected& c, int width, int height) {
  // Pixel (i, j) is covered when its centre (i + 0.5, j + 0.5) is.
  const double w = width, h = height;
  const double minX = std::clamp(std::min({a.x, b.x, c.x}) - 0.5, -1.0, w);
  const double maxX = std::clamp(std::max({a.x, b.x, c.x}) - 0.5, -1.0, w);
  const double minY = std::clamp(std::min({a.y, b.y, c.y}) - 0.5, -1.0, h);
  const double maxY = std::clamp(std::max({a.y, b.y, c.y}) - 0.5, -1.0, h);
  return {std::max(0, int(std::ceil(minX))), std::min(width - 1, int(std::floor(maxX))),
          std::max(0, int(std::ceil(minY))), std::min(height - 1, int(std::floor(maxY)))};
}

// A face's colour: base shaded by its angle to the light, both sides alike.
struct Colour {
  std::uint8_t rgba[4];
};

Colour FaceColour(const float* pa, const float* pb, const float* pc, const double light[3],
                  const std::uint8_t base[3]) {
  const double e1[3] = {double(pb[0]) - pa[0], double(pb[1]) - pa[1], double(pb[2]) - pa[2]};
  const double e2[3] = {double(pc[0]) - pa[0], double(pc[1]) - pa[1], double(pc[2]) - pa[2]};
  const double n[3] = {e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2],
                       e1[0] * e2[1] - e1[1] * e2[0]};
  const double length = std::sqrt(Dot(n, n));
  const double facing = length > 0 ? std::min(1.0, std::fabs(Dot(n, light)) / length) : 0;
  const double shade = 0.45 + 0.55 * facing;
  return {{std::uint8_t(std::lround(base[0] * shade)), std::uint8_t(std::lround(base[1] * shade)),
           std::uint8_t(std::lround(base[2] * shade)), 255}};
}

// The pixels of box inside the triangle a b c (area: twice its signed
// area), where it is nearer than what the picture holds there.
void FillTriangle(const Projected& a, const Projected& b, const Projected& c, double area,
                  const PixelBox& box, const Colour& colour, HullPicture& picture) {
  const std::size_t width = std::size_t(picture.image.width);
  const double sign = area > 0 ? 1 : -1;
  for (int y = box.y0; y <= box.y1; ++y) {
    const double py = y + 0.5;
    for (int x = box.x0; x <= box.x1; ++x) {
      const double px = x + 0.5;
      const double wa = sign * ((c.x - b.x) * (py - b.y) - (c.y - b.y) * (px - b.x));
      const double wb = sign * ((a.x - c.x) * (py - c.y) - (a.y - c.y) * (px - c.x));
      const double wc = sign * ((b.x - a.x) * (py - a.y) - (b.y - a.y) * (px - a.x));
      if (wa < 0 || wb < 0 || wc < 0) continue;
      const double z = (wa * a.z + wb * b.z + wc * c.z) / (sign * area);
      const std::size_t i = std::size_t(y) * width + std::size_t(x);
      if (!(z > picture.nearness[i])) continue;
      picture.nearness[i] = float(z);
      std::copy(colour.rgba, colour.rgba + 4, &picture.image.rgba[i * 4]);
    }
  }
}

}  // namespace

HullPicture RasteriseHull(const ModelMesh& mesh, const HullProjection& projection, int width,
                          int height, std::uint8_t baseRed, std::uint8_t baseGreen,
                          std::uint8_t baseBlue) {
  HullPicture picture;
  if (width <= 0 || height <= 0 || width > kMaxHullPixels || height > kMaxHullPixels)
    return picture;
  const std::size_t pixels = std::size_t(width) * std::size_t(height);
  picture.image.width = width;
  picture.image.height = height;
  picture.image.rgba.assign(pixels * 4, 0);
  picture.nearness.assign(pixels, -std::numeric_limits<float>::infinity());

  const std::vector<Projected> at = ProjectVertices(mesh, projection);
  const std::size_t vertices = at.size();
  const std::uint8_t base[3] = {baseRed, baseGreen, baseBlue};
  for (std::size_t t = 0; t + 2 < mesh.triangles.size(); t += 3) {
    const std::uint32_t ia = mesh.triangles[t], ib = mesh.triangles[t + 1],
                        ic = mesh.triangles[t + 2];
    if (ia >= vertices || ib >= vertices || ic >= vertices) continue;
    const Projected &a = at[ia], &b = at[ib], &c = at[ic];
    if (!a.drawn || !b.drawn || !c.drawn) continue;
    const PixelBox box = BoxOf(a, b, c, width, height);
    if (box.Empty()) continue;
    const double area = (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
    // Edge-on or degenerate: covers no pixel centre, and is not divided by.
    if (!(std::fabs(area) > 1e-12)) continue;
    // The light comes from the viewer: a face square to the view is
    // brightest.
    const Colour colour =
        FaceColour(&mesh.positions[std::size_t(ia) * 3], &mesh.positions[std::size_t(ib) * 3],
                   &mesh.positions[std::size_t(ic) * 3], projection.toward, base);
    FillTriangle(a, b, c, area, box, colour, picture);
  }
  return picture;
}
