// The command line's commands at scale, run in process on meshes of 1k, 10k,
// 100k and the most hardpoints a file holds (166,666): rewrite, mirror --all,
// view and the three listings. Each command reads its mesh from disk; what
// it writes goes to a file (rewrite, mirror, view) or is counted and dropped
// (listings), so the figures are the command's own work.
//
// BM_Against runs whole processes on the largest mesh, each against its
// yardstick in turn: `hardpoints rewrite -o` against `dd bs=4M conv=fsync`
// of the same file, and each listing against `cat` of the text it writes,
// their output to /dev/null. Each iteration is one pair; the counters are
// the medians and their ratio.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <vector>

#include <filesystem>
#include <fstream>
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

extern "C" char** environ;

// The hardpoints program beside this one.
std::string ToolPath() {
  std::error_code error;
  return (std::filesystem::read_symlink("/proc/self/exe", error).parent_path() / "hardpoints")
      .string();
}

// Seconds that argv took as a process, its output to /dev/null; negative
// when it could not start or did not exit with 0.
double TimeProcess(const std::vector<std::string>& argv) {
  std::vector<char*> args;
  for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  const auto start = std::chrono::steady_clock::now();
  pid_t child = 0;
  const int spawned = posix_spawn(&child, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  int status = 0;
  if (spawned != 0 || waitpid(child, &status, 0) != child) return -1;
  const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
  return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? took.count() : -1;
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const std::size_t n = values.size();
  return n == 0 ? 0 : n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

enum Pair { kRewriteAgainstDd, kTableAgainstCat, kCsvAgainstCat, kJsonAgainstCat };

void BM_Against(benchmark::State& state) {
  const bench::ScratchMesh& mesh = MeshOf(int(state.range(1)));
  const std::string tool = ToolPath();
  std::vector<std::string> command, yardstick;
  if (state.range(0) == kRewriteAgainstDd) {
    command = {tool, "rewrite", mesh.path, "-o", mesh.path + ".rewritten"};
    yardstick = {"/bin/dd", "if=" + mesh.path, "of=" + mesh.path + ".dd", "bs=4M",
                 "conv=fsync", "status=none"};
    state.SetLabel("rewrite -o against dd bs=4M conv=fsync");
  } else {
    const char* format = state.range(0) == kTableAgainstCat ? "table"
                         : state.range(0) == kCsvAgainstCat ? "csv"
                                                            : "json";
    command = {tool, "list", "--format", format, mesh.path};
    // The text the listing writes, for cat to copy.
    const std::string text = mesh.path + "." + format;
    {
      std::ofstream out(text, std::ios::binary);
      std::istringstream in;
      std::ostringstream err;
      ListRequest request;
      request.files = {mesh.path};
      request.format = format;
      if (ListCommand(request, Console{in, out, err}) != kExitSuccess || !out.flush()) {
        state.SkipWithError("the listing failed");
        return;
      }
    }
    yardstick = {"/bin/cat", text};
    state.SetLabel(std::string("list --format ") + format + " against cat of its text");
  }
  std::vector<double> commandTimes, yardstickTimes;
  for (auto _ : state) {
    const double took = TimeProcess(command), yardstickTook = TimeProcess(yardstick);
    if (took < 0 || yardstickTook < 0) {
      state.SkipWithError(("could not run " + command[0] + " or " + yardstick[0]).c_str());
      return;
    }
    commandTimes.push_back(took);
    yardstickTimes.push_back(yardstickTook);
    state.SetIterationTime(took);
  }
  const double commandMedian = Median(commandTimes), yardstickMedian = Median(yardstickTimes);
  state.counters["command_ms"] = commandMedian * 1e3;
  state.counters["yardstick_ms"] = yardstickMedian * 1e3;
  state.counters["times"] = yardstickMedian > 0 ? commandMedian / yardstickMedian : 0;
}
BENCHMARK(BM_Against)
    ->ArgsProduct({{kRewriteAgainstDd, kTableAgainstCat, kCsvAgainstCat, kJsonAgainstCat},
                   {bench::kLargestMesh}})
    ->ArgNames({"pair", "hardpoints"})
    ->UseManualTime()
    ->Iterations(11)
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
