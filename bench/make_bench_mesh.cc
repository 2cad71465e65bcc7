// Writes one of the benchmarks' meshes to a file, for timing whole commands
// against it: make_bench_mesh HARDPOINTS OUT [PREFIX].
#include <charconv>
#include <cstdio>
#include <fstream>
#include <string>

#include "bench/bench_mesh.h"

int main(int argc, char** argv) {
  int hardpoints = 0;
  const std::string count = argc > 1 ? argv[1] : "";
  const auto parsed = std::from_chars(count.data(), count.data() + count.size(), hardpoints);
  if (argc < 3 || argc > 4 || parsed.ec != std::errc() || hardpoints < 0) {
    std::fprintf(stderr, "usage: make_bench_mesh HARDPOINTS OUT [PREFIX]\n");
    return 2;
  }
  const bench::ScratchMesh mesh(hardpoints, 0, argc > 3 ? argv[3] : "");
  std::ofstream out(argv[2], std::ios::binary);
  out.write(mesh.bytes.data(), std::streamsize(mesh.bytes.size()));
  if (!out.flush()) {
    std::fprintf(stderr, "make_bench_mesh: cannot write %s\n", argv[2]);
    return 1;
  }
  std::printf("%s: %d hardpoints, %zu bytes\n", argv[2], hardpoints, mesh.bytes.size());
  return 0;
}
