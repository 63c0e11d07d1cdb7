#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/concurrency/cancellation.h"
#include "platform/coreml/ml_feature_value.h"
#include "platform/coreml/ml_model.h"
#include "platform/coreml/ml_model_configuration.h"
#include "sonveil/asr/streaming/engine_lock.h"
#include "sonveil/asr/streaming_recognition/streaming_asr_manager.h"
#include "sonveil/hub/download_progress.h"
#include "sonveil/hub/repo.h"
#include "sonveil/runtime/app_logger.h"
#include "sonveil/runtime/audio_buffer.h"
#include "sonveil/runtime/audio_converter.h"
#include "sonveil/runtime/tokenizer.h"

namespace sonveil {

// What the transducer engines serialized by an EngineLock share: the lock and the logger, the
// audio intake, the compute configuration, the encoder, decoder, joint and tokenizer, the partial
// callback and the encoder test seam, the download-then-load steps and the reset and clean-up
// frames. Each engine adds its own stream state and its own parts.
class LockedStreamingAsrManager : public StreamingAsrManager {
 public:
  // Runs the encoder on one window's inputs; the default is the model's own prediction.
  using EncoderPrediction = std::function<std::shared_ptr<coreml::MLDictionaryFeatureProvider>(
      const coreml::MLModel& encoder, std::shared_ptr<const coreml::MLFeatureProvider> inputs)>;

  // Where an engine's files come from.
  struct ModelSource {
    std::filesystem::path (*defaultRoot)();
    Repo repo;
    std::set<std::string> required;
    std::optional<std::string> variant;
  };

  ~LockedStreamingAsrManager() override;

  // Loads from a folder that already holds the engine's files.
  virtual void loadModels(const std::filesystem::path& folder) = 0;
  // Makes `to` (default: the engine's models root) / its repository folder complete, downloading
  // what is missing, and loads it with one purge-and-download-again recovery. A given
  // configuration replaces the engine's compute configuration from then on.
  void loadModels(const std::optional<std::filesystem::path>& to,
                  const std::optional<coreml::MLModelConfiguration>& configuration,
                  const ProgressHandler& progressHandler,
                  const platform::CancellationToken& cancel = platform::CancellationToken());

  // StreamingAsrManager
  void loadModels() override;
  void appendAudio(const AudioPCMBuffer& buffer) final;
  void reset() final;
  // Resets the stream, releases every model and logs "<engine> resources cleaned up".
  void cleanup() final;
  void setPartialTranscriptCallback(TranscriptCallback callback) final;

  // Test seam around the encoder call (null restores the model's own prediction).
  void setEncoderPredictionForTesting(EncoderPrediction prediction);

 protected:
  // `name` is the engine's name in the clean-up line, `logCategory` its logger's.
  LockedStreamingAsrManager(std::string name, const std::string& logCategory, coreml::MLModelConfiguration configuration,
                            ModelSource source);

  // The given configuration, else the default one (CPU plus Neural Engine, reduced-precision GPU sums allowed).
  static coreml::MLModelConfiguration configurationOrDefault(std::optional<coreml::MLModelConfiguration> configuration);

  coreml::MLModelConfiguration mlConfiguration() const;

  struct LoadedModels {
    std::shared_ptr<coreml::MLModel> encoder;
    std::shared_ptr<coreml::MLModel> decoder;
    std::shared_ptr<coreml::MLModel> joint;
  };
  // The encoder, then the decoder and the joint with `configuration`; each becomes the engine's
  // as soon as it loaded.
  LoadedModels installModels(const std::function<std::shared_ptr<coreml::MLModel>()>& loadEncoder,
                             const std::filesystem::path& decoderFile, const std::filesystem::path& jointFile,
                             const coreml::MLModelConfiguration& configuration);

  // Makes the piece the engine's at once, as a partial load leaves it.
  template <typename Field, typename Value>
  void install(Field& field, Value value) {
    lock_.locked([&](EngineLock::Hold& hold) {
      field = std::move(value);
      hold.markChanged();
    });
  }

  // Queues converted 16 kHz mono samples.
  virtual void appendSamplesLocked(const std::vector<float>& samples) = 0;
  // Back to the start of a stream; reset() marks the state changed afterwards.
  virtual void resetLocked(EngineLock::Hold& hold) = 0;
  // cleanup()'s part of the engine: its reset and the parts only it holds.
  virtual void releaseLocked(EngineLock::Hold& hold) = 0;

  const AppLogger logger_;
  const AudioConverter audioConverter_;
  mutable EngineLock lock_;

  // Everything below is guarded by lock_.
  std::shared_ptr<coreml::MLModel> encoder_;
  std::shared_ptr<coreml::MLModel> decoder_;
  std::shared_ptr<coreml::MLModel> joint_;
  std::shared_ptr<const Tokenizer> tokenizer_;
  TranscriptCallback partialCallback_;
  coreml::MLModelConfiguration mlConfiguration_;
  EncoderPrediction encoderPrediction_;

 private:
  const std::string name_;
  const ModelSource source_;
};

}  // namespace sonveil
