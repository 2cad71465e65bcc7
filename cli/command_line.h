// The tool's command line: the table of its commands, each with the options
// it takes into a request of its own type, and the parsing of one line.
// The table's order is the order of every listing of the commands: the help,
// the manual page, the bash completion and the README, which
// command_line_test holds to it.
#pragma once

#include <CLI/CLI.hpp>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "cli/commands.h"

// What a parsed command line asks for: a command to run, or to exit now with
// exitStatus (the help or the version shown, or a usage error reported).
struct ParsedCommand {
  std::function<int(Console)> run;  // empty when exiting now
  int exitStatus = kExitSuccess;
};

class CommandLine {
 public:
  CommandLine();
  CommandLine(const CommandLine&) = delete;
  CommandLine& operator=(const CommandLine&) = delete;

  // The words of a command line, the program's name first. Help and the
  // version go to standard output, a usage error to standard error.
  ParsedCommand Parse(const std::vector<std::string>& arguments);

  // The commands as CLI11 holds them, "help" last; for the checks of what
  // lists them.
  CLI::App& App() { return app; }

 private:
  ParsedCommand ShowHelp();

  CLI::App app;
  CLI::App* help = nullptr;
  std::string helpTopic;
  // Each command and what runs it on the request its options fill.
  std::vector<std::pair<CLI::App*, std::function<int(Console)>>> commands;
};
