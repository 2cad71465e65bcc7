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

struct Request {
  std::string file;
  std::vector<std::string> files;     // list, check: every FILE
  std::string second;                 // diff: B, compared with file as A
  std::string name;                   // picks a hardpoint (add: the new one's name)
  std::optional<std::string> index;   // --index as given: picks a hardpoint by position instead
  std::string format;                 // table|json|csv as the command allows; empty: default
  std::optional<std::string> output;  // -o: where to save instead of file
  std::optional<std::string> rename;
  ValueTexts values;
  std::string table;                 // import: the table file
  std::vector<std::string> targets;  // copy: the files that take file's table
  // mirror
  std::string as;
  std::string plane = "yz";
  bool all = false;
  std::optional<std::string> match, replace;
  bool strict = false;  // check: warnings fail too
  // view
  bool everyMarker = false;
};

int ListCommand(const Request& request, Console console);
int SetCommand(const Request& request, Console console);
int AddCommand(const Request& request, Console console);
int RemoveCommand(const Request& request, Console console);
int ExportCommand(const Request& request, Console console);
int ImportCommand(const Request& request, Console console);
int CopyCommand(const Request& request, Console console);
int RewriteCommand(const Request& request, Console console);
int CheckCommand(const Request& request, Console console);
int DiffCommand(const Request& request, Console console);
int MirrorCommand(const Request& request, Console console);
