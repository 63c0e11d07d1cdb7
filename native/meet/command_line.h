#pragma once

#include <string>
#include <vector>

namespace orvik::meet {

inline constexpr const char* kUsage =
    "usage: orvik-meet diarize|vad <file.wav> | record <dir> [mic] | record-room <dir> [mic] | mics | mic | "
    "check | prepare";

// Runs the command named by args (the program path first) and returns the exit code of a
// command that returns; failures end the process themselves.
int runMain(const std::vector<std::string>& args);

// Writes message + "\n" to standard error in one write and exits with `code`.
[[noreturn]] void fail(const std::string& message, int code);

// The samples of a whole 16 kHz mono audio file. Throws sonveil::AudioFileError when the file
// cannot be opened or read; ends the process through fail() when it is not 16 kHz mono.
std::vector<float> samples(const std::string& path);

}  // namespace orvik::meet
