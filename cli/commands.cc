#include "cli/commands.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <memory>

#include "cli/mesh_file.h"
#include "cli/number_arg.h"
#include "cli/table_io.h"
#include "cli/text_file.h"
#include "editor/field_rules.h"
#include "hardpoints/utf.h"
#include "iff/file_io.h"

namespace {

// Import reads a table into memory whole; anything this big is not one.
constexpr std::size_t kMaxTableBytes = 256u << 20;
// No mesh loads beyond this.
constexpr std::size_t kMaxMeshBytes = std::size_t{1} << 31;

int FileError(Console console, const std::string& path, const std::string& message) {
  console.err << path << ": " << message << '\n';
  return kExitFileError;
}

int Usage(Console console, const std::string& message) {
  console.err << "hardpoints: " << message << '\n';
  return kExitUsage;
}

// The six values given on the command line, checked before any file is
// touched. Returns false after reporting the first bad one.
bool ReadValueOptions(const ValueTexts& texts, std::array<std::optional<float>, 6>& values,
                      Console console) {
  for (int k = 0; k < 6; ++k) {
    if (!texts[k]) continue;
    values[k] = ParseNumberArgument(*texts[k]);
    if (!values[k]) {
      Usage(console,
            std::string("--") + kValueOptions[k] + " needs a number, not '" + *texts[k] + "'");
      return false;
    }
  }
  return true;
}

bool CheckNewName(const std::string& name, Console console) {
  if (IsNameText(ToUtf16(name))) return true;
  Usage(console, "name '" + name + "' may hold only letters A-Z and a-z, digits, '_', '-' and '#'");
  return false;
}

// The index of the one record called name, or -1 after reporting none or
// several.
int FindOne(const MeshFile& mesh, const Request& request, Console console) {
  std::vector<int> found = FindNamed(mesh.Table(), ToUtf16(request.name));
  if (found.size() == 1) return found[0];
  if (found.empty()) {
    console.err << request.file << ": no hardpoint is named '" << request.name << "'\n";
  } else {
    console.err << request.file << ": " << found.size() << " hardpoints are named '" << request.name
                << "'; the name must pick one\n";
  }
  return -1;
}

int Duplicate(Console console, const Request& request, const std::string& name) {
  // The editor's own message for a name another record has.
  console.err << request.file << ": Hardpoint '" << name << "' already exists\n";
  return kExitUsage;
}

int SaveMesh(MeshFile& mesh, const Request& request, Console console) {
  const std::string& target = request.output ? *request.output : request.file;
  if (!mesh.Save(target)) return FileError(console, target, mesh.Message());
  return kExitSuccess;
}

bool EndsWith(std::string text, std::string_view suffix) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text.size() >= suffix.size() &&
         text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

}  // namespace

int ListCommand(const Request& request, Console console) {
  MeshFile mesh;
  if (!mesh.Load(request.file)) return FileError(console, request.file, mesh.Message());
  if (request.format == "json") {
    console.out << FormatJson(request.file, mesh.Table());
  } else if (request.format == "csv") {
    console.out << FormatCsv(mesh.Table());
  } else {
    console.out << FormatTableText(mesh.Table());
  }
  return kExitSuccess;
}

int SetCommand(const Request& request, Console console) {
  std::array<std::optional<float>, 6> given;
  if (!ReadValueOptions(request.values, given, console)) return kExitUsage;
  if (request.rename && !CheckNewName(*request.rename, console)) return kExitUsage;
  MeshFile mesh;
  if (!mesh.LoadForEdit(request.file)) return FileError(console, request.file, mesh.Message());
  HardpointTable& table = mesh.Table();
  int index = FindOne(mesh, request, console);
  if (index < 0) return kExitUsage;
  // As Update does: values not given keep what the stored transform reads
  // back as, and the transform is rebuilt from all six.
  EditorValues values = table.GetValues(index);
  for (int k = 0; k < 6; ++k) {
    if (given[k]) values.At(k) = *given[k];
  }
  std::u16string name = request.rename ? ToUtf16(*request.rename) : table.NameAt(index);
  if (name != table.NameAt(index) && table.ContainsName(name))
    return Duplicate(console, request, *request.rename);
  table.SetNameAt(index, name);
  table.UpdateFromValues(index, values);
  return SaveMesh(mesh, request, console);
}

int AddCommand(const Request& request, Console console) {
  std::array<std::optional<float>, 6> given;
  if (!ReadValueOptions(request.values, given, console)) return kExitUsage;
  if (!CheckNewName(request.name, console)) return kExitUsage;
  MeshFile mesh;
  if (!mesh.LoadForEdit(request.file)) return FileError(console, request.file, mesh.Message());
  std::u16string name = ToUtf16(request.name);
  if (mesh.Table().ContainsName(name)) return Duplicate(console, request, request.name);
  EditorValues values;
  for (int k = 0; k < 6; ++k) values.At(k) = given[k].value_or(0.0f);
  mesh.Table().AddFromValues(name, values);
  return SaveMesh(mesh, request, console);
}

