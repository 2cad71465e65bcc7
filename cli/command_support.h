// What the commands share: how they report, check arguments, pick a
// hardpoint and save.
#pragma once

#include <array>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>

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
// The editor's message for a name another record has; kExitUsage.
int Duplicate(Console console, const std::string& file, const std::string& name);
// Why an edit refused name (UTF-8) in FILE's table, as CheckNewName and
// Duplicate word it; kExitUsage.
int NameRefused(Console console, const std::string& file, const std::string& name,
                const Status& why);

// The record NAME or --index picks; a failure when none or several do.
Result<int> PickOne(const MeshFile& mesh, const Request& request);
// NAME or --index, exactly one, and --index a whole number; nameWord is how
// the command calls its NAME ("NAME", "--select").
Status CheckPick(const Request& request, const char* nameWord = "NAME");
// '-' (standard input) at most once among the command's inputs.
Status CheckOneStandardInput(const Request& request);

// Saves to -o when given, else back to the file ("-": standard output).
int SaveMesh(MeshFile& mesh, const Request& request, Console console);
