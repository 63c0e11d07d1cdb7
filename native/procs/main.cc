// orvik-procs: process list, processor temperature, or asking an application to quit.
#include <cstdio>
#include <string>
#include <vector>

#include "procs/procs_command.h"

int main(int argc, char** argv) {
  const int code = orvik::procs::runProcs(std::vector<std::string>(argv + 1, argv + argc), stdout, stderr);
  std::fflush(stdout);
  return code;
}
