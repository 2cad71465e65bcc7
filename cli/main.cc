// hardpoints: batch work on the hardpoint tables of mesh files, with the
// editor's own load, save and conversion rules.
#include <csignal>
#include <iostream>

#include "cli/command_line.h"
#include "cli/command_support.h"
#include "cli/wildcards.h"

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <windows.h>
#endif

namespace {

// The words of the command line as a Unix shell hands them over.
std::vector<std::string> Arguments(int argc, char** argv) {
  std::vector<std::string> arguments(argv, argv + argc);
#ifdef _WIN32
  // Windows shells hand "*.iff" over as typed; expand it as a Unix shell
  // would, so "check meshes\*.iff" means the same on both.
  std::vector<std::string> expanded = ExpandWildcards({arguments.begin() + 1, arguments.end()});
  arguments.resize(1);
  arguments.insert(arguments.end(), expanded.begin(), expanded.end());
#endif
  return arguments;
}

// The standard streams as every command expects them.
void PrepareStreams() {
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
}

// The command's exit status, unless what it printed did not all arrive: a
// listing cut short (a full disk, a closed pipe) is not a success.
int Report(int status) {
  if (std::cout.flush()) return status;
  Say(std::cerr, {}, "cannot write to standard output");
  return kExitFileError;
}

}  // namespace

int main(int argc, char** argv) {
  CommandLine commandLine;
  const ParsedCommand parsed = commandLine.Parse(Arguments(argc, argv));
  if (!parsed.run) return parsed.exitStatus;
  PrepareStreams();
  return Report(parsed.run(Console{std::cin, std::cout, std::cerr}));
}
