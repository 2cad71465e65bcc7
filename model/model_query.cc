#include "model/model_query.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <vector>

namespace {

// Leaves small enough that a query tests few triangles, large enough that
// the tree stays a fraction of the triangles' size.
constexpr std::uint32_t kLeafTriangles = 4;
// Nodes split at their middle for the first kSpatialDepth levels, and by
// count below (halving), so a tree over 2^32 triangles is at most 72 deep:
// the traversal stacks never need more than this.
constexpr std::uint32_t kSpatialDepth = 40;
constexpr int kStackDepth = 80;

struct Vec {
  double x = 0, y = 0, z = 0;
};
Vec operator-(Vec a, Vec b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
Vec operator+(Vec a, Vec b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
Vec operator*(Vec a, double s) { return {a.x * s, a.y * s, a.z * s}; }
double Dot(Vec a, Vec b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
Vec Cross(Vec a, Vec b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
double Get(Vec v, int axis) { return axis == 0 ? v.x : axis == 1 ? v.y : v.z; }

// A triangle as the tree keeps it: its corners and its index in the model.
struct Triangle {
  float v[3][3];
  std::uint32_t index;
  Vec Corner(int c) const { return {v[c][0], v[c][1], v[c][2]}; }
};

// A node's box; a leaf when count > 0 (its triangles start at first),
// else its children are first and first + 1.
struct Node {
  float lo[3], hi[3];
  std::uint32_t first = 0;
  std::uint32_t count = 0;
};

// A triangle's normal by its winding, unit; false when it has no area to
// speak of (its sides' cross product vanishes against their lengths).
bool UnitNormal(const Triangle& t, Vec& normal) {
  const Vec a = t.Corner(0), ab = t.Corner(1) - a, ac = t.Corner(2) - a;
  const Vec n = Cross(ab, ac);
  const double length2 = Dot(n, n);
  if (!(length2 > 1e-24 * Dot(ab, ab) * Dot(ac, ac)) || length2 == 0) return false;
  normal = n * (1 / std::sqrt(length2));
  return true;
}

// The point of segment ab nearest p; a segment of no length is its end.
Vec NearestOnSegment(Vec p, Vec a, Vec b) {
  const Vec ab = b - a;
  const double length2 = Dot(ab, ab);
  if (!(length2 > 0)) return a;
  const double s = std::clamp(Dot(p - a, ab) / length2, 0.0, 1.0);
  return a + ab * s;
}

// The point of the triangle nearest p, by the region p projects into
// (Voronoi regions of the corners, sides and face). A triangle without area
// is its three sides.
Vec NearestOnTriangle(Vec p, const Triangle& t, bool hasArea) {
  const Vec a = t.Corner(0), b = t.Corner(1), c = t.Corner(2);
  if (!hasArea) {
    Vec best = NearestOnSegment(p, a, b);
    for (const Vec q : {NearestOnSegment(p, b, c), NearestOnSegment(p, c, a)}) {
      if (Dot(q - p, q - p) < Dot(best - p, best - p)) best = q;
    }
    return best;
  }
  const Vec ab = b - a, ac = c - a, ap = p - a;
  const double d1 = Dot(ab, ap), d2 = Dot(ac, ap);
  if (d1 <= 0 && d2 <= 0) return a;
  const Vec bp = p - b;
  const double d3 = Dot(ab, bp), d4 = Dot(ac, bp);
  if (d3 >= 0 && d4 <= d3) return b;
  const double vc = d1 * d4 - d3 * d2;
  if (vc <= 0 && d1 >= 0 && d3 <= 0) return a + ab * (d1 / (d1 - d3));
  const Vec cp = p - c;
  const double d5 = Dot(ab, cp), d6 = Dot(ac, cp);
  if (d6 >= 0 && d5 <= d6) return c;
  const double vb = d5 * d2 - d1 * d6;
  if (vb <= 0 && d2 >= 0 && d6 <= 0) return a + ac * (d2 / (d2 - d6));
  const double va = d3 * d6 - d5 * d4;
  if (va <= 0 && (d4 - d3) >= 0 && (d5 - d6) >= 0) return b + (c - b) * ((d4 - d3) / ((d4 - d3) + (d5 - d6)));
  const double sum = va + vb + vc;
  if (!(sum > 0)) return NearestOnSegment(p, a, b);  // rounding on a sliver
  return a + ab * (vb / sum) + ac * (vc / sum);
}

// Where a ray meets a triangle (either side): the distance along the unit
// direction and the barycentric weights of corners 1 and 2; false when it
// misses or runs parallel to it.
struct Crossing {
  double t, u, v;
};
bool RayTriangle(Vec origin, Vec direction, const Triangle& tri, Crossing& out) {
  const Vec a = tri.Corner(0), e1 = tri.Corner(1) - a, e2 = tri.Corner(2) - a;
  const Vec pv = Cross(direction, e2);
  const double det = Dot(e1, pv);
  // Parallel, or a triangle without area: no single point to meet.
  if (!(std::fabs(det) > 1e-14 * std::sqrt(Dot(e1, e1) * Dot(e2, e2)))) return false;
  const double inverse = 1 / det;
  const Vec tv = origin - a;
  const double u = Dot(tv, pv) * inverse;
  if (!(u >= 0 && u <= 1)) return false;
  const Vec qv = Cross(tv, e1);
  const double v = Dot(direction, qv) * inverse;
  if (!(v >= 0 && u + v <= 1)) return false;
  const double t = Dot(e2, qv) * inverse;
  if (!(t >= 0) || !std::isfinite(t)) return false;
  out = {t, u, v};
  return true;
}

// Whether the ray meets the box before maxT. Axes the ray runs along
// without moving are tested by the origin alone, so no 0 * inf arises.
bool RayBox(Vec origin, Vec inverse, const bool moving[3], const Node& n, double maxT) {
  double near = 0, far = maxT;
  for (int k = 0; k < 3; ++k) {
    const double o = Get(origin, k);
    if (!moving[k]) {
      if (o < n.lo[k] || o > n.hi[k]) return false;
      continue;
    }
    double t0 = (n.lo[k] - o) * Get(inverse, k), t1 = (n.hi[k] - o) * Get(inverse, k);
    if (t0 > t1) std::swap(t0, t1);
    near = std::max(near, t0);
    // A little slack: a ray along a box's face must not slip past by rounding.
    far = std::min(far, t1 + 1e-9 * (std::fabs(t1) + 1));
    if (near > far) return false;
  }
  return true;
}

double BoxDistance2(Vec p, const Node& n) {
  double d2 = 0;
  for (int k = 0; k < 3; ++k) {
    const double o = Get(p, k);
    const double d = o < n.lo[k] ? n.lo[k] - o : o > n.hi[k] ? o - n.hi[k] : 0;
    d2 += d * d;
  }
  return d2;
}

// The bits of a corner, with -0 as 0, so that corners equal as numbers hash
// alike.
std::uint64_t CornerHash(const float v[3]) {
  std::uint64_t h = 0x9E3779B97F4A7C15ull;
  for (int k = 0; k < 3; ++k) {
    const float f = v[k] == 0 ? 0.0f : v[k];
    h ^= std::bit_cast<std::uint32_t>(f);
    h *= 0xBF58476D1CE4E5B9ull;
    h ^= h >> 31;
  }
  return h;
}

std::uint64_t Mix(std::uint64_t h) {
  h ^= h >> 33;
  h *= 0xFF51AFD7ED558CCDull;
  h ^= h >> 33;
  h *= 0xC4CEB93F53CE1CA7ull;
  h ^= h >> 33;
  return h;
}

}  // namespace

struct ModelQuery::Tree {
  std::vector<Triangle> triangles;  // in tree order
  std::vector<Node> nodes;          // nodes[0] is the root
  double lo[3] = {}, hi[3] = {};
  // Whether every side (by its corners' positions) is shared by an even
  // number of triangles: a surface with an inside.
  bool closed = false;

  void Build();
  void Visit(Vec origin, Vec direction, double maxT, auto&& onHit) const;
  int Parity(Vec origin, Vec direction) const;
};

void ModelQuery::Tree::Build() {
  if (triangles.empty()) return;
  // Centroids (times three) to split by, sorted with the triangles' indices
  // in one array so that each level's pass reads memory in order.
  struct Item {
    float centre[3];
    std::uint32_t index;
  };
  std::vector<Item> items(triangles.size());
  for (std::size_t i = 0; i < triangles.size(); ++i) {
    items[i].index = std::uint32_t(i);
    for (int k = 0; k < 3; ++k)
      items[i].centre[k] = triangles[i].v[0][k] + triangles[i].v[1][k] + triangles[i].v[2][k];
  }
  nodes.reserve(2 * (triangles.size() / kLeafTriangles + 1));
  nodes.push_back({});
  struct Work {
    std::uint32_t node, first, count, depth;
  };
  std::vector<Work> work{{0, 0, std::uint32_t(triangles.size()), 0}};
  while (!work.empty()) {
    const Work w = work.back();
    work.pop_back();
    if (w.count <= kLeafTriangles) {
      nodes[w.node].first = w.first;
      nodes[w.node].count = w.count;
      continue;
    }
    // Split along the centroids' longest extent at its middle: one pass,
    // and boxes that overlap little. Where that leaves one side empty (one
    // point, one plane) or the tree is deep already, halve by count, which
    // is balanced whatever the shape.
    float lo[3] = {INFINITY, INFINITY, INFINITY}, hi[3] = {-INFINITY, -INFINITY, -INFINITY};
    for (std::uint32_t i = w.first; i < w.first + w.count; ++i)
      for (int k = 0; k < 3; ++k) lo[k] = std::min(lo[k], items[i].centre[k]), hi[k] = std::max(hi[k], items[i].centre[k]);
    int axis = 0;
    for (int k = 1; k < 3; ++k)
      if (hi[k] - lo[k] > hi[axis] - lo[axis]) axis = k;
    auto begin = items.begin() + w.first;
    std::uint32_t half = 0;
    const float middle = lo[axis] + (hi[axis] - lo[axis]) / 2;
    if (w.depth < kSpatialDepth && middle > lo[axis] && middle < hi[axis])
      half = std::uint32_t(std::partition(begin, begin + w.count,
                                          [axis, middle](const Item& a) { return a.centre[axis] < middle; }) -
                           begin);
    if (half == 0 || half == w.count) {
      half = w.count / 2;
      std::nth_element(begin, begin + half, begin + w.count,
                       [axis](const Item& a, const Item& b) { return a.centre[axis] < b.centre[axis]; });
    }
    const auto left = std::uint32_t(nodes.size());
    nodes[w.node].first = left;
    nodes[w.node].count = 0;
    nodes.push_back({});
    nodes.push_back({});
    work.push_back({left, w.first, half, w.depth + 1});
    work.push_back({left + 1, w.first + half, w.count - half, w.depth + 1});
  }
  std::vector<Triangle> sorted;
  sorted.reserve(triangles.size());
  for (const Item& item : items) sorted.push_back(triangles[item.index]);
  triangles = std::move(sorted);
  // Boxes from the leaves up: a node's children come after it.
  for (std::size_t n = nodes.size(); n-- > 0;) {
    Node& node = nodes[n];
    for (int k = 0; k < 3; ++k) node.lo[k] = INFINITY, node.hi[k] = -INFINITY;
    if (node.count > 0) {
      for (std::uint32_t i = node.first; i < node.first + node.count; ++i)
        for (int c = 0; c < 3; ++c)
          for (int k = 0; k < 3; ++k)
            node.lo[k] = std::min(node.lo[k], triangles[i].v[c][k]), node.hi[k] = std::max(node.hi[k], triangles[i].v[c][k]);
    } else {
      for (const Node& child : {nodes[node.first], nodes[node.first + 1]})
        for (int k = 0; k < 3; ++k) node.lo[k] = std::min(node.lo[k], child.lo[k]), node.hi[k] = std::max(node.hi[k], child.hi[k]);
    }
  }
  for (int k = 0; k < 3; ++k) lo[k] = nodes[0].lo[k], hi[k] = nodes[0].hi[k];
}

// Calls onHit(triangle, crossing) for every triangle the ray meets before
// maxT; onHit returns the new maxT (nearer, to look for the first hit only).
void ModelQuery::Tree::Visit(Vec origin, Vec direction, double maxT, auto&& onHit) const {
  if (nodes.empty()) return;
  const bool moving[3] = {direction.x != 0, direction.y != 0, direction.z != 0};
  const Vec inverse{moving[0] ? 1 / direction.x : 0, moving[1] ? 1 / direction.y : 0,
                    moving[2] ? 1 / direction.z : 0};
  std::uint32_t stack[kStackDepth];
  int top = 0;
  stack[top++] = 0;
  while (top > 0) {
    const Node& n = nodes[stack[--top]];
    if (!RayBox(origin, inverse, moving, n, maxT)) continue;
    if (n.count == 0) {
      stack[top++] = n.first;
      stack[top++] = n.first + 1;
      continue;
    }
    for (std::uint32_t i = n.first; i < n.first + n.count; ++i) {
      Crossing c;
      if (RayTriangle(origin, direction, triangles[i], c) && c.t <= maxT) maxT = onHit(triangles[i], c);
    }
  }
}

// The crossings' parity along a ray: 1 odd, 0 even, -1 when the ray grazes
// a side or a corner, starts on the surface, or runs along a face, where
// counting could go either way.
int ModelQuery::Tree::Parity(Vec origin, Vec direction) const {
  constexpr double kEdge = 1e-9;
  int crossings = 0;
  bool unsure = false;
  Visit(origin, direction, INFINITY, [&](const Triangle& t, const Crossing& c) {
    const double w = 1 - c.u - c.v;
    Vec n;
    if (c.u < kEdge || c.v < kEdge || w < kEdge || c.t < 1e-12 || !UnitNormal(t, n) ||
        std::fabs(Dot(n, direction)) < 1e-9)
      unsure = true;
    ++crossings;
    return double(INFINITY);
  });
  return unsure ? -1 : crossings % 2;
}

ModelQuery::ModelQuery(const ModelMesh& mesh) : tree(std::make_unique<Tree>()) {
  const std::size_t vertices = mesh.VertexCount();
  tree->triangles.reserve(std::min<std::size_t>(mesh.TriangleCount(), std::uint32_t(-1)));
  std::uint64_t sides = 0;
  for (std::size_t t = 0; t < mesh.TriangleCount() && t < std::uint32_t(-1); ++t) {
    Triangle tri;
    tri.index = std::uint32_t(t);
    bool usable = true;
    for (int c = 0; c < 3 && usable; ++c) {
      const std::size_t v = mesh.triangles[t * 3 + std::size_t(c)];
      if (v >= vertices) {
        usable = false;
        break;
      }
      for (int k = 0; k < 3; ++k) {
        tri.v[c][k] = mesh.positions[v * 3 + std::size_t(k)];
        usable = usable && std::isfinite(tri.v[c][k]);
      }
    }
    if (!usable) continue;
    // Each side's two corners, combined without regard to their order, all
    // folded by exclusive or: every side shared an even number of times
    // leaves nothing (a 64-bit hash: an open surface that cancels out is
    // as good as impossible).
    const std::uint64_t corner[3] = {CornerHash(tri.v[0]), CornerHash(tri.v[1]), CornerHash(tri.v[2])};
    for (int c = 0; c < 3; ++c) {
      const std::uint64_t a = corner[c], b = corner[(c + 1) % 3];
      if (a != b) sides ^= Mix(std::min(a, b) * 0x9E3779B97F4A7C15ull + std::max(a, b));
    }
    tree->triangles.push_back(tri);
  }
  tree->closed = !tree->triangles.empty() && sides == 0;
  tree->Build();
}

ModelQuery::~ModelQuery() = default;

std::optional<SurfaceHit> ModelQuery::FirstHit(const double origin[3], const double direction[3]) const {
  const Vec o{origin[0], origin[1], origin[2]};
  const Vec d{direction[0], direction[1], direction[2]};
  const double length = std::sqrt(Dot(d, d));
  if (!std::isfinite(o.x) || !std::isfinite(o.y) || !std::isfinite(o.z) || !(length > 0) ||
      !std::isfinite(length))
    return std::nullopt;
  const Vec unit = d * (1 / length);
  std::optional<SurfaceHit> best;
  tree->Visit(o, unit, INFINITY, [&](const Triangle& t, const Crossing& c) {
    if (best && c.t >= best->distance) return best->distance;
    Vec n;
    if (!UnitNormal(t, n)) return best ? best->distance : double(INFINITY);
    const Vec p = o + unit * c.t;
    best = SurfaceHit{{p.x, p.y, p.z}, {n.x, n.y, n.z}, c.t, t.index};
    return c.t;
  });
  return best;
}

std::optional<SurfaceHit> ModelQuery::Nearest(const double p[3]) const {
  const Vec q{p[0], p[1], p[2]};
  if (tree->nodes.empty() || !std::isfinite(q.x) || !std::isfinite(q.y) || !std::isfinite(q.z))
    return std::nullopt;
  double best2 = INFINITY;
  const Triangle* bestTriangle = nullptr;
  Vec bestPoint;
  std::uint32_t stack[kStackDepth];
  int top = 0;
  stack[top++] = 0;
  while (top > 0) {
    const Node& n = tree->nodes[stack[--top]];
    if (BoxDistance2(q, n) >= best2) continue;
    if (n.count == 0) {
      // The nearer child last, so it is looked at first and prunes more.
      const Node &a = tree->nodes[n.first], &b = tree->nodes[n.first + 1];
      const bool aNearer = BoxDistance2(q, a) <= BoxDistance2(q, b);
      stack[top++] = aNearer ? n.first + 1 : n.first;
      stack[top++] = aNearer ? n.first : n.first + 1;
      continue;
    }
    for (std::uint32_t i = n.first; i < n.first + n.count; ++i) {
      const Triangle& t = tree->triangles[i];
      Vec normal;
      const Vec s = NearestOnTriangle(q, t, UnitNormal(t, normal));
      const double d2 = Dot(s - q, s - q);
      if (d2 < best2) best2 = d2, bestTriangle = &t, bestPoint = s;
    }
  }
  if (!bestTriangle) return std::nullopt;
  Vec normal;
  if (!UnitNormal(*bestTriangle, normal)) {
    // No face to take the side from: the way from the surface to p, or
    // none when p lies on it.
    const Vec away = q - bestPoint;
    const double length = std::sqrt(Dot(away, away));
    normal = length > 0 ? away * (1 / length) : Vec{};
  }
  return SurfaceHit{{bestPoint.x, bestPoint.y, bestPoint.z},
                    {normal.x, normal.y, normal.z},
                    std::sqrt(best2),
                    bestTriangle->index};
}

bool ModelQuery::Inside(const double p[3]) const {
  const Vec q{p[0], p[1], p[2]};
  if (!tree->closed || !std::isfinite(q.x) || !std::isfinite(q.y) || !std::isfinite(q.z)) return false;
  // Directions no model's faces or sides are likely to line up with; a ray
  // that grazes one is asked again along the next, and the first few sure
  // answers vote.
  static const Vec kDirections[] = {{0.5377, 0.8063, 0.2462},  {-0.3119, 0.1807, 0.9328},
                                    {0.7213, -0.6021, 0.3422}, {-0.8331, -0.2716, -0.4818},
                                    {0.1129, -0.4403, -0.8907}, {0.9114, 0.3177, -0.2615},
                                    {-0.2203, 0.9617, -0.1630}};
  int inside = 0, outside = 0;
  for (const Vec d : kDirections) {
    const int parity = tree->Parity(q, d * (1 / std::sqrt(Dot(d, d))));
    if (parity == 1) ++inside;
    if (parity == 0) ++outside;
    if (inside + outside == 3) break;
  }
  return inside > outside;
}

const double* ModelQuery::Min() const { return tree->lo; }
const double* ModelQuery::Max() const { return tree->hi; }
