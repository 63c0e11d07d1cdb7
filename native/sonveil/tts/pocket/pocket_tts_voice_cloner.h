#pragma once

#include <filesystem>
#include <optional>
#include <vector>

#include "platform/coreml/ml_model.h"
#include "sonveil/tts/pocket/pocket_tts_config.h"

namespace sonveil {

// Turns a recording into a PocketTTS voice through a Mimi encoder (one 1024-value
// conditioning vector per 80 ms frame), optionally re-projected into a pack's conditioning
// space; saves and loads cloned voices as raw little-endian floats.
struct PocketTtsVoiceCloner {
  static constexpr int sampleRate = 24000;
  static constexpr int frameSize = 1920;
  static constexpr int encoderInputSamples = 240000;
  static constexpr int maxVoiceFrames = 125;
  static constexpr double minDurationSeconds = 1.0;
  static constexpr double maxDurationSeconds = 10.0;

  struct SpeakerProjection {
    std::vector<float> encoderRecoverPinv;  // 1024 x 32, row k = input dimension k
    std::vector<float> targetProj;          // 1024 x 32, row n = output dimension n
  };

  static PocketTtsVoiceData cloneVoice(const std::filesystem::path& recording, const coreml::MLModel& encoder,
                                       const std::optional<SpeakerProjection>& projection);
  // Samples at 24 kHz mono.
  static PocketTtsVoiceData cloneVoice(const std::vector<float>& samples, const coreml::MLModel& encoder,
                                       const std::optional<SpeakerProjection>& projection);

  // Writes through a temporary file and a rename, so a failed write keeps any older file.
  static void saveVoice(const PocketTtsVoiceData& voice, const std::filesystem::path& file);
  static PocketTtsVoiceData loadVoice(const std::filesystem::path& file);

 private:
  friend struct PocketTtsVoiceClonerSteps;  // the steps' tests (pocket_tts_voice_cloner_internal.h)

  static std::vector<float> loadAudio(const std::filesystem::path& recording);
  // Frame-major floats of the first `frames` frames of a [1, frames, width] array.
  static std::vector<float> extractConditioning(const coreml::MLMultiArray& array, int frames, int embDim);
  static std::vector<float> reproject(const std::vector<float>& conditioning, int frames,
                                      const SpeakerProjection& projection);
};

}  // namespace sonveil
