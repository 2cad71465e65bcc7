#include "model/model_query.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "model/test_models.h"

namespace {

using namespace test_models;

struct V3 {
  double x, y, z;
};

bool Finite(const SurfaceHit& h) {
  for (int k = 0; k < 3; ++k)
    if (!std::isfinite(h.point[k]) || !std::isfinite(h.normal[k])) return false;
  return std::isfinite(h.distance);
}

void ExpectNear(const double got[3], V3 want, const char* what) {
  EXPECT_NEAR(got[0], want.x, 1e-9) << what;
  EXPECT_NEAR(got[1], want.y, 1e-9) << what;
  EXPECT_NEAR(got[2], want.z, 1e-9) << what;
}

double Length(const double v[3]) { return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]); }

struct RayCase {
  std::string name;
  ModelMesh mesh;
  V3 origin, direction;
  std::optional<V3> point;  // nullopt: a miss
  V3 normal;
};

void PrintTo(const RayCase& c, std::ostream* os) { *os << c.name; }

class FirstHitTest : public testing::TestWithParam<RayCase> {};

TEST_P(FirstHitTest, MeetsTheNearestFaceEitherSide) {
  const RayCase& c = GetParam();
  const ModelQuery query(c.mesh);
  const double o[3] = {c.origin.x, c.origin.y, c.origin.z}, d[3] = {c.direction.x, c.direction.y, c.direction.z};
  const auto hit = query.FirstHit(o, d);
  ASSERT_EQ(hit.has_value(), c.point.has_value());
  if (!hit) return;
  ASSERT_TRUE(Finite(*hit));
  ExpectNear(hit->point, *c.point, "point");
  ExpectNear(hit->normal, c.normal, "normal");
  // The distance is along the ray in mesh units, whatever the direction's
  // length.
  const double dx = c.point->x - c.origin.x, dy = c.point->y - c.origin.y, dz = c.point->z - c.origin.z;
  EXPECT_NEAR(hit->distance, std::sqrt(dx * dx + dy * dy + dz * dz), 1e-9);
  ASSERT_LT(hit->triangle, c.mesh.TriangleCount());
}

INSTANTIATE_TEST_SUITE_P(
    Rays, FirstHitTest,
    testing::Values(
        RayCase{"CubeFromAbove", Cube(), {0.25, 5, 0.5}, {0, -1, 0}, V3{0.25, 1, 0.5}, {0, 1, 0}},
        RayCase{"DirectionNotUnit", Cube(), {0.25, 5, 0.5}, {0, -40, 0}, V3{0.25, 1, 0.5}, {0, 1, 0}},
        // From inside the far face is met from behind: its outward normal.
        RayCase{"CubeFromInside", Cube(), {0, 0, 0}, {1, 0, 0}, V3{1, 0, 0}, {1, 0, 0}},
        RayCase{"CubeSlanted", Cube(), {-3, 0.5, 0}, {1, 0, 0.1}, V3{-1, 0.5, 0.2}, {-1, 0, 0}},
        RayCase{"CubeMissedBeside", Cube(), {3, 3, 0}, {0, 1, 0}, std::nullopt, {}},
        RayCase{"CubeBehindTheRay", Cube(), {0, 5, 0}, {0, 1, 0}, std::nullopt, {}},
        RayCase{"ZeroDirection", Cube(), {0, 5, 0}, {0, 0, 0}, std::nullopt, {}},
        RayCase{"NanDirection", Cube(), {0, 5, 0}, {NAN, -1, 0}, std::nullopt, {}},
        RayCase{"InfiniteOrigin", Cube(), {INFINITY, 0, 0}, {-1, 0, 0}, std::nullopt, {}},
        RayCase{"SquareFromBelow", FlatSquare(0.5), {0.5, -2, -0.5}, {0, 1, 0}, V3{0.5, 0.5, -0.5}, {0, 1, 0}},
        RayCase{"SquareAlongItsPlane", FlatSquare(0.5), {-5, 0.5, 0}, {1, 0, 0}, std::nullopt, {}},
        RayCase{"OnePointNeverMet", OnePoint(1, 2, 3), {1, 2, 0}, {0, 0, 1}, std::nullopt, {}},
        RayCase{"NoTriangles", ModelMesh{}, {0, 0, 0}, {0, 0, 1}, std::nullopt, {}}),
    [](const auto& info) { return info.param.name; });

