// The tool's commands, each a function from a parsed request to an exit
// status, reading from and writing to the given streams. Files are written
// only when the whole command succeeded.
#pragma once

#include <array>
#include <istream>
#include <iterator>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "cli/model_options.h"
#include "hardpoints/orientation.h"

enum ExitStatus : int {
  kExitSuccess = 0,
  kExitFileError = 1,  // a file can't be read or written, or isn't a mesh
  kExitUsage = 2,      // bad arguments, including names that match nothing
};

struct Console {
  std::istream& in;
  std::ostream& out;
  std::ostream& err;
};

// "-" as a file reads standard input, as an output writes standard output.
inline constexpr const char* kStandardStream = "-";

// The values of a hardpoint in EditorValues order: the option name (also the
// CSV column), the listing's column heading, and the option's help.
struct ValueField {
  const char* option;
  const char* heading;
  const char* description;
};
inline constexpr ValueField kValueFields[] = {
    {"x", "X", "X position"},
    {"y", "Y", "Y position"},
    {"z", "Z", "Z position"},
    {"yaw", "Yaw", "Yaw, degrees"},
    {"pitch", "Pitch", "Pitch, degrees"},
    {"roll", "Roll", "Roll, degrees"},
};
static_assert(std::size(kValueFields) == EditorValues::kCount);

// The value options' texts as given, if any.
using ValueTexts = std::array<std::optional<std::string>, EditorValues::kCount>;

// What the commands take. Each command has a request of its own, made of the
// pieces it shares with others, so that it can be given only the options it
// has.

// FILE: the mesh the command reads ('-': standard input).
struct MeshArgument {
  std::string file;
};
// Every FILE, for the commands that take several.
struct MeshArguments {
  std::vector<std::string> files;
};
// -o: where to write instead of FILE or standard output.
struct OutputOption {
  std::optional<std::string> output;
};
// FILE, saved back in place or to -o.
struct SavedMesh : MeshArgument, OutputOption {};
// NAME (or --select) or --index: which hardpoint.
struct HardpointPick {
  std::string name;
  std::optional<std::string> index;  // as given: picks a hardpoint by position instead
};
// The value options' texts as given.
struct ValueOptions {
  ValueTexts values;
};
// table|json|csv as the command allows; empty: the command's default.
struct FormatOption {
  std::string format;
};

struct ListRequest : MeshArguments, FormatOption {};
// How far off the reference model's surface a hardpoint may be before
// check warns, in mesh units: a mount sits on its hull within this.
inline constexpr double kDefaultSurfaceDistance = 0.05;

struct CheckRequest : MeshArguments, FormatOption, ModelOptions {
  bool strict = false;  // warnings fail too
  std::optional<std::string> distance;  // as given; kDefaultSurfaceDistance without
};
struct DiffRequest : MeshArgument, FormatOption {
  std::string second;  // B, compared with file as A
};
struct SetRequest : SavedMesh, HardpointPick, ValueOptions {
  std::optional<std::string> rename;
};
struct AddRequest : SavedMesh, ValueOptions {
  std::string name;  // the new hardpoint's
};
struct RemoveRequest : SavedMesh, HardpointPick {};
struct MirrorRequest : SavedMesh, HardpointPick {
  std::string as;
  std::string plane = "yz";
  bool all = false;
  std::optional<std::string> match, replace;
};
// glTF: --model, the reference hull to put in too, and the axes of the
// package's file (--up, --mirror, --scale).
struct ExportRequest : MeshArgument, OutputOption, FormatOption, ModelOptions {
  bool bufferFile = false;  // glTF: the buffer in OUT.bin beside OUT.gltf
};
// glTF: the axes of the package's file; --model is not taken.
struct ImportRequest : SavedMesh, ModelOptions {
  std::string table;  // the table file
  // glTF only: show the changes and write nothing; remove a node's scale
  // instead of refusing it; keep the records no node stands for.
  bool dryRun = false, normalize = false, keepMissing = false;
};
struct CopyRequest : MeshArgument {
  std::vector<std::string> targets;  // the files that take file's table
};
struct RewriteRequest : SavedMesh {};
struct ViewRequest : MeshArgument, OutputOption, HardpointPick, ModelOptions {
  bool everyMarker = false;
};

int ListCommand(const ListRequest& request, Console console);
int CheckCommand(const CheckRequest& request, Console console);
int DiffCommand(const DiffRequest& request, Console console);
int SetCommand(const SetRequest& request, Console console);
int AddCommand(const AddRequest& request, Console console);
int RemoveCommand(const RemoveRequest& request, Console console);
int MirrorCommand(const MirrorRequest& request, Console console);
int ExportCommand(const ExportRequest& request, Console console);
int ImportCommand(const ImportRequest& request, Console console);
int CopyCommand(const CopyRequest& request, Console console);
int RewriteCommand(const RewriteRequest& request, Console console);
