#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>

#include "sonveil/asr/multilingual/shared_nemotron_multilingual_models.h"
#include "sonveil/asr/streaming_recognition/streaming_recognizer.h"
#include "sonveil/runtime/app_logger.h"

namespace sonveil {

// The multilingual Nemotron engine behind the live recognizer interface. initialize() loads the
// configuration's model folder, or fetches the 1120 ms variant of the configured language's
// family (default "en") into the default models root, once, and warms it up; every stream is a
// MultilingualStream on those models with the configured language. Results carry token times and
// pieces.
class MultilingualStreamingAdapter final : public StreamingRecognizer {
 public:
  static constexpr int64_t chunkMs = 1120;

  // Throws std::invalid_argument for a configuration out of range; loads nothing.
  explicit MultilingualStreamingAdapter(StreamingRecognizerConfig config = {});

  std::string_view engineName() const override { return "nemotron-multilingual"; }
  std::string displayName() const override { return "Nemotron Multilingual (1120ms)"; }
  bool isReady() const override { return models() != nullptr; }
  bool reportsTokenTimes() const override { return true; }
  // The loaded models; null before initialize().
  std::shared_ptr<const SharedNemotronMultilingualModels> models() const;

 private:
  void doInitialize(const ProgressHandler& progress, const platform::CancellationToken& cancel) override;
  std::unique_ptr<StreamingRecognitionStream> doOpenStream() override;

  const StreamingRecognizerConfig config_;
  const AppLogger logger_{"NemotronMultilingualStreaming"};
  mutable std::mutex mutex_;
  std::shared_ptr<const SharedNemotronMultilingualModels> models_;
  std::filesystem::path folder_;
};

}  // namespace sonveil
