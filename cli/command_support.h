// What the commands share: how they report, check arguments, pick a
// hardpoint and save.
#pragma once

#include <array>
#include <optional>
#include <string>

#include "cli/commands.h"
#include "cli/mesh_file.h"
#include "cli/result.h"

// "PATH: message" on stderr; kExitFileError.
int FileError(Console console, const std::string& path, const std::string& message);
// "hardpoints: message" on stderr; kExitUsage.
int Usage(Console console, const std::string& message);
// "FILE: message" on stderr for a request FILE's table refuses (a name or
// index that picks nothing, a name already taken); kExitUsage.
int Refused(Console console, const std::string& file, const std::string& message);

// The values given on the command line, each one a value option's.
using GivenValues = std::array<std::optional<float>, EditorValues::kCount>;

// The values given, checked before any file is touched; a failure names the
// first bad one.
Result<GivenValues> ReadValueOptions(const ValueTexts& texts);
// A name the editor's name field could hold.
Status CheckNewName(const std::string& name);
// The editor's message for a name another record has; kExitUsage.
int Duplicate(Console console, const std::string& file, const std::string& name);

// The record NAME or --index picks; a failure when none or several do.
Result<int> PickOne(const MeshFile& mesh, const Request& request);
// NAME or --index, exactly one.
Status CheckPick(const Request& request);

// Saves to -o when given, else back to the file ("-": standard output).
int SaveMesh(MeshFile& mesh, const Request& request, Console console);
