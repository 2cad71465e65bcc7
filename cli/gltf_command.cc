/*
 * Turns a mesh's hardpoint table into glTF and merges an edited glTF back into the table. Export
 * checks the options, loads the mesh and any reference hull, builds the output in memory and only
 * then writes it. Import gets a mesh that is already loaded, works out the changes against its
 * table, and applies and saves them unless it is a dry run. Both directions derive the parent
 * node's name and the placement from their requests in the same way, so the axis options given on
 * export have to be repeated on import.
 */
#include "cli/gltf_command.h"

#include <filesystem>
#include <sstream>

#include "cli/argument_path.h"
#include "cli/command_support.h"
#include "cli/message_text.h"
#include "cli/table_io.h"
#include "gltf/hardpoint_gltf.h"
#include "hardpoints/utf.h"
#include "iff/file_io.h"
#include "model/model_loader.h"

namespace {

// The mesh's file name, which the parent node is named after.
std::string MeshName(const std::string& file) {
  // Standard input has no file name, so a fixed one stands in. Both slashes count as separators.
  if (file == kStandardStream) return "hardpoints";
  const std::size_t slash = file.find_last_of("/\\");
  return slash == std::string::npos ? file : file.substr(slash + 1);
}

// OUT.gltf's buffer file: OUT.bin beside it.
std::string SideFilePath(const std::string& output) {
  const std::size_t dot = output.find_last_of('.');
  const std::size_t slash = output.find_last_of("/\\");
  // A dot counts only after the last slash: "out/ship.gltf" gives "out/ship.bin", but "out.d/ship"
  // has its dot in the folder and gives "out.d/ship.bin".
  const bool hasExtension = dot != std::string::npos && (slash == std::string::npos || dot > slash);
  return (hasExtension ? output.substr(0, dot) : output) + ".bin";
}

// Lines of text for the terminal: each escaped, as every message is.
void PutLines(std::ostream& out, const std::string& text) {
  // Splitting first keeps the line breaks, which escaping the whole text at once could not tell
  // from control characters inside a line.
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) out << EscapeControls(line) << '\n';
}

}  // namespace

// A known extension settles it before the bytes are looked at, so a .json file is a plain table
// even if it holds an "asset".
bool IsGltfTable(const std::string& path, std::string_view bytes) {
  if (EndsWith(path, ".glb") || EndsWith(path, ".gltf")) return true;
  if (EndsWith(path, ".json") || EndsWith(path, ".csv")) return false;
  if (bytes.substr(0, 4) == "glTF") return true;
  // A .gltf under another name: JSON whose object has an "asset".
  const std::size_t first = bytes.find_first_not_of(" \t\r\n");
  // The npos test must come first, as blank input has no byte to index. The search covers 4096
  // bytes from the brace, so an "asset" key further in is not seen.
  return first != std::string_view::npos && bytes[first] == '{' &&
         bytes.substr(first, 4096).find("\"asset\"") != std::string_view::npos;
}