struct PointCase {
  std::string name;
  ModelMesh mesh;
  V3 p;
  V3 nearest;
  std::optional<V3> normal;  // nullopt where several faces are as near
  bool inside;
};

void PrintTo(const PointCase& c, std::ostream* os) { *os << c.name; }

class NearestTest : public testing::TestWithParam<PointCase> {};

TEST_P(NearestTest, FindsTheClosestSurfacePointAndWhetherItIsInside) {
  const PointCase& c = GetParam();
  const ModelQuery query(c.mesh);
  const double p[3] = {c.p.x, c.p.y, c.p.z};
  const auto near = query.Nearest(p);
  ASSERT_TRUE(near.has_value());
  ASSERT_TRUE(Finite(*near));
  ExpectNear(near->point, c.nearest, "point");
  if (c.normal) {
    ExpectNear(near->normal, *c.normal, "normal");
  } else {
    EXPECT_NEAR(Length(near->normal), 1, 1e-9);
  }
  const double dx = c.p.x - c.nearest.x, dy = c.p.y - c.nearest.y, dz = c.p.z - c.nearest.z;
  EXPECT_NEAR(near->distance, std::sqrt(dx * dx + dy * dy + dz * dz), 1e-9);
  EXPECT_EQ(query.Inside(p), c.inside);
}

ModelMesh OpenCube() {
  ModelMesh m = Cube();
  m.triangles.resize(m.triangles.size() - 3);  // one triangle of the +Z face gone
  return m;
}

ModelMesh CubeWithSliver() {
  ModelMesh m = Cube();
  // Three corners on one line, well outside the cube: no area, no normal.
  AddVertex(m, 3, 0, 0);
  AddVertex(m, 4, 0, 0);
  AddVertex(m, 5, 0, 0);
  AddTriangle(m, 8, 9, 10);
  AddTriangle(m, 10, 9, 8);
  return m;
}

INSTANTIATE_TEST_SUITE_P(
    Points, NearestTest,
    testing::Values(
        PointCase{"AboveCube", Cube(), {0.5, 3, -0.25}, {0.5, 1, -0.25}, V3{0, 1, 0}, false},
        PointCase{"InsideCubeNearTop", Cube(), {0.5, 0.9, -0.25}, {0.5, 1, -0.25}, V3{0, 1, 0}, true},
        PointCase{"CubeCentreNearest", Cube(), {0, 0, 0.3}, {0, 0, 1}, V3{0, 0, 1}, true},
        PointCase{"InsideNearACorner", Cube(), {0.99, 0.98, 0.97}, {1, 0.98, 0.97}, V3{1, 0, 0}, true},
        PointCase{"BeyondACorner", Cube(), {2, 3, -4}, {1, 1, -1}, std::nullopt, false},
        PointCase{"BeyondAnEdge", Cube(), {0.5, -2, -2}, {0.5, -1, -1}, std::nullopt, false},
        // Open: the parity says nothing, so not inside.
        PointCase{"OpenCubeCentre", OpenCube(), {0, -0.5, 0}, {0, -1, 0}, V3{0, -1, 0}, false},
        PointCase{"AboveSquare", FlatSquare(), {0.5, 2, 0.5}, {0.5, 0, 0.5}, V3{0, 1, 0}, false},
        PointCase{"BelowSquare", FlatSquare(), {0.5, -2, 0.5}, {0.5, 0, 0.5}, V3{0, 1, 0}, false},
        PointCase{"BesideSquare", FlatSquare(), {3, 0, 0}, {1, 0, 0}, V3{0, 1, 0}, false},
        // No face: the normal points from the surface to the asked point.
        PointCase{"OnePoint", OnePoint(1, 2, 3), {1, 2, 5}, {1, 2, 3}, V3{0, 0, 1}, false},
        PointCase{"OnThePoint", OnePoint(1, 2, 3), {1, 2, 3}, {1, 2, 3}, V3{0, 0, 0}, false},
        PointCase{"NearTheSliver", CubeWithSliver(), {4.5, 1, 0}, {4.5, 0, 0}, V3{0, 1, 0}, false},
        PointCase{"CubeBesideTheSliver", CubeWithSliver(), {1.5, 0.5, 0.5}, {1, 0.5, 0.5}, V3{1, 0, 0}, false}),
    [](const auto& info) { return info.param.name; });

