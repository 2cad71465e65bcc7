/*
 * Runs the commands, each a function from a parsed request to the exit status. An edit loads the
 * mesh with LoadForEdit, changes its table in memory and ends in SaveMesh, so a failure on the way
 * returns before anything is written. Arguments that can be judged alone are checked before the
 * mesh is loaded; import must read its table first to know which options apply. Copy differs most:
 * it holds several meshes at once and replaces them in two passes, so that it can undo what it has
 * done. Work on glTF is handed to ExportGltf and ImportGltfTable.
 */
#include "cli/commands.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <memory>

#include "cli/argument_path.h"
#include "cli/command_support.h"
#include "cli/gltf_command.h"
#include "cli/mesh_file.h"
#include "cli/message_text.h"
#include "cli/table_io.h"
#include "cli/text_file.h"
#include "hardpoints/utf.h"
#include "iff/file_io.h"

namespace {

// Import reads a table into memory whole; anything this big is not one.
constexpr std::size_t kMaxTableBytes = 256u << 20;

}  // namespace

int ListCommand(const ListRequest& request, Console console) {
  const bool several = request.files.size() > 1;
  // Set to the failure when a file cannot be loaded and not reset afterwards, so one bad file
  // among several makes the whole run fail although the others are still listed.
  int status = kExitSuccess;
  bool first = true;  // the first listing that is shown
  for (const std::string& file : request.files) {
    MeshFile mesh;
    if (Status loaded = mesh.Load(file, console.in); !loaded) {
      status = FileError(console, file, loaded.Error());
      continue;
    }
    if (request.format == "json") {
      WriteJson(console.out, file, mesh.Table());  // one line a file: JSON Lines
    } else if (request.format == "csv") {
      // One header for all files.
      WriteCsv(console.out, mesh.Table(),
               several ? std::optional<std::string_view>(file) : std::nullopt, first);
    } else {
      // Whether headings appear depends on the files asked for, not on those that load: with two
      // files and the first unreadable, the second still gets its heading, but no blank line
      // before it.
      if (several) console.out << (first ? "" : "\n") << "==> " << EscapeControls(file) << " <==\n";
      WriteTableText(console.out, mesh.Table());
    }
    // Reached only after a listing is shown. A file that fails to load skips it, so the next one
    // that loads still brings the CSV header.
    first = false;
  }
  return status;
}

int SetCommand(const SetRequest& request, Console console) {
  if (Status pick = CheckPick(request); !pick) return Usage(console, pick.Error());
  const Result<GivenValues> given = ReadValueOptions(request.values);
  if (!given) return Usage(console, given.Error());
  if (request.rename) {
    if (Status fit = CheckNewName(*request.rename); !fit) return Usage(console, fit.Error());
  }
  MeshFile mesh;
  if (Status loaded = mesh.LoadForEdit(request.file, console.in); !loaded)
    return FileError(console, request.file, loaded.Error());
  HardpointTable& table = mesh.Table();
  const Result<int> picked = PickOne(mesh, request);
  if (!picked) return Refused(console, request.file, picked.Error());
  HardpointUpdate update;
  // Without --rename the name stays unset in the update, which is different from an empty name.
  if (request.rename) update.name = ToUtf16(*request.rename);
  update.values = *given;
  if (Status updated = UpdateHardpoint(table, *picked, update); !updated)
    return NameRefused(console, request.file, request.rename.value_or(""), updated);
  return SaveMesh(mesh, request, console);
}

int AddCommand(const AddRequest& request, Console console) {
  const Result<GivenValues> given = ReadValueOptions(request.values);
  if (!given) return Usage(console, given.Error());
  if (Status fit = CheckNewName(request.name); !fit) return Usage(console, fit.Error());
  MeshFile mesh;
  if (Status loaded = mesh.LoadForEdit(request.file, console.in); !loaded)
    return FileError(console, request.file, loaded.Error());
  EditorValues values;
  // A value option left out becomes 0, since a new record has no earlier value to keep.
  for (std::size_t k = 0; k < given->size(); ++k) values.At(int(k)) = (*given)[k].value_or(0.0f);
  if (Result<int> added = AddHardpoint(mesh.Table(), ToUtf16(request.name), values); !added)
    return NameRefused(console, request.file, request.name, added.AsStatus());
  return SaveMesh(mesh, request, console);
}

int RemoveCommand(const RemoveRequest& request, Console console) {
  if (Status pick = CheckPick(request); !pick) return Usage(console, pick.Error());
  MeshFile mesh;
  if (Status loaded = mesh.LoadForEdit(request.file, console.in); !loaded)
    return FileError(console, request.file, loaded.Error());
  const Result<int> picked = PickOne(mesh, request);
  if (!picked) return Refused(console, request.file, picked.Error());
  mesh.Table().RemoveAt(*picked);
  return SaveMesh(mesh, request, console);
}

int ExportCommand(const ExportRequest& request, Console console) {
  // A given --format wins over the file's extension. Without either, as when writing to standard
  // output, the format stays empty and ends up as JSON below. EndsWith ignores case, so "-o
  // OUT.GLB" means glTF.
  std::string format = request.format;
  const bool toFile = request.output && *request.output != kStandardStream;
  if (format.empty() && toFile) {
    if (EndsWith(*request.output, ".json")) format = "json";
    if (EndsWith(*request.output, ".csv")) format = "csv";
    if (EndsWith(*request.output, ".glb") || EndsWith(*request.output, ".gltf")) format = "gltf";
    if (format.empty())
      return Usage(console, "cannot tell the format from " + Quoted(*request.output) +
                                "; name it .json, .csv, .glb or .gltf, or give --format");
  }
  if (format == "gltf") return ExportGltf(request, console);
  // Can be judged only now that the format is settled, because "-o ship.glb" alone is enough to
  // make these two options valid.
  if (request.bufferFile || request.model)
    return Usage(console, "--buffer-file and --model are for glTF");
  MeshFile mesh;
  if (Status loaded = mesh.Load(request.file, console.in); !loaded)
    return FileError(console, request.file, loaded.Error());
  // Written as it is made, as list does, to a file as to standard output.
  return WriteOutput(request, console, [&](std::ostream& out) {
    // Takes the empty format as well as "json" to the JSON branch.
    if (format == "csv")
      WriteCsv(out, mesh.Table());
    else
      WriteJson(out, request.file, mesh.Table());
  });
}

