#include "sonveil/tts/pocket/pocket_tts_manager.h"

#include "sonveil/hub/model_cache.h"
#include "sonveil/tts/pocket/pocket_tts_voice_cloner.h"

namespace sonveil {

namespace S = PocketTtsSynthesizer;

PocketTtsManager::PocketTtsManager(std::string defaultVoice, PocketTtsLanguage language, std::optional<Path> directory,
                                   PocketTtsPrecision precision, PocketTtsModelPlacement placement,
                                   PocketTtsComputeUnits computeUnits)
    : logger_("PocketTtsManager"),
      modelStore_(std::make_shared<PocketTtsModelStore>(language, std::move(directory), precision, placement, computeUnits)),
      language_(language),
      defaultVoice_(std::move(defaultVoice)) {}

bool PocketTtsManager::isAvailable() const {
  std::lock_guard lock(mutex_);
  return isInitialized_;
}

void PocketTtsManager::initialize(const platform::CancellationToken& cancel) {
  modelStore_->loadIfNeeded(cancel);
  {
    std::lock_guard lock(mutex_);
    isInitialized_ = true;
  }
  logger_.notice("PocketTtsManager initialized");
}

std::shared_ptr<PocketTtsModelStore> PocketTtsManager::guardedStore(const std::optional<std::string>& voice,
                                                                   std::string* resolved) const {
  std::lock_guard lock(mutex_);
  if (!isInitialized_) throw PocketTTSError::modelNotFound("PocketTTS model not initialized");
  if (resolved) *resolved = voice.value_or(defaultVoice_);
  return modelStore_;
}

std::vector<uint8_t> PocketTtsManager::synthesize(const std::string& text, const std::optional<std::string>& voice,
                                                  float temperature, bool deEss, int maxTokensPerChunk,
                                                  const platform::CancellationToken& cancel) {
  return synthesizeDetailed(text, voice, temperature, deEss, maxTokensPerChunk, cancel).audio;
}

std::vector<uint8_t> PocketTtsManager::synthesize(const std::string& text, const PocketTtsVoiceData& voiceData,
                                                  float temperature, bool deEss, int maxTokensPerChunk,
                                                  const platform::CancellationToken& cancel) {
  const auto store = guardedStore(std::nullopt, nullptr);
  return S::withModelStore(store, [&] {
    return S::synthesize(text, voiceData, temperature, std::nullopt, deEss, maxTokensPerChunk, language_, cancel).audio;
  });
}

PocketTtsManager::SynthesisResult PocketTtsManager::synthesizeDetailed(const std::string& text,
                                                                       const std::optional<std::string>& voice,
                                                                       float temperature, bool deEss, int maxTokensPerChunk,
                                                                       const platform::CancellationToken& cancel) {
  std::string resolved;
  const auto store = guardedStore(voice, &resolved);
  return S::withModelStore(store, [&] {
    return S::synthesize(text, resolved, temperature, std::nullopt, deEss, maxTokensPerChunk, language_, cancel);
  });
}

PocketTtsManager::FrameStream PocketTtsManager::synthesizeStreaming(const std::string& text,
                                                                    const std::optional<std::string>& voice,
                                                                    float temperature, int maxTokensPerChunk,
                                                                    const platform::CancellationToken& cancel) {
  std::string resolved;
  const auto store = guardedStore(voice, &resolved);
  return S::withModelStore(store, [&] {
    return S::synthesizeStreaming(text, resolved, temperature, std::nullopt, maxTokensPerChunk, language_, cancel);
  });
}

PocketTtsManager::FrameStream PocketTtsManager::synthesizeStreaming(const std::string& text,
                                                                    const PocketTtsVoiceData& voiceData, float temperature,
                                                                    int maxTokensPerChunk,
                                                                    const platform::CancellationToken& cancel) {
  const auto store = guardedStore(std::nullopt, nullptr);
  return S::withModelStore(store, [&] {
    return S::synthesizeStreaming(text, voiceData, temperature, std::nullopt, maxTokensPerChunk, language_, cancel);
  });
}

std::unique_ptr<PocketTtsSession> PocketTtsManager::makeSession(const std::optional<std::string>& voice, float temperature,
                                                                std::optional<uint64_t> seed,
                                                                const platform::CancellationToken& cancel) {
  std::string resolved;
  const auto store = guardedStore(voice, &resolved);
  const PocketTtsVoiceData voiceData = store->voiceData(resolved, cancel);
  return buildSession(voiceData, temperature, seed);
}

std::unique_ptr<PocketTtsSession> PocketTtsManager::makeSession(const PocketTtsVoiceData& voiceData, float temperature,
                                                                std::optional<uint64_t> seed) {
  guardedStore(std::nullopt, nullptr);
  return buildSession(voiceData, temperature, seed);
}

std::unique_ptr<PocketTtsSession> PocketTtsManager::buildSession(const PocketTtsVoiceData& voiceData, float temperature,
                                                                 std::optional<uint64_t> seed) {
  return S::withModelStore(modelStore_, [&] { return S::makeSession(voiceData, temperature, seed, language_); });
}

void PocketTtsManager::synthesizeToFile(const std::string& text, const Path& outputURL,
                                        const std::optional<std::string>& voice, float temperature, bool deEss,
                                        int maxTokensPerChunk, const platform::CancellationToken& cancel) {
  const std::vector<uint8_t> wav = synthesize(text, voice, temperature, deEss, maxTokensPerChunk, cancel);
  ModelCache::writeAtomically(outputURL, std::string(wav.begin(), wav.end()));
  logger_.notice("Saved synthesized audio to: " + outputURL.filename().string());
}

void PocketTtsManager::setDefaultVoice(std::string voice) {
  std::lock_guard lock(mutex_);
  defaultVoice_ = std::move(voice);
}

void PocketTtsManager::cleanup() {
  std::lock_guard lock(mutex_);
  isInitialized_ = false;
}

bool PocketTtsManager::isVoiceCloningAvailable() const { return modelStore_->isMimiEncoderAvailable(); }

PocketTtsVoiceData PocketTtsManager::cloneVoice(const Path& recording, const platform::CancellationToken& cancel) {
  modelStore_->loadMimiEncoderIfNeeded(cancel);
  return modelStore_->cloneVoice(recording);
}

PocketTtsVoiceData PocketTtsManager::cloneVoice(const std::vector<float>& samples, const platform::CancellationToken& cancel) {
  modelStore_->loadMimiEncoderIfNeeded(cancel);
  return modelStore_->cloneVoice(samples);
}

void PocketTtsManager::saveClonedVoice(const PocketTtsVoiceData& voice, const Path& file) const {
  PocketTtsVoiceCloner::saveVoice(voice, file);
}

PocketTtsVoiceData PocketTtsManager::cloneVoiceToFile(const Path& recording, const Path& file,
                                                      const platform::CancellationToken& cancel) {
  PocketTtsVoiceData voice = cloneVoice(recording, cancel);
  PocketTtsVoiceCloner::saveVoice(voice, file);
  return voice;
}

PocketTtsVoiceData PocketTtsManager::loadClonedVoice(const Path& file) const { return PocketTtsVoiceCloner::loadVoice(file); }

}  // namespace sonveil