TEST(ModelQueryTest, EmptyModelAnswersNothing) {
  const ModelQuery query(ModelMesh{});
  const double p[3] = {0, 0, 0};
  EXPECT_FALSE(query.Nearest(p));
  EXPECT_FALSE(query.Inside(p));
  for (int k = 0; k < 3; ++k) {
    EXPECT_EQ(query.Min()[k], 0);
    EXPECT_EQ(query.Max()[k], 0);
  }
}

TEST(ModelQueryTest, BoundsAreTheTrianglesNotTheUnusedVertices) {
  ModelMesh m = Cube(0.5);
  AddVertex(m, 100, -100, 100);  // used by no triangle
  m.positions[0] = -0.75f;       // corner 0 moves out along X
  const ModelQuery query(m);
  const double lo[3] = {-0.75, -0.5, -0.5}, hi[3] = {0.5, 0.5, 0.5};
  for (int k = 0; k < 3; ++k) {
    EXPECT_EQ(query.Min()[k], lo[k]);
    EXPECT_EQ(query.Max()[k], hi[k]);
  }
}

TEST(ModelQueryTest, SkipsTrianglesWithBadIndicesOrCornersThatAreNotFinite) {
  ModelMesh m = Cube();
  AddVertex(m, NAN, 0, 0);
  AddTriangle(m, 8, 0, 1);
  AddTriangle(m, 0, 1, 999);  // past the vertices
  const ModelQuery query(m);
  const double p[3] = {0, 0, 0};
  EXPECT_TRUE(query.Inside(p));  // the cube's sides still pair up
  const auto near = query.Nearest(p);
  ASSERT_TRUE(near);
  EXPECT_TRUE(Finite(*near));
  EXPECT_LT(near->triangle, 12u);
  EXPECT_EQ(query.Min()[0], -1);
}

// A mirrored model's winding is turned over by its placement, so the
// normals the query gives stay outward.
TEST(ModelQueryTest, PlacedMirroredCubeKeepsOutwardNormals) {
  for (const ModelMirror mirror : {ModelMirror::X, ModelMirror::Y, ModelMirror::Z}) {
    ModelPlacement placement;
    placement.mirror = mirror;
    placement.up = ModelUp::Z;
    placement.scale = 2;
    const ModelQuery query(PlaceModel(Cube(), placement));
    const double p[3] = {0, 5, 0.5};
    const auto near = query.Nearest(p);
    ASSERT_TRUE(near);
    EXPECT_NEAR(near->point[1], 2, 1e-9);
    EXPECT_NEAR(near->normal[1], 1, 1e-9);
    const double inside[3] = {1.5, 1.5, -1.5};
    EXPECT_TRUE(query.Inside(inside));
  }
}

// Many rays and points against a finely made sphere, so the tree's pruning
// is exercised at every depth: every answer must agree with the sphere
// itself within how far its facets lie from it.
TEST(ModelQueryTest, AgreesWithTheSphereEverywhere) {
  constexpr double kRadius = 3;
  const int rings = 96, segments = 192;
  const ModelMesh sphere = Sphere(kRadius, rings, segments);
  const ModelQuery query(sphere);
  // The facets lie inside the sphere by at most its sagitta.
  const double step = std::numbers::pi / rings;
  const double sag = kRadius * (1 - std::cos(step)) + 1e-9;
  std::mt19937 random(7);
  std::uniform_real_distribution<double> coordinate(-6, 6);
  int insideSeen = 0, outsideSeen = 0, hitsSeen = 0;
  for (int i = 0; i < 3000; ++i) {
    const double p[3] = {coordinate(random), coordinate(random), coordinate(random)};
    const double r = Length(p);
    const auto near = query.Nearest(p);
    ASSERT_TRUE(near);
    EXPECT_NEAR(near->distance, std::fabs(r - kRadius), sag) << p[0] << " " << p[1] << " " << p[2];
    EXPECT_NEAR(Length(near->point), kRadius, sag);
    if (r < kRadius - sag || r > kRadius + 1e-9) {
      EXPECT_EQ(query.Inside(p), r < kRadius) << p[0] << " " << p[1] << " " << p[2];
      ++(r < kRadius ? insideSeen : outsideSeen);
    }
    // Toward a point near the centre: a ray from outside meets the sphere
    // where the line does, from inside it meets the far side.
    if (std::fabs(r - kRadius) < sag) continue;  // between a facet and the sphere
    const double target[3] = {coordinate(random) / 10, coordinate(random) / 10, coordinate(random) / 10};
    const double d[3] = {target[0] - p[0], target[1] - p[1], target[2] - p[2]};
    const auto hit = query.FirstHit(p, d);
    ASSERT_TRUE(hit) << p[0] << " " << p[1] << " " << p[2];
    ++hitsSeen;
    EXPECT_NEAR(Length(hit->point), kRadius, sag);
    const double l = Length(d);
    const double b = (p[0] * d[0] + p[1] * d[1] + p[2] * d[2]) / l;
    const double disc = std::sqrt(b * b - (r * r - kRadius * kRadius));
    const double t = r > kRadius ? -b - disc : -b + disc;
    EXPECT_NEAR(hit->distance, t, 2 * sag);
    // Outward: the normal points away from the centre.
    EXPECT_GT(hit->normal[0] * hit->point[0] + hit->normal[1] * hit->point[1] + hit->normal[2] * hit->point[2], 0);
  }
  EXPECT_GT(insideSeen, 100);
  EXPECT_GT(outsideSeen, 100);
  EXPECT_GT(hitsSeen, 2900);
}

