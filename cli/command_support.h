// What the commands share: how they report, check arguments, pick a
// hardpoint and save.
#pragma once

#include <array>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "base/status.h"
#include "cli/commands.h"
#include "cli/mesh_file.h"
#include "hardpoints/hardpoint_edits.h"

// The one way a message reaches stderr: "hardpoints: FILE: message", or
// "hardpoints: message" when no file is concerned (file empty), as cp and
// grep do. Control characters in the whole line are escaped
// (EscapeControls), so no name, path or input can drive the terminal.
void Say(std::ostream& err, std::string_view file, std::string_view message);
// "hardpoints: PATH: message"; kExitFileError.
int FileError(Console console, const std::string& path, const std::string& message);
// "hardpoints: message"; kExitUsage.
int Usage(Console console, const std::string& message);
// "hardpoints: FILE: message" for a request FILE's table refuses (a name or
// index that picks nothing, a name already taken); kExitUsage.
int Refused(Console console, const std::string& file, const std::string& message);

// The values given, checked before any file is touched; a failure names the
// first bad one.
Result<GivenValues> ReadValueOptions(const ValueTexts& texts);
// A name the editor's name field could hold.
Status CheckNewName(const std::string& name);
// Why an edit refused name (UTF-8) in FILE's table, in the editor's words
// (RefusedNameMessage); kExitUsage.
int NameRefused(Console console, const std::string& file, const std::string& name,
                const Status& why);

// The record NAME or --index picks; a failure when none or several do.
Result<int> PickOne(const MeshFile& mesh, const HardpointPick& request);
// NAME or --index, exactly one, and --index a whole number; nameWord is how
// the command calls its NAME ("NAME", "--select").
Status CheckPick(const HardpointPick& request, const char* nameWord = "NAME");
// '-' (standard input) at most once among inputs.
Status CheckOneStandardInput(const std::vector<std::string_view>& inputs);
// The same among the inputs a request has.
template <class Request>
Status CheckOneStandardInput(const Request& request) {
  std::vector<std::string_view> inputs;
  if constexpr (std::is_base_of_v<MeshArgument, Request>) inputs.push_back(request.file);
  if constexpr (std::is_base_of_v<MeshArguments, Request>)
    inputs.insert(inputs.end(), request.files.begin(), request.files.end());
  if constexpr (std::is_same_v<Request, DiffRequest>) inputs.push_back(request.second);
  if constexpr (std::is_same_v<Request, ImportRequest>) inputs.push_back(request.table);
  if constexpr (std::is_same_v<Request, CopyRequest>)
    inputs.insert(inputs.end(), request.targets.begin(), request.targets.end());
  return CheckOneStandardInput(inputs);
}

// Text that write makes goes to -o when it names a file, else to standard
// output. A file is written as the text is made and replaced only once it is
// complete; kExitSuccess, or the file's error reported.
int WriteOutput(const OutputOption& request, Console console,
                const std::function<void(std::ostream&)>& write);

// Whether text ends with suffix (lower case), ignoring ASCII case: a file's
// extension.
bool EndsWith(std::string text, std::string_view suffix);
// Saves to -o when given, else back to the file ("-": standard output).
int SaveMesh(MeshFile& mesh, const SavedMesh& request, Console console);
