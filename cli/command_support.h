// What the commands share: how they report, check arguments, pick a
// hardpoint and save.
#pragma once

#include <array>
#include <optional>
#include <string>

#include "cli/commands.h"
#include "cli/mesh_file.h"

// "PATH: message" on stderr; kExitFileError.
int FileError(Console console, const std::string& path, const std::string& message);
// "hardpoints: message" on stderr; kExitUsage.
int Usage(Console console, const std::string& message);

// The values given on the command line, each one a value option's.
using GivenValues = std::array<std::optional<float>, EditorValues::kCount>;

// The values given, checked before any file is touched. False after
// reporting the first bad one.
bool ReadValueOptions(const ValueTexts& texts, GivenValues& values, Console console);
// A name the editor's name field could hold; false after reporting.
bool CheckNewName(const std::string& name, Console console);
// The editor's message for a name another record has; kExitUsage.
int Duplicate(Console console, const std::string& file, const std::string& name);

// The record NAME or --index picks, or -1 after reporting none or several.
int PickOne(const MeshFile& mesh, const Request& request, Console console);
// NAME or --index, exactly one; false after reporting.
bool CheckPick(const Request& request, Console console);

// Saves to -o when given, else back to the file ("-": standard output).
int SaveMesh(MeshFile& mesh, const Request& request, Console console);
