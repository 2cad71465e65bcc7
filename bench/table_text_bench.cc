// The command line's table text on the largest table a saveable mesh holds
// (166,666 hardpoints with three-letter names): the JSON a listing writes,
// and reading it back as import does.
#include <benchmark/benchmark.h>

#include <ostream>
#include <sstream>
#include <streambuf>
#include <string>

#include "bench/counting_buffer.h"
#include "cli/table_io.h"

namespace {

constexpr int kHardpoints = 166'666;

const HardpointTable& Table() {
  // Built on the first call and kept, so both benchmarks work on the same table.
  static const HardpointTable table = [] {
    HardpointTable t;
    static const char kChars[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_-";
    for (int i = 0; i < kHardpoints; ++i) {
      // The index in base 64, lowest digit first: 4097 gives digits 1, 0, 1 and so "bab". Three
      // digits reach 262,144 names, so none repeats here.
      const std::u16string name = {char16_t(kChars[i % 64]), char16_t(kChars[i / 64 % 64]),
                                   char16_t(kChars[i / 4096 % 64])};
      // Runs from 0 to about 99.9 and starts again every 1,000 rows: row 1234 gets about 23.4.
      const float f = static_cast<float>(i % 1000) * 0.1f;
      t.AddFromValues(name, EditorValues{f, -f, f * 0.5f, f, f * 0.25f, -f});
    }
    return t;
  }();
  return table;
}

void WriteJsonOfTheLargestTable(benchmark::State& state) {
  bench::CountingBuffer counted;
  std::ostream out(&counted);
  for (auto _ : state) WriteJson(out, "big.iff", Table());
  // The buffer has added up the bytes of every iteration, so the total is not multiplied by their
  // number.
  state.SetBytesProcessed(counted.bytes);
}
BENCHMARK(WriteJsonOfTheLargestTable)->Unit(benchmark::kMillisecond);

void ParseJsonOfTheLargestTable(benchmark::State& state) {
  // Formatted once ahead of the loop, so only the parse is timed.
  const std::string json = FormatJson("big.iff", Table());
  for (auto _ : state) {
    ParsedTable parsed = ParseJsonTable(json);
    if (!parsed || parsed->size() != std::size_t(kHardpoints)) state.SkipWithError("rows lost");
    benchmark::DoNotOptimize(parsed);
  }
  state.SetBytesProcessed(std::int64_t(state.iterations() * json.size()));
}
BENCHMARK(ParseJsonOfTheLargestTable)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