int RemoveCommand(const Request& request, Console console) {
  MeshFile mesh;
  if (!mesh.LoadForEdit(request.file)) return FileError(console, request.file, mesh.Message());
  int index = FindOne(mesh, request, console);
  if (index < 0) return kExitUsage;
  mesh.Table().RemoveAt(index);
  return SaveMesh(mesh, request, console);
}

int ExportCommand(const Request& request, Console console) {
  std::string format = request.format;
  if (format.empty() && request.output) {
    if (EndsWith(*request.output, ".json")) format = "json";
    if (EndsWith(*request.output, ".csv")) format = "csv";
    if (format.empty())
      return Usage(console, "cannot tell the format from '" + *request.output +
                                "'; name it .json or .csv, or give --format");
  }
  MeshFile mesh;
  if (!mesh.Load(request.file)) return FileError(console, request.file, mesh.Message());
  std::string text =
      format == "csv" ? FormatCsv(mesh.Table()) : FormatJson(request.file, mesh.Table());
  if (!request.output) {
    console.out << text;
    return kExitSuccess;
  }
  if (std::error_code error = WriteWholeFile(*request.output, text.data(), text.size()))
    return FileError(console, *request.output, error.message());
  return kExitSuccess;
}

int ImportCommand(const Request& request, Console console) {
  MeshFile mesh;
  if (!mesh.LoadForEdit(request.file)) return FileError(console, request.file, mesh.Message());
  std::optional<std::string> text = ReadTextFile(request.table, kMaxTableBytes);
  if (!text) return FileError(console, request.table, "Failed to open file");
  bool json = EndsWith(request.table, ".json");
  if (!json && !EndsWith(request.table, ".csv")) {
    std::size_t first = text->find_first_not_of(" \t\r\n");
    json = first != std::string::npos && (*text)[first] == '{';
  }
  ParsedTable parsed = json ? ParseJsonTable(*text) : ParseCsvTable(*text);
  if (!parsed.error.empty()) return FileError(console, request.table, parsed.error);
  ReplaceTable(mesh.Table(), parsed.rows);
  return SaveMesh(mesh, request, console);
}

int CopyCommand(const Request& request, Console console) {
  MeshFile source;
  if (!source.Load(request.file)) return FileError(console, request.file, source.Message());
  const HardpointTable& table = source.Table();
  // Every target is read, and its complete new file made ready, before any is
  // replaced; the old bytes are kept to put back those already replaced when a
  // later one fails.
  std::vector<std::unique_ptr<MeshFile>> targets;
  std::vector<std::string> originals;
  std::vector<std::string> paths;
  for (const std::string& path : request.targets) {
    // A file named twice gets the same table once (and is locked once).
    const bool again = std::any_of(paths.begin(), paths.end(), [&](const std::string& earlier) {
      std::error_code error;
      return std::filesystem::equivalent(earlier, path, error);
    });
    if (again) continue;
    paths.push_back(path);
    targets.push_back(std::make_unique<MeshFile>());
    MeshFile& target = *targets.back();
    if (!target.LoadForEdit(path)) return FileError(console, path, target.Message());
    std::optional<std::string> bytes = ReadTextFile(path, kMaxMeshBytes);
    if (!bytes) return FileError(console, path, "Failed to open file");
    originals.push_back(std::move(*bytes));
    HardpointTable& copy = target.Table();
    copy.Clear();
    for (int i = 0; i < table.Count(); ++i)
      copy.AddFromFile(table.NameAt(i), table.FileFloatsAt(i));
    if (!target.PrepareSave(path)) return FileError(console, path, target.Message());
  }
  for (std::size_t t = 0; t < targets.size(); ++t) {
    if (targets[t]->CommitSave()) continue;
    FileError(console, paths[t], targets[t]->Message());
    for (std::size_t done = 0; done < t; ++done) {
      const std::string& bytes = originals[done];
      if (std::error_code error = WriteWholeFile(paths[done], bytes.data(), bytes.size()))
        console.err << paths[done] << ": already written, and could not be put back ("
                    << error.message() << ")\n";
    }
    return kExitFileError;
  }
  return kExitSuccess;
}

int RewriteCommand(const Request& request, Console console) {
  MeshFile mesh;
  if (!mesh.LoadForEdit(request.file)) return FileError(console, request.file, mesh.Message());
  return SaveMesh(mesh, request, console);
}
