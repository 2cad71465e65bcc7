/*
 * Runs a program in a forked child whose standard streams are files in a scratch folder, waits for
 * it, and returns its exit status with what those files then hold. Files and arguments are
 * prepared before the fork; limits, locale and working folder are set after it, so they bind the
 * child and not the calling test. Since output is captured in files rather than pipes, the child
 * cannot stall on a full pipe.
 */
#include "cli/run_tool.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>

#include "testing/scratch_dir.h"

ToolRun RunTool(const std::vector<std::string>& args, const ToolEnvironment& environment) {
  // The child's standard streams, as files.
  const test_support::ScratchDir streams;
  const std::string inPath = streams.File("in"), outPath = streams.File("out"),
                    errPath = streams.File("err");
  test_support::WriteFile(inPath, environment.input);
  const int inFd = open(inPath.c_str(), O_RDONLY);
  const int outFd = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  const int errFd = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  std::vector<char*> argv;
  std::string program = environment.program.empty() ? HARDPOINTS_EXECUTABLE : environment.program;
  argv.push_back(program.data());
  // execv takes pointers to writable chars, so the arguments are copied. argv points into these
  // copies, which must stay unchanged until the exec.
  std::vector<std::string> copies = args;
  for (std::string& arg : copies) argv.push_back(arg.data());
  argv.push_back(nullptr);

  int givenOut = environment.outputDescriptor;
  // A path wins over a descriptor from the caller; only the one opened here is closed below.
  if (!environment.outputPath.empty()) givenOut = open(environment.outputPath.c_str(), O_WRONLY);
  pid_t child = fork();
  if (child == 0) {
    if (environment.inputClosed)
      close(0);
    else
      dup2(environment.inputDescriptor >= 0 ? environment.inputDescriptor : inFd, 0);
    dup2(givenOut >= 0 ? givenOut : outFd, 1);
    dup2(errFd, 2);
    if (environment.addressSpaceLimit >= 0) {
      rlimit limit{static_cast<rlim_t>(environment.addressSpaceLimit),
                   static_cast<rlim_t>(environment.addressSpaceLimit)};
      setrlimit(RLIMIT_AS, &limit);
    }
    if (!environment.locale.empty()) setenv("LC_ALL", environment.locale.c_str(), 1);
    if (environment.fileSizeLimit >= 0) {
      // The tool must ignore SIGXFSZ itself, so it is left as it is here.
      rlimit limit{static_cast<rlim_t>(environment.fileSizeLimit),
                   static_cast<rlim_t>(environment.fileSizeLimit)};
      setrlimit(RLIMIT_FSIZE, &limit);
    }
    if (!environment.directory.empty() && chdir(environment.directory.c_str()) != 0) _exit(126);
    execv(argv[0], argv.data());
    // Reached only when execv fails. _exit skips the test process's exit handlers and does not
    // flush its inherited stdio buffers a second time.
    _exit(127);
  }
  int status = 0;
  waitpid(child, &status, 0);
  if (!environment.outputPath.empty() && givenOut >= 0) close(givenOut);
  close(inFd);
  close(outFd);
  close(errFd);
  ToolRun run;
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  run.out = test_support::ReadFile(outPath);
  run.err = test_support::ReadFile(errPath);
  return run;
}
