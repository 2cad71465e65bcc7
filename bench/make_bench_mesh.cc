// Writes one of the benchmarks' meshes to a file, for timing whole commands
// against it: make_bench_mesh [--line] HARDPOINTS OUT [PREFIX]. The
// hardpoints are spread over a ship-like volume; --line puts them on the
// earlier benchmarks' line, for comparing against their figures.
#include <charconv>
#include <cstdio>
#include <fstream>
#include <string>
#include <string_view>

#include "bench/bench_mesh.h"

int main(int argc, char** argv) {
  bench::Layout layout = bench::Layout::kSpread;
  if (argc > 1 && std::string_view(argv[1]) == "--line") {
    layout = bench::Layout::kLine;
    --argc;
    ++argv;
  }
  int hardpoints = 0;
  const std::string count = argc > 1 ? argv[1] : "";
  const auto parsed = std::from_chars(count.data(), count.data() + count.size(), hardpoints);
  if (argc < 3 || argc > 4 || parsed.ec != std::errc() || hardpoints < 0) {
    std::fprintf(stderr, "usage: make_bench_mesh [--line] HARDPOINTS OUT [PREFIX]\n");
    return 2;
  }
  const bench::ScratchMesh mesh(hardpoints, 0, argc > 3 ? argv[3] : "", layout);
  std::ofstream out(argv[2], std::ios::binary);
  out.write(mesh.bytes.data(), std::streamsize(mesh.bytes.size()));
  if (!out.flush()) {
    std::fprintf(stderr, "make_bench_mesh: cannot write %s\n", argv[2]);
    return 1;
  }
  std::printf("%s: %d hardpoints, %zu bytes\n", argv[2], hardpoints, mesh.bytes.size());
  return 0;
}
