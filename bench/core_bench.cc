// The core on a 9.9 MB mesh with 50,000 hardpoints: load, save, the
// conversion behind a listing, and the duplicate-name check.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "cli/mesh_bytes.h"
#include "editor/number_text.h"
#include "hardpoints/hardpoint_document.h"
#include "hardpoints/utf.h"

namespace {

constexpr int kHardpoints = 50'000;
constexpr std::size_t kFileBytes = 9'900'000;

std::string NameOf(int i) {
  char name[16];
  std::snprintf(name, sizeof name, "hp_%05d", i);
  return name;
}

// The mesh on disk for the whole run: the hardpoints, and a geometry chunk
// that brings the file to 9.9 MB.
class BigMesh {
 public:
  BigMesh() {
    char pattern[] = "/tmp/hardpoints-bench-XXXXXX";
    int fd = mkstemp(pattern);
    if (fd >= 0) close(fd);
    path = pattern;
    savePath = path + ".saved";
    std::vector<mesh_bytes::Point> points;
    for (int i = 0; i < kHardpoints; ++i) {
      float f = static_cast<float>(i);
      points.push_back({NameOf(i), mesh_bytes::At(f, -f, f * 0.5f)});
    }
    std::string hard = mesh_bytes::HardForm(points);
    std::size_t geometry = kFileBytes - hard.size() - 12 - 8;
    std::string bytes =
        mesh_bytes::Form("DETA", mesh_bytes::Chunk("GEOM", std::string(geometry, '\x5a')) + hard);
    std::ofstream(path, std::ios::binary) << bytes;
  }
  ~BigMesh() {
    std::remove(path.c_str());
    std::remove(savePath.c_str());
  }
  std::string path;
  std::string savePath;
};

const BigMesh& Mesh() {
  static const BigMesh mesh;
  return mesh;
}

// Loads the mesh; false after reporting the failure through state.
bool LoadInto(HardpointDocument& document, benchmark::State& state) {
  if (document.Load(Mesh().path)) return true;
  state.SkipWithError("the benchmark mesh did not load");
  return false;
}

void BM_Load(benchmark::State& state) {
  for (auto _ : state) {
    HardpointTable table;
    HardpointDocument document(table, [](const std::u16string&) {});
    if (!LoadInto(document, state)) return;
    benchmark::DoNotOptimize(table.Count());
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(kFileBytes));
}
BENCHMARK(BM_Load)->Unit(benchmark::kMillisecond);

void BM_Save(benchmark::State& state) {
  HardpointTable table;
  HardpointDocument document(table, [](const std::u16string&) {});
  if (!LoadInto(document, state)) return;
  for (auto _ : state) {
    if (!document.Save(Mesh().savePath)) {
      state.SkipWithError("the benchmark mesh did not save");
      return;
    }
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(kFileBytes));
}
BENCHMARK(BM_Save)->Unit(benchmark::kMillisecond);

// What a listing does per record: read back the six values, show each.
void BM_ListConversion(benchmark::State& state) {
  HardpointTable table;
  HardpointDocument document(table, [](const std::u16string&) {});
  if (!LoadInto(document, state)) return;
  for (auto _ : state) {
    for (int i = 0; i < table.Count(); ++i) {
      EditorValues values = table.GetValues(i);
      for (int k = 0; k < 6; ++k) benchmark::DoNotOptimize(FormatValue(values.At(k)));
    }
  }
  state.SetItemsProcessed(state.iterations() * kHardpoints);
}
BENCHMARK(BM_ListConversion)->Unit(benchmark::kMillisecond);

// The duplicate check before an add: a new name scans the whole table.
void BM_ContainsName(benchmark::State& state) {
  HardpointTable table;
  HardpointDocument document(table, [](const std::u16string&) {});
  if (!LoadInto(document, state)) return;
  const std::u16string name = state.range(0) ? ToUtf16(NameOf(kHardpoints - 1)) : u"hp_new";
  for (auto _ : state) benchmark::DoNotOptimize(table.ContainsName(name));
  state.SetItemsProcessed(state.iterations() * kHardpoints);
}
BENCHMARK(BM_ContainsName)->Arg(0)->Arg(1)->ArgName("last")->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
