#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/concurrency/cancellation.h"
#include "sonveil/runtime/app_logger.h"
#include "sonveil/tts/pocket/pocket_tts_config.h"
#include "sonveil/tts/pocket/pocket_tts_model_store.h"
#include "sonveil/tts/pocket/pocket_tts_session.h"
#include "sonveil/tts/pocket/pocket_tts_streaming.h"

namespace sonveil {

// The PocketTTS entry point: one language pack, precision, placement and compute units.
// initialize() once, then ask for speech. The manager guards against use before initialize(),
// resolves the voice and binds its store around each synthesis; synthesis runs outside the
// manager's lock, so calls on one manager run side by side. Synthesis draws a fresh seed per
// call (sessions take the caller's).
class PocketTtsManager {
 public:
  using Path = std::filesystem::path;
  using SynthesisResult = PocketTtsSynthesizer::SynthesisResult;
  using FrameStream = PocketTtsSynthesizer::FrameStream;
  static constexpr float kDefaultTemperature = PocketTtsConstants::temperature;
  static constexpr int kDefaultMaxTokens = PocketTtsConstants::maxTokensPerChunk;

  explicit PocketTtsManager(std::string defaultVoice = std::string(PocketTtsConstants::defaultVoice),
                            PocketTtsLanguage language = PocketTtsLanguage::english,
                            std::optional<Path> directory = std::nullopt,
                            PocketTtsPrecision precision = PocketTtsPrecision::fp16,
                            PocketTtsModelPlacement placement = PocketTtsModelPlacement::gpu,
                            PocketTtsComputeUnits computeUnits = PocketTtsComputeUnits::defaults());

  PocketTtsLanguage language() const { return language_; }
  bool isAvailable() const;
  void initialize(const platform::CancellationToken& cancel = {});

  std::vector<uint8_t> synthesize(const std::string& text, const std::optional<std::string>& voice = std::nullopt,
                                  float temperature = kDefaultTemperature, bool deEss = false,
                                  int maxTokensPerChunk = kDefaultMaxTokens, const platform::CancellationToken& cancel = {});
  std::vector<uint8_t> synthesize(const std::string& text, const PocketTtsVoiceData& voiceData,
                                  float temperature = kDefaultTemperature, bool deEss = false,
                                  int maxTokensPerChunk = kDefaultMaxTokens, const platform::CancellationToken& cancel = {});
  SynthesisResult synthesizeDetailed(const std::string& text, const std::optional<std::string>& voice = std::nullopt,
                                     float temperature = kDefaultTemperature, bool deEss = false,
                                     int maxTokensPerChunk = kDefaultMaxTokens,
                                     const platform::CancellationToken& cancel = {});
  FrameStream synthesizeStreaming(const std::string& text, const std::optional<std::string>& voice = std::nullopt,
                                  float temperature = kDefaultTemperature, int maxTokensPerChunk = kDefaultMaxTokens,
                                  const platform::CancellationToken& cancel = {});
  FrameStream synthesizeStreaming(const std::string& text, const PocketTtsVoiceData& voiceData,
                                  float temperature = kDefaultTemperature, int maxTokensPerChunk = kDefaultMaxTokens,
                                  const platform::CancellationToken& cancel = {});
  std::unique_ptr<PocketTtsSession> makeSession(const std::optional<std::string>& voice = std::nullopt,
                                                float temperature = kDefaultTemperature,
                                                std::optional<uint64_t> seed = std::nullopt,
                                                const platform::CancellationToken& cancel = {});
  std::unique_ptr<PocketTtsSession> makeSession(const PocketTtsVoiceData& voiceData,
                                                float temperature = kDefaultTemperature,
                                                std::optional<uint64_t> seed = std::nullopt);
  // Synthesizes, then replaces the file in one rename: a failure leaves any old file as it was.
  void synthesizeToFile(const std::string& text, const Path& outputURL, const std::optional<std::string>& voice = std::nullopt,
                        float temperature = kDefaultTemperature, bool deEss = false,
                        int maxTokensPerChunk = kDefaultMaxTokens, const platform::CancellationToken& cancel = {});

  void setDefaultVoice(std::string voice);
  // Back to not initialized; the loaded models stay for a later initialize().
  void cleanup();

  // Voice cloning works without initialize(): the encoder is loaded (and fetched) on demand.
  bool isVoiceCloningAvailable() const;
  PocketTtsVoiceData cloneVoice(const Path& recording, const platform::CancellationToken& cancel = {});
  // 24 kHz mono samples.
  PocketTtsVoiceData cloneVoice(const std::vector<float>& samples, const platform::CancellationToken& cancel = {});
  void saveClonedVoice(const PocketTtsVoiceData& voice, const Path& file) const;
  PocketTtsVoiceData cloneVoiceToFile(const Path& recording, const Path& file,
                                      const platform::CancellationToken& cancel = {});
  PocketTtsVoiceData loadClonedVoice(const Path& file) const;

 private:
  // The store when initialized (else the not-initialized failure), and the voice to use.
  std::shared_ptr<PocketTtsModelStore> guardedStore(const std::optional<std::string>& voice, std::string* resolved) const;
  std::unique_ptr<PocketTtsSession> buildSession(const PocketTtsVoiceData& voiceData, float temperature,
                                                 std::optional<uint64_t> seed);

  const AppLogger logger_;
  const std::shared_ptr<PocketTtsModelStore> modelStore_;
  const PocketTtsLanguage language_;
  mutable std::mutex mutex_;  // the two fields below
  std::string defaultVoice_;
  bool isInitialized_ = false;
};

}  // namespace sonveil
