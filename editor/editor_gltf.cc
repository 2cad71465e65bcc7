// The editor's glTF commands: the same conversion as the command line's, a
// file the user picks, an import as one step.
#include <filesystem>

#include "editor/editor.h"
#include "gltf/hardpoint_gltf.h"
#include "hardpoints/utf.h"
#include "iff/file_io.h"

namespace {

// Labels and patterns alternate between single bars and a double bar ends the list, so the save
// pick offers .glb first and .gltf second.
const std::u16string kGltfSaveFilter = u"glTF binary (*.glb)|*.glb|glTF text (*.gltf)|*.gltf||";
const std::u16string kGltfOpenFilter = u"glTF files|*.glb;*.gltf||";
// As the command line's imports: a table file larger than this is none.
constexpr std::uintmax_t kMaxGltfBytes = 256u << 20;

// Compares the last five characters with ASCII letters lowered, so "MODEL.GLTF" matches and
// "a.glb" does not. Shorter paths leave first: size() - 5 would wrap around and substr would
// throw.
bool EndsWithGltf(const std::u16string& path) {
  if (path.size() < 5) return false;
  std::u16string end = path.substr(path.size() - 5);
  for (char16_t& c : end)
    if (c >= u'A' && c <= u'Z') c = char16_t(c - u'A' + u'a');
  return end == u".gltf";
}

}  // namespace

// Goes by the path and not by the number of records, so a loaded mesh without hardpoints still
// counts as a file.
bool Editor::HasFile() const { return !filePath.empty(); }

void Editor::OnExportGltf() {
  if (!HasFile()) return;
  AppliedPendingEdit();
  const std::optional<FilePick> pick = view.PickSaveFile(kGltfSaveFilter);
  if (!pick) return;
  GltfExportOptions options;
  options.parentName = ToUtf8(fileName);
  // Binary is the fallback: a name with another extension, or with none, gets it too.
  options.container =
      EndsWithGltf(pick->fullPath) ? GltfContainer::Embedded : GltfContainer::Binary;
  // The conversion is finished in memory before the picked file is touched, so a failed conversion
  // leaves an existing file as it was.
  const Result<GltfFiles> files = MakeGltf(*table, options);
  if (!files) {
    view.ShowError(ToUtf16(files.Error()));
    return;
  }
  const Status written =
      WriteWholeFile(PathFromUtf16(pick->fullPath), files->main.data(), files->main.size());
  if (!written) view.ShowError(pick->fileName + u": " + ToUtf16(written.Error()));
}

void Editor::OnImportGltf() {
  if (!HasFile()) return;
  AppliedPendingEdit();
  const std::optional<FilePick> pick = view.PickOpenFile(kGltfOpenFilter);
  if (!pick) return;
  const std::filesystem::path path = PathFromUtf16(pick->fullPath);
  const auto refuse = [&](const std::string& why) {
    view.ShowError(pick->fileName + u": " + ToUtf16(why));
  };
  std::error_code error;
  // Checked before the read, so an oversized file is not brought into memory; exactly 268,435,456
  // bytes still pass. If the size cannot be had, the read below is left to report why.
  if (const std::uintmax_t size = std::filesystem::file_size(path, error);
      !error && size > kMaxGltfBytes)
    return refuse("the file is larger than a glTF of hardpoints can be (256 MiB)");
  const Result<FileBytes> bytes = ReadWholeFile(path);
  if (!bytes) return refuse(bytes.AsStatus().Error());
  GltfImportOptions options;
  options.parentName = ToUtf8(fileName);
  const std::filesystem::path folder = path.parent_path();
  // Looks a side file up next to the picked file and gives only its size.
  const SideFileSize sideFileSize = [&folder](const std::string& uri) -> Result<std::uint64_t> {
    std::error_code sizeError;
    const std::uintmax_t size =
        std::filesystem::file_size(folder / PathFromUtf16(ToUtf16(uri)), sizeError);
    if (sizeError) return Result<std::uint64_t>(Cause::CannotRead, sizeError);
    return std::uint64_t(size);
  };
  const Result<GltfImport> import = ImportGltf(
      std::string_view(reinterpret_cast<const char*>(bytes->bytes.get()), std::size_t(bytes->size)),
      *table, options, sideFileSize);
  if (!import) return refuse(import.Error());
  std::string summary = GltfChangeSummary(*import);
  for (const std::string& warning : import->warnings) summary += warning + "\n";
  // An import that changes nothing adds no step to the history and shows just the summary.
  if (!import->changes.empty()) {
    // Copied out while the table still holds the old rows; ApplyStep comes last.
    std::vector<HardpointRecord> before, after;
    before.reserve(std::size_t(table->Count()));
    for (int i = 0; i < table->Count(); ++i)
      before.push_back({table->TransformAt(i), table->NameAt(i)});
    after.reserve(import->rows.size());
    for (const GltfImport::Row& row : import->rows)
      after.push_back({TransformFromFileFloats(row.floats), row.name});
    TableStep step = TableStep::ReplacedAll(std::move(before), std::move(after), selectedIndex);
    // Nothing is current after it: the records' places have changed.
    step.currentAfter = -1;
    step.deleteBefore = deleteEnabled;
    step.deleteAfter = false;
    history.Push(step);
    ApplyStep(step, false);
  }
  view.ShowNotice(pick->fileName + u":\n" + ToUtf16(summary));
}
