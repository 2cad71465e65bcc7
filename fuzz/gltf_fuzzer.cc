// Arbitrary bytes as a glTF file imported over a small table. An import that
// succeeds must make a table whose every record is there once (a change for
// each one added or removed), and that table exported and imported again
// must come back with no change and every float's bits.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "fuzz/fuzz_support.h"
#include "gltf/hardpoint_gltf.h"

namespace {

HardpointTable Table() {
  HardpointTable table;
  table.AddFromValues(u"gun", {1.5f, -2, 0.25f, 90, 0, 0});
  table.AddFromValues(u"gun", {-1.5f, -2, 0.25f, -90, 10, 5});
  table.AddFromValues(u"", {0, 1, 2, 0, 45, 0});
  return table;
}

bool SameBits(const FileFloats& a, const FileFloats& b) {
  return std::memcmp(a.data(), b.data(), sizeof a) == 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const HardpointTable table = Table();
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  // A side file's size comes from its name, so both answers are reached.
  const SideFileSize sideFile = [](const std::string& uri) -> Result<std::uint64_t> {
    if (uri.size() % 2) return Failure{"no such file"};
    return std::uint64_t(uri.size() * 1000);
  };
  for (bool keepMissing : {false, true}) {
    GltfImportOptions options;
    options.parentName = "ship.iff";
    options.keepMissing = keepMissing;
    options.normalize = size % 2 == 0;
    const Result<GltfImport> import = ImportGltf(bytes, table, options, sideFile);
    if (!import) {
      FUZZ_CHECK(!import.Error().empty());
      continue;
    }
    int added = 0, removed = 0;
    for (const GltfChange& change : import->changes) {
      added += change.kind == GltfChange::Added;
      removed += change.kind == GltfChange::Removed;
      FUZZ_CHECK(change.index >= 0);
    }
    FUZZ_CHECK(int(import->rows.size()) == table.Count() - removed + added);
    if (keepMissing) FUZZ_CHECK(removed == 0);
    HardpointTable result;
    ApplyGltfImport(result, *import);
    for (int i = 0; i < result.Count(); ++i) {
      FUZZ_CHECK(result.NameAt(i).find(u'\0') == std::u16string::npos);
    }
    // Again through export: nothing moves, nothing is renamed.
    GltfExportOptions again;
    again.parentName = "ship.iff";
    const Result<GltfFiles> files = MakeGltf(result, again);
    FUZZ_CHECK(files);
    const Result<GltfImport> back = ImportGltf(files->main, result, options, sideFile);
    FUZZ_CHECK(back);
    FUZZ_CHECK(back->changes.empty());
    FUZZ_CHECK(int(back->rows.size()) == result.Count());
    for (int i = 0; i < result.Count(); ++i) {
      // A record of the table kept as it was may hold what glTF can't (it
      // came from the mesh, not the file): only the file's rows are exact.
      FUZZ_CHECK(back->rows[std::size_t(i)].name == result.NameAt(i));
      FUZZ_CHECK(SameBits(back->rows[std::size_t(i)].floats, result.FileFloatsAt(i)));
    }
  }
  return 0;
}
