#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "platform/concurrency/cancellation.h"
#include "platform/coreml/ml_model.h"
#include "sonveil/enhancement/clarent_config.h"
#include "sonveil/enhancement/clarent_stream.h"
#include "sonveil/hub/download_progress.h"
#include "sonveil/runtime/app_logger.h"
#include "sonveil/runtime/audio_converter.h"

namespace sonveil {

// Voice enhancement: removes echo and noise from 16 kHz microphone audio against the far-end
// reference with the Clarent model of a configuration. Whole buffers and files go through a
// fresh stream each, so calls never share state; makeStream() gives a stream to callers that
// deliver audio piece by piece. The loaded model is never changed and may serve several
// streams at once.
class ClarentManager {
 public:
  static constexpr std::int64_t sampleRate = 16000;
  static constexpr std::int64_t hopSize = 256;
  static constexpr std::int64_t outputDelaySamples = 256;

  // Downloads the configuration's model into <Application Support>/Sonveil/Models/clarent when
  // missing and loads it. Application Support is $XDG_DATA_HOME, else $HOME/.local/share;
  // ClarentError::modelLoadingFailed when neither names a folder.
  static ClarentManager download(const ClarentConfig& config, ProgressHandler progressHandler = nullptr,
                                 const platform::CancellationToken& cancel = {});
  // Loads <modelDirectory>/<model file> as it is: no download.
  static ClarentManager fromDirectory(const ClarentConfig& config, const std::filesystem::path& modelDirectory);
  // Uses a model loaded elsewhere; never fails (a model that breaks the stream's contract makes
  // every processing call fail).
  ClarentManager(ClarentConfig config, std::shared_ptr<coreml::MLModel> model);

  const ClarentConfig& config() const { return config_; }
  bool isAvailable() const { return model_ != nullptr; }

  // The enhanced microphone signal, exactly as long as `mic`; ClarentError::lengthMismatch
  // when the lists differ in length.
  std::vector<float> process(std::span<const float> mic, std::span<const float> reference,
                             const platform::CancellationToken& cancel = {}) const;
  // Against an all-zero reference.
  std::vector<float> process(std::span<const float> mic, const platform::CancellationToken& cancel = {}) const;
  // Audio files of any format, rate and channel count; a missing reference is silence, a
  // reference longer than the microphone file is cut to its length.
  std::vector<float> process(const std::filesystem::path& micFile,
                             const std::optional<std::filesystem::path>& referenceFile,
                             const platform::CancellationToken& cancel = {}) const;

  std::unique_ptr<ClarentStream> makeStream() const;

  // <Application Support>/Sonveil, none when neither XDG_DATA_HOME nor HOME names a folder.
  static std::optional<std::filesystem::path> defaultBaseDirectory();

 private:
  explicit ClarentManager(ClarentConfig config);

  AppLogger logger_{"ClarentManager"};
  ClarentConfig config_;
  AudioConverter audioConverter_;
  std::shared_ptr<coreml::MLModel> model_;
};

}  // namespace sonveil
