#pragma once

// Small helpers of the Parakeet tests: log capture, environment variables, model-set folders.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/base/system_log.h"
#include "platform/testing/scoped_env.h"
#include "sonveil/asr/common/parakeet_vocabulary.h"
#include "sonveil/asr/parakeet/asr_model_version.h"

namespace sonveil::testing {

// Installs a capturing log sink for its lifetime.
class LogCapture {
 public:
  LogCapture();
  ~LogCapture();
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  // Messages of one category (and one type when given), oldest first.
  std::vector<std::string> lines(const std::string& category,
                                 std::optional<platform::LogType> type = std::nullopt) const;
  std::vector<platform::LogEntry> entries() const { return sink_->entries(); }
  void clear() { sink_->clear(); }

 private:
  std::shared_ptr<platform::CaptureLogSink> sink_;
  std::shared_ptr<platform::LogSink> previous_;
};

using platform::testing::ScopedEnv;

// The whole file as bytes (empty when it cannot be read).
std::string readFile(const std::filesystem::path& path);

// A valid compiled model that does nothing useful ("x" [1] → "y").
void writeTinyModel(const std::filesystem::path& bundle);
// A folder that fails to load: its program text is not a program.
void writeDamagedModel(const std::filesystem::path& bundle);

// An array-form vocabulary file of `count` pieces: "▁t0", "▁t1", ...
void writeVocabularyFile(const std::filesystem::path& path, int64_t count);
// An object-form vocabulary file.
void writeVocabularyFile(const std::filesystem::path& path, const ParakeetVocabulary& vocabulary);

struct TinyModelSetOptions {
  bool vocabulary = true;
  int64_t vocabularySize = 0;  // 0: the version's blank id + 1
  bool ctcHead = false;
  bool allPrecisions = false;  // write every encoder file of v3
};

// Every file of the version's set in `folder`, as tiny models, and its vocabulary file.
void writeTinyModelSet(const std::filesystem::path& folder, AsrModelVersion version,
                       ParakeetEncoderPrecision precision = ParakeetEncoderPrecision::int8,
                       const TinyModelSetOptions& options = {});

}  // namespace sonveil::testing
