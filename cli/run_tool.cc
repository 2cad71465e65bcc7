#include "cli/run_tool.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

void WriteBytes(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

ToolRun RunTool(const std::vector<std::string>& args, const ToolEnvironment& environment) {
  char outPath[] = "/tmp/hardpoints-out-XXXXXX";
  char errPath[] = "/tmp/hardpoints-err-XXXXXX";
  char inPath[] = "/tmp/hardpoints-in-XXXXXX";
  int outFd = mkstemp(outPath);
  int errFd = mkstemp(errPath);
  int inFd = mkstemp(inPath);
  WriteBytes(inPath, environment.input);
  std::vector<char*> argv;
  std::string program = HARDPOINTS_EXECUTABLE;
  argv.push_back(program.data());
  std::vector<std::string> copies = args;
  for (std::string& arg : copies) argv.push_back(arg.data());
  argv.push_back(nullptr);

  pid_t child = fork();
  if (child == 0) {
    dup2(inFd, 0);
    dup2(outFd, 1);
    dup2(errFd, 2);
    if (!environment.locale.empty()) setenv("LC_ALL", environment.locale.c_str(), 1);
    if (environment.fileSizeLimit >= 0) {
      // The tool must ignore SIGXFSZ itself, so it is left as it is here.
      rlimit limit{static_cast<rlim_t>(environment.fileSizeLimit),
                   static_cast<rlim_t>(environment.fileSizeLimit)};
      setrlimit(RLIMIT_FSIZE, &limit);
    }
    execv(argv[0], argv.data());
    _exit(127);
  }
  int status = 0;
  waitpid(child, &status, 0);
  close(inFd);
  close(outFd);
  close(errFd);
  ToolRun run;
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  run.out = ReadBytes(outPath);
  run.err = ReadBytes(errPath);
  unlink(inPath);
  unlink(outPath);
  unlink(errPath);
  return run;
}
