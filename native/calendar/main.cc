// orvik-calendar: one calendar command per run, one JSON value out, exit code 0.
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "calendar/calendar_command.h"
#include "calendar/output_writer.h"
#include "platform/calendar/vdir_calendar_store.h"

int main(int argc, char** argv) {
  using namespace orvik::calendar;
  const CommandLine line = parseCommandLine(std::vector<std::string>(argv + 1, argv + argc));
  platform::calendar::VdirCalendarStore store(platform::calendar::VdirCalendarStore::defaultRoot(),
                                              platform::calendar::VdirCalendarStore::selfAddressesFromEnvironment());
  const nlohmann::json value = runCommand(store, line.args, std::chrono::system_clock::now());
  // A failed write keeps any old output file, and the exit code stays 0 as always: the caller
  // sees the file unchanged, a person the reason here.
  if (auto error = writeOutput(serialize(value), line.outFile)) {
    if (line.outFile) {
      std::fprintf(stderr, "orvik-calendar: %s was not written (%s); give --out the path of a file in a folder that exists and this user may write to\n",
                   line.outFile->c_str(), error->c_str());
    } else {
      std::fprintf(stderr, "orvik-calendar: the output was not written (%s); keep standard output open until the program ends\n",
                   error->c_str());
    }
  }
  return 0;
}
