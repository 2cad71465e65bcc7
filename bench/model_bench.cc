// Reference models at a million triangles: loading a binary glTF and an OBJ
// against reading the same file's bytes (what `cat` does), building the
// surface questions' tree, and a snap's ray and a check's nearest point.
// The files are written once per run into a scratch folder, and stay in the
// page cache, so the reads measure the loaders, not the disk.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "model/model_loader.h"
#include "model/model_query.h"
#include "model/test_model_files.h"
#include "model/test_models.h"
#include "testing/scratch_dir.h"

namespace {

// 2 * segments * (rings - 1) triangles: 1,000,000 at 501 rings of 1,000.
constexpr int kRings = 501, kSegments = 1000;

const ModelMesh& Hull() {
  static const ModelMesh sphere = test_models::Sphere(10, kRings, kSegments);
  return sphere;
}

struct Files {
  test_support::ScratchDir dir;
  std::filesystem::path glb = dir / "hull.glb", obj = dir / "hull.obj";
  Files() {
    test_support::WriteFile(glb, test_models::MakeGlb(Hull()));
    test_support::WriteFile(obj, test_models::MakeObj(Hull()));
  }
};

const Files& ModelFiles() {
  static const Files files;
  return files;
}

// The file's bytes into memory in large blocks, as cat reads them.
std::size_t Cat(const std::filesystem::path& path) {
  std::FILE* file = std::fopen(path.string().c_str(), "rb");
  if (!file) return 0;
  static std::vector<char> block(128 * 1024);
  std::size_t total = 0;
  for (std::size_t n; (n = std::fread(block.data(), 1, block.size(), file)) > 0;) total += n;
  std::fclose(file);
  return total;
}

void BM_Cat(benchmark::State& state, const std::filesystem::path& (*path)()) {
  std::size_t bytes = 0;
  for (auto _ : state) {
    bytes = Cat(path());
    benchmark::DoNotOptimize(bytes);
  }
  state.SetBytesProcessed(std::int64_t(state.iterations() * bytes));
}

void BM_Load(benchmark::State& state, const std::filesystem::path& (*path)()) {
  for (auto _ : state) {
    Result<LoadedModel> model = LoadReferenceModel(path());
    if (!model || model->mesh.TriangleCount() != Hull().TriangleCount()) {
      state.SkipWithError(model ? "wrong triangle count" : model.Error().c_str());
      return;
    }
    benchmark::DoNotOptimize(model->mesh.positions.data());
  }
  state.counters["triangles"] = double(Hull().TriangleCount());
}

const std::filesystem::path& Glb() { return ModelFiles().glb; }
const std::filesystem::path& Obj() { return ModelFiles().obj; }

BENCHMARK_CAPTURE(BM_Cat, glb, Glb)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Load, glb, Glb)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Cat, obj, Obj)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Load, obj, Obj)->Unit(benchmark::kMillisecond);

// Once per model and placement.
void BM_BuildQuery(benchmark::State& state) {
  const ModelMesh& hull = Hull();
  for (auto _ : state) {
    const ModelQuery query(hull);
    benchmark::DoNotOptimize(query.Min());
  }
}
BENCHMARK(BM_BuildQuery)->Unit(benchmark::kMillisecond);

const ModelQuery& Query() {
  static const ModelQuery query(Hull());
  return query;
}

// Rays from around the hull toward points near its middle, as the cursor's
// rays of a drag: each meets the hull.
void BM_FirstHit(benchmark::State& state) {
  const ModelQuery& query = Query();
  std::mt19937 random(3);
  std::uniform_real_distribution<double> around(-30, 30), middle(-3, 3);
  std::vector<std::array<double, 6>> rays(1024);
  for (auto& r : rays) r = {around(random), around(random), 40, middle(random), middle(random), 0};
  std::size_t i = 0, hits = 0;
  for (auto _ : state) {
    const auto& r = rays[i++ % rays.size()];
    const double d[3] = {r[3] - r[0], r[4] - r[1], r[5] - r[2]};  // through a point near the middle
    hits += query.FirstHit(r.data(), d).has_value();
  }
  if (std::int64_t(hits) != state.iterations()) state.SkipWithError("a ray missed the hull");
}
BENCHMARK(BM_FirstHit);

// What check asks for each hardpoint.
void BM_Nearest(benchmark::State& state) {
  const ModelQuery& query = Query();
  std::mt19937 random(4);
  std::uniform_real_distribution<double> around(-15, 15);
  std::vector<std::array<double, 3>> points(1024);
  for (auto& p : points) p = {around(random), around(random), around(random)};
  std::size_t i = 0;
  for (auto _ : state) benchmark::DoNotOptimize(query.Nearest(points[i++ % points.size()].data()));
}
BENCHMARK(BM_Nearest);

}  // namespace

BENCHMARK_MAIN();
