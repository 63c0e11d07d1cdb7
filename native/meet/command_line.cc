#include "meet/command_line.h"

#include <sndfile.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>

#include "meet/commands.h"
#include "meet/device_queries.h"
#include "meet/event_writer.h"
#include "platform/base/error.h"

namespace orvik::meet {
namespace {

void runMics() {
  std::string line = "[";
  bool first = true;
  for (const auto& d : inputDevices()) {
    if (!first) line += ",";
    first = false;
    line += json(Object{{"id", d.id}, {"label", d.name}});
  }
  line += "]";
  std::cout << line << "\n" << std::flush;
}

void runMic() { std::cout << json(Object{{"others", othersRunningInput()}}) << "\n" << std::flush; }

}  // namespace

void fail(const std::string& message, int code) {
  std::string line = message + "\n";
  [[maybe_unused]] ssize_t n = ::write(2, line.data(), line.size());
  std::_Exit(code);
}

std::vector<float> samples(const std::string& path) {
  SF_INFO info{};
  SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
  if (!file) {
    std::string why = sf_strerror(nullptr);
    throw platform::Error(why, platform::caseForm("audioFileError", why));
  }
  std::string name = std::filesystem::path(path).filename().string();
  if (info.samplerate != 16000 || info.channels != 1) {
    sf_close(file);
    fail(name + ": not 16 kHz mono", 1);
  }
  // The read buffer counts frames in 32 bits; a longer file cannot be held.
  if (info.frames < 0 || info.frames > static_cast<sf_count_t>(UINT32_MAX)) {
    sf_close(file);
    fail("out of memory", 1);
  }
  std::vector<float> out;
  try {
    out.resize(static_cast<size_t>(info.frames));
  } catch (const std::bad_alloc&) {
    sf_close(file);
    fail("out of memory", 1);
  }
  sf_count_t read = sf_readf_float(file, out.data(), info.frames);
  int err = sf_error(file);
  if (err != SF_ERR_NO_ERROR) {
    std::string why = sf_strerror(file);
    sf_close(file);
    throw platform::Error(why, platform::caseForm("audioFileError", why));
  }
  sf_close(file);
  out.resize(static_cast<size_t>(read));
  return out;
}

int runMain(const std::vector<std::string>& args) {
  size_t count = args.size();
  const std::string command = count >= 2 ? args[1] : "";
  if (count == 3 || count == 4) {
    std::optional<std::string> mic;
    if (count == 4) mic = args[3];
    if (command == "record") runRecord(args[2], mic, false);
    if (command == "record-room") runRecord(args[2], mic, true);
    if (count == 3 && command == "vadstream") {
      runVadStream(args[2]);
      return 0;
    }
  } else if (count == 2) {
    if (command == "mics") {
      runMics();
      return 0;
    }
    if (command == "check") {
      runCheck();
      return 0;
    }
    if (command == "mic") {
      runMic();
      return 0;
    }
    if (command == "prepare") {
      runPrepare();
      return 0;
    }
    fail(kUsage, 2);
  } else if (count < 2) {
    fail(kUsage, 2);
  }
  if (command == "diarize" || command == "vad") {
    runAnalysis(command, args[2]);
    return 0;
  }
  fail(kUsage, 2);
}

}  // namespace orvik::meet
