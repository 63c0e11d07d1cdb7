// pelk-whisper <model> [--ane]: loads one whisper model, prints a ready line, then answers one
// transcription request per standard-input line until the input ends.
#include <sys/stat.h>

#include <iostream>
#include <string>

#include "platform/base/processors.h"
#include "whisper.h"
#include "whisper/ane_encoder.h"
#include "whisper/json_text.h"
#include "whisper/request_server.h"
#include "whisper/startup_rules.h"
#include "whisper/thread_budget.h"
#include "whisper/whisper_recognizer.h"

namespace {

int fail(const std::string& line) {
  std::cout << line << '\n';
  std::cout.flush();
  return 1;
}

bool entryExists(const std::string& path) {
  struct stat info;
  return ::stat(path.c_str(), &info) == 0;
}

}  // namespace

int main(int argc, char** argv) {
  // Requests of many megabytes are read through a buffer, not one stdio call per byte. Nothing
  // else writes to standard output, and every line is flushed.
  std::ios::sync_with_stdio(false);
  if (argc < 2) return fail(R"({"error":"usage: pelk-whisper <model> [--ane]"})");
  const std::string modelPath = argv[1];
  pelk::ane = argc >= 3 && std::string(argv[2]) == "--ane";

  whisper_log_set(pelk::quiet, nullptr);

  const unsigned processors = platform::usableProcessorCount();
  const int threads = pelk::ThreadBudget::withinQuota(pelk::threadCountFor(processors), platform::processorQuota());
  if (pelk::ane) {
    if (!entryExists(pelk::encoderPathFor(modelPath))) {
      std::cerr << "pelk-whisper: --ane needs the compiled encoder " << pelk::encoderPathFor(modelPath)
                << "; write it with: pelk-whisper-encoder " << modelPath << '\n';
      return fail(R"({"error":"no Neural Engine encoder beside the model"})");
    }
    // The library finds the same folder itself while loading and runs it in place of its encoder.
    pelk::armAneEncoder(modelPath, threads);
  }

  auto recognizer = pelk::WhisperRecognizer::load(modelPath, pelk::ane);
  if (!recognizer) return fail(R"({"error":)" + pelk::json("couldn't load " + modelPath) + "}");
  if (pelk::ane && pelk::aneFailed) {
    recognizer.reset();
    return fail(R"({"error":"Core ML couldn't load the Neural Engine encoder"})");
  }

  std::cout << R"({"ready":true})" << '\n';
  std::cout.flush();

  const pelk::ThreadBudget budget(threads, processors);
  pelk::RequestServer server(*recognizer, [&budget] {
    const int now = budget.forRequest();
    if (pelk::ane) pelk::setAneEncoderThreads(now);
    return now;
  });
  server.serve(std::cin, std::cout);
  return 0;
}
