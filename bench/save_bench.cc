// A save by rename, alone in its folder and among 200,000 other files: a
// save does not read its folder whole to look for leftovers, so both cost
// about the same.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "iff/file_io.h"
#include "testing/scratch_dir.h"

namespace {

void BM_SaveInAFolderOf(benchmark::State& state) {
  test_support::ScratchDir dir;
  const std::string folder = dir.Path().string();
  for (std::int64_t k = 0; k < state.range(0); ++k) {
    const std::string name = folder + "/part-" + std::to_string(1000000 + k) + ".bin";
    ::close(::open(name.c_str(), O_WRONLY | O_CREAT, 0644));
  }
  const std::vector<std::uint8_t> bytes(64 * 1024, 0x5A);
  const std::string target = folder + "/ship.iff";
  for (auto _ : state) {
    if (!WriteWholeFile(target, bytes.data(), bytes.size())) {
      state.SkipWithError("the save failed");
      break;
    }
  }
}
BENCHMARK(BM_SaveInAFolderOf)->Arg(0)->Arg(200000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
