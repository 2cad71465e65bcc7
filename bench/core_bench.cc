// The core on a 9.9 MB mesh with 50,000 hardpoints (load, save, the
// conversion behind a listing, the duplicate-name check), and load and save
// of the largest mesh a file can hold.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>

#include "bench/bench_mesh.h"
#include "hardpoints/hardpoint_document.h"
#include "hardpoints/number_text.h"
#include "hardpoints/utf.h"

namespace {

constexpr int kHardpoints = 50'000;
constexpr std::size_t kFileBytes = 9'900'000;

// The mesh on disk for the whole run: 50,000 hardpoints and a geometry chunk
// that brings the file to 9.9 MB; or, for kLargestMesh, nothing but hardpoints.
const bench::ScratchMesh& Mesh(int hardpoints = kHardpoints) {
  static const bench::ScratchMesh mesh(kHardpoints, kFileBytes);
  static const bench::ScratchMesh largest(bench::kLargestMesh);
  return hardpoints == kHardpoints ? mesh : largest;
}

// Loads the mesh of state.range(0) hardpoints; false after reporting the
// failure through state.
bool LoadInto(HardpointDocument& document, benchmark::State& state) {
  if (document.Load(Mesh(int(state.range(0))).path)) return true;
  state.SkipWithError("the benchmark mesh did not load");
  return false;
}

std::int64_t FileBytes(benchmark::State& state) {
  return static_cast<std::int64_t>(Mesh(int(state.range(0))).bytes.size());
}

void BothMeshes(benchmark::internal::Benchmark* b) {
  b->Arg(kHardpoints)->Arg(bench::kLargestMesh)->ArgName("hardpoints");
  b->Unit(benchmark::kMillisecond);
}

void BM_Load(benchmark::State& state) {
  for (auto _ : state) {
    HardpointTable table;
    HardpointDocument document(table, [](const std::u16string&) {});
    if (!LoadInto(document, state)) return;
    benchmark::DoNotOptimize(table.Count());
  }
  state.SetBytesProcessed(state.iterations() * FileBytes(state));
}
BENCHMARK(BM_Load)->Apply(BothMeshes);

void BM_Save(benchmark::State& state) {
  HardpointTable table;
  HardpointDocument document(table, [](const std::u16string&) {});
  if (!LoadInto(document, state)) return;
  const std::string savePath = Mesh(int(state.range(0))).path + ".saved";
  for (auto _ : state) {
    if (!document.Save(savePath)) {
      state.SkipWithError("the benchmark mesh did not save");
      break;
    }
  }
  std::remove(savePath.c_str());
  state.SetBytesProcessed(state.iterations() * FileBytes(state));
}
BENCHMARK(BM_Save)->Apply(BothMeshes);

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
BENCHMARK(BM_ListConversion)
    ->Arg(kHardpoints)
    ->ArgName("hardpoints")
    ->Unit(benchmark::kMillisecond);

// The duplicate check before an add: a new name scans the whole table.
void BM_ContainsName(benchmark::State& state) {
  HardpointTable table;
  HardpointDocument document(table, [](const std::u16string&) {});
  if (!LoadInto(document, state)) return;
  const std::u16string name = state.range(1) ? ToUtf16(bench::NameOf(kHardpoints - 1)) : u"hp_new";
  for (auto _ : state) benchmark::DoNotOptimize(table.ContainsName(name));
  state.SetItemsProcessed(state.iterations() * kHardpoints);
}
BENCHMARK(BM_ContainsName)
    ->Args({kHardpoints, 0})
    ->Args({kHardpoints, 1})
    ->ArgNames({"hardpoints", "last"})
    ->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