int ExportGltf(const ExportRequest& request, Console console) {
  const Result<ModelPlacement> placement = PlacementFromOptions(request);
  if (!placement) return Usage(console, placement.Error());
  const bool toFile = request.output && *request.output != kStandardStream;
  GltfExportOptions options;
  options.parentName = MeshName(request.file);
  options.placement = *placement;
  // Standard output takes the text form, a terminal or pipe being no place
  // for binary.
  options.container = !toFile || EndsWith(*request.output, ".gltf") ? GltfContainer::Embedded
                                                                    : GltfContainer::Binary;
  std::string sidePath;
  if (request.model && request.model->empty()) return Usage(console, "--model needs a file name");
  if (request.bufferFile) {
    if (!toFile || !EndsWith(*request.output, ".gltf"))
      return Usage(console, "--buffer-file needs -o OUT.gltf (a .glb holds its buffer)");
    sidePath = SideFilePath(*request.output);
    options.container = GltfContainer::SideFile;
    // Only the name, since the buffer lies in the same folder as the .gltf: for "out/c.gltf" the
    // file is "out/c.bin" and the URI "c.bin".
    options.sideFileUri = MeshName(sidePath);
  }
  MeshFile mesh;
  if (Status loaded = mesh.Load(request.file, console.in); !loaded)
    return FileError(console, request.file, loaded.Error());
  // Declared out here because options.hull points into it, and it has to live until MakeGltf has
  // run.
  std::optional<LoadedModel> hull;
  if (request.model) {
    Result<LoadedModel> loaded = LoadReferenceModel(ArgumentPath(*request.model));
    // The loader's message names the file.
    if (!loaded) {
      Say(console.err, {}, loaded.Error());
      return kExitFileError;
    }
    hull = std::move(*loaded);
    options.hull = &hull->mesh;
  }
  const Result<GltfFiles> files = MakeGltf(mesh.Table(), options);
  if (!files) return FileError(console, request.file, files.Error());
  // These are warnings on the error stream: the export goes on, and a glTF sent to standard output
  // is not mixed with them.
  for (int i : files->notFinite)
    Say(console.err, request.file,
        "hardpoint " + std::to_string(i) + " " + Quoted(ToUtf8(mesh.Table().NameAt(i))) +
            ": a float that is not finite, written as 0 (glTF has no NaN or infinity)");
  // The buffer goes first: if it can't be written, the command ends before a .gltf that refers to
  // it is made.
  if (!sidePath.empty()) {
    if (Status written =
            WriteWholeFile(ArgumentPath(sidePath), files->side.data(), files->side.size());
        !written)
      return FileError(console, sidePath, written.Error());
  }
  return WriteOutput(request, console, [&](std::ostream& out) {
    out.write(files->main.data(), std::streamsize(files->main.size()));
  });
}

int ImportGltfTable(const ImportRequest& request, MeshFile& mesh, std::string_view bytes,
                    Console console) {
  const Result<ModelPlacement> placement = PlacementFromOptions(request);
  if (!placement) return Usage(console, placement.Error());
  GltfImportOptions options;
  options.parentName = MeshName(request.file);
  options.placement = *placement;
  options.normalize = request.normalize;
  options.keepMissing = request.keepMissing;
  // Buffer URIs are resolved against the glTF file's own folder, not the working directory.
  const std::filesystem::path folder = ArgumentPath(request.table).parent_path();
  const bool fromStream = request.table == kStandardStream;
  // Answers with a buffer file's size alone, without opening it here. A glTF from standard input
  // has no folder to look in, so any such reference is refused.
  const auto sideFileSize = [&](const std::string& uri) -> Result<std::uint64_t> {
    if (fromStream) return Failure{"a glTF read from standard input can only hold its buffers"};
    std::error_code error;
    const std::uintmax_t size = std::filesystem::file_size(folder / ArgumentPath(uri), error);
    if (error) return Result<std::uint64_t>(Cause::CannotRead, error);
    return std::uint64_t(size);
  };
  const Result<GltfImport> import = ImportGltf(bytes, mesh.Table(), options, sideFileSize);
  if (!import) return FileError(console, request.table, import.Error());
  for (const std::string& warning : import->warnings) Say(console.err, request.table, warning);
  // The summary goes to standard output, unless the mesh does.
  const bool meshToStream = !request.dryRun && (request.output ? *request.output == kStandardStream
                                                               : request.file == kStandardStream);
  std::ostream& summary = meshToStream ? console.err : console.out;
  // Returns before the table is touched; warnings have been shown by then, as in a real import.
  if (request.dryRun) {
    PutLines(summary, GltfChangeSummary(*import));
    return kExitSuccess;
  }
  ApplyGltfImport(mesh.Table(), *import);
  // The summary waits for the save, so changes are not reported as made when writing failed.
  if (const int saved = SaveMesh(mesh, request, console); saved != kExitSuccess) return saved;
  PutLines(summary, GltfChangeSummary(*import));
  return kExitSuccess;
}