// All triangles on one plane, a million of them on one point: the tree
// still builds and answers without NaN.
TEST(ModelQueryTest, DegenerateModelsAnswerFinitely) {
  ModelMesh plane;
  for (int i = 0; i < 50; ++i)
    for (int j = 0; j < 50; ++j) AddVertex(plane, i, 0, j);
  for (std::uint32_t i = 0; i + 1 < 50; ++i)
    for (std::uint32_t j = 0; j + 1 < 50; ++j) {
      AddTriangle(plane, i * 50 + j, i * 50 + j + 1, (i + 1) * 50 + j + 1);
      AddTriangle(plane, i * 50 + j, (i + 1) * 50 + j + 1, (i + 1) * 50 + j);
    }
  ModelMesh point;
  AddVertex(point, 0.5, 0.5, 0.5);
  point.triangles.assign(3 * 100000, 0);
  for (const ModelMesh* m : {&plane, &point}) {
    const ModelQuery query(*m);
    for (const V3 q : {V3{10.3, 4, 20.7}, V3{-3, -3, -3}, V3{0.5, 0.5, 0.5}, V3{24.5, 0, 24.5}}) {
      const double p[3] = {q.x, q.y, q.z};
      const auto near = query.Nearest(p);
      ASSERT_TRUE(near);
      EXPECT_TRUE(Finite(*near));
      EXPECT_FALSE(query.Inside(p));
      const double down[3] = {0, -1, 0};
      if (const auto hit = query.FirstHit(p, down)) {
        EXPECT_TRUE(Finite(*hit));
      }
    }
  }
}

// Triangles each half as far from the origin as the one before: splitting at the
// middle takes one off per level, so the tree must stop doing that before
// it grows deeper than its walks can hold.
TEST(ModelQueryTest, ClusteredModelIsAnsweredEverywhere) {
  ModelMesh m;
  constexpr int kCount = 300;
  for (int i = 0; i < kCount; ++i) {
    const double x = std::ldexp(1.0, -i / 3), s = x / 8;
    const auto v = std::uint32_t(m.VertexCount());
    AddVertex(m, -x, 0, 0);
    AddVertex(m, -x + s, 0, 0);
    AddVertex(m, -x, 0, s);
    AddTriangle(m, v, v + 2, v + 1);  // facing +Y
  }
  const ModelQuery query(m);
  for (int i = 0; i < kCount; i += 7) {
    const double x = std::ldexp(1.0, -i / 3), s = x / 8;
    const double above[3] = {-x + s / 4, s, s / 4}, down[3] = {0, -1, 0};
    const auto hit = query.FirstHit(above, down);
    ASSERT_TRUE(hit) << i;
    EXPECT_EQ(hit->point[1], 0) << i;
    EXPECT_NEAR(hit->distance, s, s * 1e-9) << i;
    const auto near = query.Nearest(above);
    ASSERT_TRUE(near) << i;
    EXPECT_NEAR(near->distance, s, s * 1e-9) << i;
  }
}

}  // namespace
