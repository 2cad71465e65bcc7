// The command line's commands at scale, run in process on meshes of 1k, 10k,
// 100k and the most hardpoints a file holds (166,666): rewrite, mirror --all,
// view and the three listings. Each command reads its mesh from disk; what
// it writes goes to a file (rewrite, mirror, view) or is counted and dropped
// (listings), so the figures are the command's own work.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <map>
#include <memory>
#include <sstream>
#include <streambuf>
#include <string>
#include <type_traits>

#include "bench/bench_mesh.h"
#include "bench/counting_buffer.h"
#include "cli/commands.h"
#include "cli/view_command.h"

namespace {

// The most hardpoints whose mirror images all still fit a saveable file
// (names of five characters: 62 bytes a chunk, twice over).
constexpr int kMostMirrored = 80'000;

// The mesh of `hardpoints` records for the run, made once; with a prefix, every
// name starts with it.
const bench::ScratchMesh& MeshOf(int hardpoints, const std::string& prefix = "") {
  static std::map<std::pair<int, std::string>, std::unique_ptr<bench::ScratchMesh>> meshes;
  auto& mesh = meshes[{hardpoints, prefix}];
  if (!mesh) mesh = std::make_unique<bench::ScratchMesh>(hardpoints, 0, prefix);
  return *mesh;
}

// Runs command once per iteration; false, with the failure reported through
// state, when it does not exit as expected.
template <class Request>
void RunCommand(benchmark::State& state, int (*command)(const Request&, Console),
                const Request& request, int expected = kExitSuccess) {
  std::istringstream in;
  bench::CountingBuffer counted;
  std::ostream out(&counted);
  std::ostringstream err;
  Console console{in, out, err};
  for (auto _ : state) {
    if (command(request, console) != expected) {
      state.SkipWithError(("the command failed: " + err.str()).c_str());
      return;
    }
  }
  if (counted.bytes > 0) {
    state.counters["out_MB"] = double(counted.bytes) / double(state.iterations()) / 1e6;
  }
  if constexpr (std::is_base_of_v<OutputOption, Request>) {
    std::error_code error;
    if (request.output && std::filesystem::exists(*request.output, error)) {
      state.counters["out_MB"] = double(std::filesystem::file_size(*request.output, error)) / 1e6;
      std::filesystem::remove(*request.output, error);
    }
  }
}

void Sizes(benchmark::internal::Benchmark* b) {
  b->Arg(1'000)->Arg(10'000)->Arg(100'000)->Arg(bench::kLargestMesh)->ArgName("hardpoints");
  b->Unit(benchmark::kMillisecond);
}

void BM_Rewrite(benchmark::State& state) {
  const bench::ScratchMesh& mesh = MeshOf(int(state.range(0)));
  RewriteRequest request;
  request.file = mesh.path;
  request.output = mesh.path + ".out";
  RunCommand(state, RewriteCommand, request);
}
BENCHMARK(BM_Rewrite)->Apply(Sizes);

// Every name holds the match ("L#" before the usual names, which have no "#")
// and no mirror's name is taken; the rewrite of the same mesh is the
// yardstick.
void MirrorSizes(benchmark::internal::Benchmark* b) {
  b->Arg(1'000)->Arg(10'000)->Arg(kMostMirrored)->Arg(100'000)->ArgName("hardpoints");
  b->Unit(benchmark::kMillisecond);
}

void BM_RewriteMirrorMesh(benchmark::State& state) {
  const bench::ScratchMesh& mesh = MeshOf(int(state.range(0)), "L#");
  RewriteRequest request;
  request.file = mesh.path;
  request.output = mesh.path + ".out";
  RunCommand(state, RewriteCommand, request);
}
BENCHMARK(BM_RewriteMirrorMesh)->Apply(MirrorSizes);

// Beyond kMostMirrored the result is too large to save: the command does all
// of its checks and the copy, then refuses (exit 1) and writes nothing.
void BM_MirrorAll(benchmark::State& state) {
  const int hardpoints = int(state.range(0));
  const bench::ScratchMesh& mesh = MeshOf(hardpoints, "L#");
  MirrorRequest request;
  request.file = mesh.path;
  request.output = mesh.path + ".mirrored";
  request.all = true;
  request.match = "L#";
  request.replace = "R#";
  RunCommand(state, MirrorCommand, request,
             hardpoints <= kMostMirrored ? kExitSuccess : kExitFileError);
}
BENCHMARK(BM_MirrorAll)->Apply(MirrorSizes);

void BM_ViewSvg(benchmark::State& state) {
  const bench::ScratchMesh& mesh = MeshOf(int(state.range(0)));
  ViewRequest request;
  request.file = mesh.path;
  request.output = mesh.path + ".svg";
  RunCommand(state, ViewCommand, request);
}
BENCHMARK(BM_ViewSvg)->Apply(Sizes);

void List(benchmark::State& state, const char* format) {
  const bench::ScratchMesh& mesh = MeshOf(int(state.range(0)));
  ListRequest request;
  request.files = {mesh.path};
  request.format = format;
  RunCommand(state, ListCommand, request);
}
void BM_ListTable(benchmark::State& state) { List(state, "table"); }
void BM_ListCsv(benchmark::State& state) { List(state, "csv"); }
void BM_ListJson(benchmark::State& state) { List(state, "json"); }
BENCHMARK(BM_ListTable)->Apply(Sizes);
BENCHMARK(BM_ListCsv)->Apply(Sizes);
BENCHMARK(BM_ListJson)->Apply(Sizes);

// Export and import of the table as JSON, the yardstick, and as glTF (twice
// the nodes: each record's and its marker's).
void Export(benchmark::State& state, const char* format, const char* extension) {
  const bench::ScratchMesh& mesh = MeshOf(int(state.range(0)));
  ExportRequest request;
  request.file = mesh.path;
  request.format = format;
  request.output = mesh.path + extension;
  RunCommand(state, ExportCommand, request);
}
void BM_ExportJson(benchmark::State& state) { Export(state, "json", ".json"); }
void BM_ExportGltf(benchmark::State& state) { Export(state, "gltf", ".glb"); }
BENCHMARK(BM_ExportJson)->Apply(Sizes);
BENCHMARK(BM_ExportGltf)->Apply(Sizes);

void Import(benchmark::State& state, const char* format, const char* extension) {
  const bench::ScratchMesh& mesh = MeshOf(int(state.range(0)));
  const std::string table = mesh.path + ".table" + extension;
  ExportRequest made;
  made.file = mesh.path;
  made.format = format;
  made.output = table;
  std::istringstream in;
  std::ostringstream out, err;
  if (ExportCommand(made, {in, out, err}) != kExitSuccess) {
    state.SkipWithError(("the export failed: " + err.str()).c_str());
    return;
  }
  ImportRequest request;
  request.file = mesh.path;
  request.table = table;
  request.output = mesh.path + ".imported";
  RunCommand(state, ImportCommand, request);
  std::error_code error;
  std::filesystem::remove(table, error);
}
void BM_ImportJson(benchmark::State& state) { Import(state, "json", ".json"); }
void BM_ImportGltf(benchmark::State& state) { Import(state, "gltf", ".glb"); }
BENCHMARK(BM_ImportJson)->Apply(Sizes);
BENCHMARK(BM_ImportGltf)->Apply(Sizes);

}  // namespace

BENCHMARK_MAIN();
