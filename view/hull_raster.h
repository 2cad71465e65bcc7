// The reference model drawn as a shaded silhouette: a software rasteriser
// with a depth buffer, bounded by the pane's pixels (a million triangles
// cost their projection and a few pixels each, never a pixel per triangle
// more than they cover). The same depth answers whether the hull hides a
// point, so a hidden marker and the picture never disagree.
#pragma once

#include <cstdint>
#include <vector>

#include "model/model_mesh.h"

// A picture the view draws in one piece, one image pixel a pane pixel.
struct ViewImage {
  int width = 0, height = 0;
  std::vector<std::uint8_t> rgba;  // row by row from the top; alpha 0 where nothing is drawn
  bool operator==(const ViewImage&) const = default;
};

// How a pane places a point of mesh space on its pixels. Flat panes: x =
// cx + scale (d . right), y = cy - scale (d . up), nearer the larger d .
// toward, d the point less centre. Perspective: depth = distance - d . toward
// (toward: from the centre to the eye), x = cx + focal (d . right) / depth,
// y likewise; nearness 1 / depth, which runs linearly across the screen.
struct HullProjection {
  bool perspective = false;
  double left = 0, top = 0;  // the pane's corner: the image's pixel (0, 0)
  double cx = 0, cy = 0;
  double centre[3] = {};
  double right[3] = {}, up[3] = {}, toward[3] = {};
  double scale = 1;
  double distance = 1, focal = 1;
  double nearest = 0;  // perspective: depth below which a point is not drawn
};

struct HullPicture {
  ViewImage image;
  std::vector<float> nearness;  // per pixel; -infinity where the hull is not
};

// The largest side of a hull's picture: a pane larger than this is drawn
// without its hull rather than with gigabytes of one.
inline constexpr int kMaxHullPixels = 8192;

// The placed mesh in width x height pixels, in colour base shaded by each
// face's angle to the view (both sides alike).
HullPicture RasteriseHull(const ModelMesh& mesh, const HullProjection& projection, int width,
                          int height, std::uint8_t baseRed, std::uint8_t baseGreen,
                          std::uint8_t baseBlue);

// The nearness of a point, as RasteriseHull compares them; -infinity for
// one it would not draw.
double NearnessOf(const HullProjection& projection, const double p[3]);
