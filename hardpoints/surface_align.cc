#include "hardpoints/surface_align.h"

#include <algorithm>
#include <cmath>

namespace {

// Beyond ValuesFromTransform's own limit (0.998), with room.
constexpr double kNearVertical = 0.99;

double Dot(const double a[3], const double b[3]) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

void Cross(const double a[3], const double b[3], double out[3]) {
  out[0] = a[1] * b[2] - a[2] * b[1];
  out[1] = a[2] * b[0] - a[0] * b[2];
  out[2] = a[0] * b[1] - a[1] * b[0];
}

// v less its part along unit u, made unit; false when nothing is left.
bool Perpendicular(const double v[3], const double u[3], double out[3]) {
  const double along = Dot(v, u);
  for (int k = 0; k < 3; ++k) out[k] = v[k] - along * u[k];
  const double length = std::sqrt(Dot(out, out));
  if (!(length > 1e-6)) return false;
  for (int k = 0; k < 3; ++k) out[k] /= length;
  return true;
}

int RowOf(ForwardAxis axis) {
  return axis == ForwardAxis::PlusX || axis == ForwardAxis::MinusX   ? 0
         : axis == ForwardAxis::PlusY || axis == ForwardAxis::MinusY ? 1
                                                                      : 2;
}

double SignOf(ForwardAxis axis) {
  return axis == ForwardAxis::MinusX || axis == ForwardAxis::MinusY || axis == ForwardAxis::MinusZ
             ? -1.0
             : 1.0;
}

}  // namespace

int UpRowFor(ForwardAxis forward) { return RowOf(forward) == 1 ? 2 : 1; }

std::optional<EditorValues> AlignToNormal(const EditorValues& now, const double normal[3],
                                          ForwardAxis forward) {
  for (int i = 0; i < EditorValues::kCount; ++i)
    if (!std::isfinite(now.At(i))) return std::nullopt;
  // Over its largest part first: a normal of any finite size squares
  // without overflow or underflow.
  const double largest = std::max({std::fabs(normal[0]), std::fabs(normal[1]), std::fabs(normal[2])});
  if (!(largest > 0) || !std::isfinite(largest)) return std::nullopt;
  const double scaled[3] = {normal[0] / largest, normal[1] / largest, normal[2] / largest};
  const double length = std::sqrt(Dot(scaled, scaled));
  const Matrix4 before = TransformFromValues(now);
  double rows[3][3];
  for (int r = 0; r < 3; ++r)
    for (int k = 0; k < 3; ++k) rows[r][k] = before.m[r][k];
  // The frame's handedness as the values build it, kept by the turn.
  double crossed[3];
  Cross(rows[0], rows[1], crossed);
  const double handed = Dot(crossed, rows[2]) < 0 ? -1.0 : 1.0;

  const int forwardRow = RowOf(forward), upRow = UpRowFor(forward);
  const int thirdRow = 3 - forwardRow - upRow;
  double f[3];
  for (int k = 0; k < 3; ++k) f[k] = scaled[k] / length;
  double up[3];
  // The old up, square to the new forward; where it lies along the normal,
  // the old forward turned up in its place, and failing that any square one.
  double oldForward[3];
  for (int k = 0; k < 3; ++k) oldForward[k] = SignOf(forward) * rows[forwardRow][k];
  if (!Perpendicular(rows[upRow], f, up)) {
    double away[3] = {-oldForward[0], -oldForward[1], -oldForward[2]};
    if (Dot(rows[upRow], f) < 0) for (double& v : away) v = -v;
    if (!Perpendicular(away, f, up)) {
      const double axis[3] = {std::fabs(f[0]) < 0.9 ? 1.0 : 0.0, std::fabs(f[0]) < 0.9 ? 0.0 : 1.0,
                              0};
      Perpendicular(axis, f, up);
    }
  }
  // An up within a few degrees of Z is where yaw and roll turn about one
  // axis, and ValuesFromTransform gives the roll up there: the nearest up
  // square to forward that needs no roll (along (0, f.z, -f.y)) reads back
  // as it is.
  if (std::fabs(up[2]) > kNearVertical) {
    double level[3] = {0, f[2], -f[1]};
    const double size = std::sqrt(Dot(level, level));
    if (size > 1e-6) {
      const double sign = Dot(level, up) < 0 ? -1.0 : 1.0;
      for (int k = 0; k < 3; ++k) up[k] = sign * level[k] / size;
    } else {
      up[0] = up[1] = 0;
      up[2] = up[2] < 0 ? -1 : 1;
    }
  }
  double frame[3][3];
  for (int k = 0; k < 3; ++k) {
    frame[forwardRow][k] = SignOf(forward) * f[k];
    frame[upRow][k] = up[k];
  }
  // Row thirdRow from the other two, in the order that gives handed.
  Cross(frame[(thirdRow + 1) % 3], frame[(thirdRow + 2) % 3], frame[thirdRow]);
  for (double& v : frame[thirdRow]) v *= handed;

  Matrix4 turned = before;
  for (int r = 0; r < 3; ++r)
    for (int k = 0; k < 3; ++k) turned.m[r][k] = static_cast<float>(frame[r][k]);
  const EditorValues read = ValuesFromTransform(turned);
  EditorValues out = now;
  out.yaw = read.yaw;
  out.pitch = read.pitch;
  out.roll = read.roll;
  if (!std::isfinite(out.yaw) || !std::isfinite(out.pitch) || !std::isfinite(out.roll))
    return std::nullopt;
  return out;
}
