#include "meet/command_line.h"

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>

#include "meet/commands.h"
#include "meet/device_queries.h"
#include "meet/event_writer.h"
#include "meet/memory.h"
#include "meet/stop_signals.h"
#include "platform/base/error.h"
#include "sonveil/runtime/audio_file.h"

namespace orvik::meet {
namespace {

void runMics() {
  std::string line = "[";
  bool first = true;
  const auto devices = inputDevices();
  if (devices.empty()) explainUnreachableSoundServer();
  for (const auto& d : devices) {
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
  // The package's file reader: its errors name the file, as "diarize" reports them too.
  sonveil::AudioFile file(path);
  std::string name = std::filesystem::path(path).filename().string();
  const sonveil::AudioFormat& format = file.processingFormat();
  if (format.sampleRate != 16000 || format.channelCount != 1) fail(name + ": not 16 kHz mono", 1);
  // The read buffer counts frames in 32 bits; a longer file cannot be held.
  constexpr size_t kMaxFrames = UINT32_MAX;
  if (file.length() > static_cast<int64_t>(kMaxFrames)) fail("out of memory", 1);
  std::vector<float> out;
  try {
    // Sized up front only by a length the file's own bytes hold: a compressed stream's header
    // may announce any length, so such a file grows with what is decoded.
    out.reserve(static_cast<size_t>(file.boundedLength().value_or(0)));
    // Read in blocks so the file is held once, not once more in a decoding buffer.
    sonveil::AudioPCMBuffer block(format, 1 << 16);
    while (out.size() < static_cast<size_t>(file.length())) {
      file.read(block, block.frameCapacity());
      if (block.frameLength() == 0) break;
      const float* data = block.floatChannelData(0);
      out.insert(out.end(), data, data + block.frameLength());
    }
  } catch (const std::bad_alloc&) {
    fail("out of memory", 1);
  }
  return out;
}

int runMain(const std::vector<std::string>& args) {
  size_t count = args.size();
  const std::string command = count >= 2 ? args[1] : "";
  // A stop signal that came while the program loaded has waited for the command: a recording
  // catches it and stops the normal way; every other command ends by it as it would have.
  if (!((count == 3 || count == 4) && (command == "record" || command == "record-room"))) releaseStopSignals();
  endByOutOfMemoryOnTerminate();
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
