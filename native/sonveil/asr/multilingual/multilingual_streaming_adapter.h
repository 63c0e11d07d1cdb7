#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>

#include "sonveil/asr/multilingual/shared_nemotron_multilingual_models.h"
#include "sonveil/asr/streaming_recognition/shared_models_recognizer.h"
#include "sonveil/runtime/app_logger.h"

namespace sonveil {

// A variant folder as the multilingual recognizer holds it: its models, and the folder, where a
// stream finds the decode model its custom vocabulary may need.
struct MultilingualVariantModels {
  SharedNemotronMultilingualModels models;
  std::filesystem::path folder;
};

// The multilingual Nemotron engine behind the live recognizer interface. initialize() loads the
// configuration's model folder, or fetches the 1120 ms variant of the configured language's
// family (default "en") into the default models root, once, and warms it up; every stream is a
// MultilingualStream on those models with the configured language. Results carry token times and
// pieces.
class MultilingualStreamingAdapter final : public SharedModelsRecognizer<MultilingualVariantModels> {
 public:
  static constexpr int64_t chunkMs = 1120;

  // Throws std::invalid_argument for a configuration out of range; loads nothing.
  explicit MultilingualStreamingAdapter(StreamingRecognizerConfig config = {});

  std::string_view engineName() const override { return "nemotron-multilingual"; }
  std::string displayName() const override { return "Nemotron Multilingual (1120ms)"; }
  bool reportsTokenTimes() const override { return true; }

 private:
  std::shared_ptr<const MultilingualVariantModels> load(const ProgressHandler& progress,
                                                        const platform::CancellationToken& cancel) override;
  std::unique_ptr<StreamingRecognitionStream> doOpenStream() override;

  const StreamingRecognizerConfig config_;
  const AppLogger logger_{"NemotronMultilingualStreaming"};
};

}  // namespace sonveil
