// hardpoints: batch work on the hardpoint tables of mesh files, with the
// editor's own load, save and conversion rules.
#include <csignal>
#include <iostream>

#include "cli/command_line.h"
#include "cli/command_support.h"
#include "cli/standard_streams.h"
#include "cli/wildcards.h"

#include <fcntl.h>

#include <cerrno>

#ifdef _WIN32
#include <io.h>
#include <windows.h>
#else
#include <unistd.h>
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

// Whether the program was started without the descriptor. Such a one is
// then taken by /dev/null, so that no file the tool opens becomes its
// standard input or output by chance; the streams know it was closed.
bool StartedClosed([[maybe_unused]] int fd) {
#ifdef _WIN32
  return false;
#else
  if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) return false;
  // The lowest free descriptor: this one, as those below are open.
  const int placeholder = open("/dev/null", O_RDWR | O_CLOEXEC);
  if (placeholder >= 0 && placeholder != fd) close(placeholder);
  return true;
#endif
}

// The command's exit status, unless what it printed did not all arrive: a
// listing cut short (a full disk, a closed pipe) is not a success. Said
// once, with the system's words for the cause.
int Report(int status, std::ostream& out, const DescriptorOutput& output) {
  out.flush();
  if (!output.Error()) return status;
  Say(std::cerr, {}, "cannot write to standard output: " + output.Error().message());
  return status == kExitSuccess ? kExitFileError : status;
}

}  // namespace

int main(int argc, char** argv) {
  const bool inputClosed = StartedClosed(0);
  const bool outputClosed = StartedClosed(1);
  StartedClosed(2);
  CommandLine commandLine;
  const ParsedCommand parsed = commandLine.Parse(Arguments(argc, argv));
  if (!parsed.run) return parsed.exitStatus;
  PrepareStreams();
  DescriptorInput input(0, inputClosed);
  std::istream in(&input);
  DescriptorOutput output(1, outputClosed);
  std::ostream out(&output);
  const int status = parsed.run(Console{in, out, std::cerr});
  return Report(status, out, output);
}
