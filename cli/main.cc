// hardpoints: batch work on the hardpoint tables of mesh files, with the
// editor's own load, save and conversion rules.
#include <CLI/CLI.hpp>
#include <csignal>
#include <functional>
#include <iostream>

#include "cli/commands.h"

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <windows.h>
#endif

namespace {

void AddValueOptions(CLI::App& command, Request& request) {
  static constexpr const char* kWhat[6] = {"X position",   "Y position",     "Z position",
                                           "Yaw, degrees", "Pitch, degrees", "Roll, degrees"};
  for (int k = 0; k < 6; ++k) {
    command.add_option(std::string("--") + kValueOptions[k], request.values[k], kWhat[k])
        ->option_text("NUMBER");
  }
}

void AddOutputOption(CLI::App& command, Request& request) {
  command.add_option("-o,--output", request.output, "Save here instead of in FILE")
      ->option_text("OUT");
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App app{
      "Lists and edits the hardpoints of mesh files (FORM DETA / FORM HARD).\n"
      "Saves FILE in place unless -o is given. Exit status: 0 success, 1 a file\n"
      "can't be read or written or isn't a mesh, 2 a usage error (also a NAME\n"
      "that matches no hardpoint or several, or a name that already exists).",
      "hardpoints"};
  app.set_version_flag("--version", "hardpoints " HARDPOINTS_VERSION);
  // The same options everywhere: on Windows "/path" stays a file, not "/option".
  app.allow_windows_style_options(false);
  app.require_subcommand(1);
  Request request;
  std::vector<std::pair<CLI::App*, std::function<int(const Request&, Console)>>> commands;

  CLI::App* list = app.add_subcommand("list", "Show the hardpoints in file order");
  list->add_option("FILE", request.file, "Mesh file")->required();
  list->add_option("--format", request.format, "table (the default), json or csv")
      ->check(CLI::IsMember({"table", "json", "csv"}));
  commands.emplace_back(list, ListCommand);

  CLI::App* set = app.add_subcommand(
      "set", "Edit one hardpoint as Update does: values not given keep their read-back values");
  set->add_option("FILE", request.file, "Mesh file")->required();
  set->add_option("NAME", request.name, "The hardpoint's exact name")->required();
  AddValueOptions(*set, request);
  set->add_option("--rename", request.rename, "New name; refused when another hardpoint has it")
      ->option_text("NEW");
  AddOutputOption(*set, request);
  commands.emplace_back(set, SetCommand);

  CLI::App* add = app.add_subcommand("add", "Append a hardpoint; values not given are 0");
  add->add_option("FILE", request.file, "Mesh file")->required();
  add->add_option("NAME", request.name, "Letters, digits, '_', '-', '#'; must be new")->required();
  AddValueOptions(*add, request);
  AddOutputOption(*add, request);
  commands.emplace_back(add, AddCommand);

  CLI::App* remove = app.add_subcommand("remove", "Remove one hardpoint");
  remove->add_option("FILE", request.file, "Mesh file")->required();
  remove->add_option("NAME", request.name, "The hardpoint's exact name")->required();
  AddOutputOption(*remove, request);
  commands.emplace_back(remove, RemoveCommand);

  CLI::App* exportTable = app.add_subcommand(
      "export", "Write the table as JSON (with the raw floats) or CSV; to stdout without -o");
  exportTable->add_option("FILE", request.file, "Mesh file")->required();
  exportTable->add_option("-o,--output", request.output, "OUT.json or OUT.csv")->option_text("OUT");
  exportTable->add_option("--format", request.format, "json or csv (default: from OUT, else json)")
      ->check(CLI::IsMember({"json", "csv"}));
  commands.emplace_back(exportTable, ExportCommand);

  CLI::App* import = app.add_subcommand(
      "import", "Replace the whole table from JSON or CSV; JSON floats are taken bit for bit");
  import->add_option("FILE", request.file, "Mesh file")->required();
  import->add_option("TABLE", request.table, "TABLE.json or TABLE.csv")->required();
  AddOutputOption(*import, request);
  commands.emplace_back(import, ImportCommand);

  CLI::App* copy = app.add_subcommand(
      "copy", "Give each DST exactly SRC's hardpoints, everything else in DST kept");
  copy->add_option("SRC", request.file, "Mesh file to copy from")->required();
  copy->add_option("DST", request.targets, "Mesh files to update in place")->required();
  commands.emplace_back(copy, CopyCommand);

  CLI::App* rewrite = app.add_subcommand("rewrite", "Load and save with no edit");
  rewrite->add_option("FILE", request.file, "Mesh file")->required();
  AddOutputOption(*rewrite, request);
  commands.emplace_back(rewrite, RewriteCommand);

  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& error) {
    // Help and version are successes; every other parse failure is usage.
    return app.exit(error) == 0 ? kExitSuccess : kExitUsage;
  }
  // An unset variable in a script (-o "$OUT") must not mean "in place".
  if (request.output && request.output->empty()) {
    std::cerr << "hardpoints: -o needs a file name\n";
    return kExitUsage;
  }
#ifdef SIGXFSZ
  // Past a file size limit a write then fails and is reported, instead of
  // the signal killing the tool without a word.
  std::signal(SIGXFSZ, SIG_IGN);
#endif
#ifdef _WIN32
  // Bytes pass as on Linux (CSV lines already end in CRLF; text mode would
  // double the CR), and a console shows the UTF-8 names as written.
  _setmode(_fileno(stdin), _O_BINARY);
  _setmode(_fileno(stdout), _O_BINARY);
  SetConsoleOutputCP(CP_UTF8);
#endif
  Console console{std::cout, std::cerr};
  for (const auto& [command, run] : commands) {
    if (!command->parsed()) continue;
    int status = run(request, console);
    // A listing cut short (a full disk, a closed pipe) is not a success.
    if (!std::cout.flush()) {
      std::cerr << "hardpoints: cannot write to standard output\n";
      return kExitFileError;
    }
    return status;
  }
  return kExitUsage;
}
