// orvik-procs: process list, processor temperature, or asking an application to quit.
#include <csignal>
#include <cstdio>
#include <string>
#include <vector>

#include "procs/procs_command.h"

int main(int argc, char** argv) {
  // A display connection cut by its server is a failed write to report, not the end of the
  // program; so is a reader of standard output that went away.
  std::signal(SIGPIPE, SIG_IGN);
  const int code = orvik::procs::runProcs(std::vector<std::string>(argv + 1, argv + argc), stdout, stderr);
  std::fflush(stdout);
  return code;
}
