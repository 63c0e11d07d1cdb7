// orvik-calendar: one calendar command per run, one JSON value out, exit code 0.
#include <chrono>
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
  // A failed write keeps any old output file; the caller sees it unchanged.
  writeOutput(serialize(value), line.outFile);
  return 0;
}
