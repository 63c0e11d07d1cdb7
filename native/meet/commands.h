#pragma once

#include <optional>
#include <string>

namespace orvik::meet {

// The long-running and model-backed commands the command line dispatches to.
[[noreturn]] void runRecord(const std::string& dir, const std::optional<std::string>& mic, bool room);
void runCheck();
void runPrepare();
void runVadStream(const std::string& path);
// `command` is "vad" or "diarize", as typed.
void runAnalysis(const std::string& command, const std::string& path);

}  // namespace orvik::meet
