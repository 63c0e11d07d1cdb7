// Placeholders until the recording, check, prepare and analysis commands land: each ends the
// process with a plain failure instead of pretending to work.
#include "meet/command_line.h"
#include "meet/commands.h"

namespace orvik::meet {
namespace {
[[noreturn]] void notYet(const std::string& command) { fail(command + " isn't available in this build", 1); }
}  // namespace

void runRecord(const std::string&, const std::optional<std::string>&, bool room) {
  notYet(room ? "record-room" : "record");
}
void runCheck() { notYet("check"); }
void runVadStream(const std::string&) { notYet("vadstream"); }

}  // namespace orvik::meet