int ImportCommand(const ImportRequest& request, Console console) {
  MeshFile mesh;
  if (Status loaded = mesh.LoadForEdit(request.file, console.in); !loaded)
    return FileError(console, request.file, loaded.Error());
  const Result<std::string> text = request.table == kStandardStream
                                       ? ReadStream(console.in, kMaxTableBytes)
                                       : ReadTextFile(request.table, kMaxTableBytes);
  if (!text) return FileError(console, request.table, text.Error());
  // The choice is made from the name and the content together, so the glTF options below cannot be
  // refused before the table has been read.
  if (IsGltfTable(request.table, *text)) return ImportGltfTable(request, mesh, *text, console);
  if (request.dryRun || request.normalize || request.keepMissing)
    return Usage(console, "--dry-run, --normalize and --keep-missing are for glTF imports");
  // The extension decides when it is .json or .csv. Otherwise, as for standard input, the first
  // character that is not white space does: '{' means JSON, anything else, blank text included,
  // means CSV.
  bool json = EndsWith(request.table, ".json");
  if (!json && !EndsWith(request.table, ".csv")) {
    std::size_t first = text->find_first_not_of(" \t\r\n");
    json = first != std::string::npos && (*text)[first] == '{';
  }
  const ParsedTable parsed = json ? ParseJsonTable(*text) : ParseCsvTable(*text);
  // The whole table must parse before the mesh's own is replaced.
  if (!parsed) return FileError(console, request.table, parsed.Error());
  ReplaceTable(mesh.Table(), *parsed);
  return SaveMesh(mesh, request, console);
}

int CopyCommand(const CopyRequest& request, Console console) {
  MeshFile source;
  if (Status loaded = source.Load(request.file, console.in); !loaded)
    return FileError(console, request.file, loaded.Error());
  const HardpointTable& table = source.Table();
  std::vector<std::string> paths;
  std::vector<std::filesystem::path> files;
  for (const std::string& path : request.targets) {
    if (path == kStandardStream)
      return Usage(console, "copy writes its targets in place, not to '-'");
    // A file named twice gets the same table once (and is locked once).
    const bool again = std::any_of(files.begin(), files.end(), [&](const auto& earlier) {
      // The error_code form does not throw. A path that does not exist gives false and is kept as
      // a target of its own, to be reported when it is loaded.
      std::error_code error;
      return std::filesystem::equivalent(earlier, ArgumentPath(path), error);
    });
    if (again) continue;
    // Both lists grow together, so one index t means the same target in paths, files and targets.
    paths.push_back(path);
    files.push_back(ArgumentPath(path));
  }
  // Every target is locked and read in the one order all commands lock files
  // in, so that two copies naming the same files in opposite orders never
  // wait on each other.
  std::vector<std::unique_ptr<MeshFile>> targets(paths.size());
  // Gives positions in files, so the loading follows the lock order while each mesh lands in the
  // slot of its own path.
  for (const std::size_t t : LockOrder(files)) {
    targets[t] = std::make_unique<MeshFile>();
    if (Status loaded = targets[t]->LoadForEdit(paths[t], console.in); !loaded)
      return FileError(console, paths[t], loaded.Error());
  }
  // Every target's complete new file is made ready before any is replaced; the
  // old bytes stay loaded to put back those already replaced when a later one
  // fails. Each target stays locked meanwhile, its new file too once it is in
  // place, so a put-back never overwrites another command's edit.
  for (std::size_t t = 0; t < targets.size(); ++t) {
    HardpointTable& copy = targets[t]->Table();
    // Empties only the target's table. The source is a separate MeshFile, so its records remain
    // even when FILE is also named as a target.
    copy.Clear();
    for (int i = 0; i < table.Count(); ++i)
      copy.AddFromFile(table.NameAt(i), table.FileFloatsAt(i));
    if (Status prepared = targets[t]->PrepareSave(paths[t]); !prepared)
      return FileError(console, paths[t], prepared.Error());
  }
  for (std::size_t t = 0; t < targets.size(); ++t) {
    const Status committed = targets[t]->CommitSave(console.out);
    if (committed) continue;
    FileError(console, paths[t], committed.Error());
    // Puts back only the targets before the failed one: if the third of three fails, t is 2 and
    // targets 0 and 1 get their loaded bytes again. A put-back that fails is reported and the loop
    // goes on to the next.
    for (std::size_t done = 0; done < t; ++done) {
      const std::string_view bytes = targets[done]->LoadedBytes();
      if (Status put = WriteWholeFile(files[done], bytes.data(), bytes.size()); !put)
        FileError(console, paths[done],
                  "already written, and could not be put back (" + put.Error() + ")");
    }
    return kExitFileError;
  }
  return kExitSuccess;
}

// Makes no edit: the file is loaded and written out again by the same save the edits use.
int RewriteCommand(const RewriteRequest& request, Console console) {
  MeshFile mesh;
  if (Status loaded = mesh.LoadForEdit(request.file, console.in); !loaded)
    return FileError(console, request.file, loaded.Error());
  return SaveMesh(mesh, request, console);
}
