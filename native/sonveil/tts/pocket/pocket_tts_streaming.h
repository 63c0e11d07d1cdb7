#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/concurrency/cancellation.h"
#include "sonveil/tts/pocket/pocket_tts_config.h"
#include "sonveil/tts/pocket/pocket_tts_frame_stream.h"

// Streaming and batch synthesis. Both need the current model store (Context / withModelStore).
namespace sonveil::PocketTtsSynthesizer {

// A text as a stream of frames, generated chunk by chunk on the stream's own thread. Failures
// before the stream exists (no store, voice, models, token budget) are thrown here; later ones
// end the stream after the frames already made. A missing seed is drawn from the system.
// `cancel` reaches the setup (a voice download) and stops the generation too.
FrameStream synthesizeStreaming(const std::string& text, const std::string& voice, float temperature,
                                std::optional<uint64_t> seed, int maxTokensPerChunk, PocketTtsLanguage language,
                                const platform::CancellationToken& cancel = {});
FrameStream synthesizeStreaming(const std::string& text, const PocketTtsVoiceData& voiceData, float temperature,
                                std::optional<uint64_t> seed, int maxTokensPerChunk, PocketTtsLanguage language,
                                const platform::CancellationToken& cancel = {});

struct SynthesisResult {
  std::vector<uint8_t> audio;  // 16-bit mono 24 kHz WAV, peak-normalized
  std::vector<float> samples;  // after the optional clean-up, not normalized
  int frameCount = 0;
  std::optional<int> eosStep;  // always absent here
};

// The whole text at once: the stream's frames joined, optionally cleaned of rumble and
// sibilance, and a WAV image. A cancelled call throws platform::CancellationError.
SynthesisResult synthesize(const std::string& text, const std::string& voice, float temperature,
                           std::optional<uint64_t> seed, bool deEss, int maxTokensPerChunk, PocketTtsLanguage language,
                           const platform::CancellationToken& cancel = {});
SynthesisResult synthesize(const std::string& text, const PocketTtsVoiceData& voiceData, float temperature,
                           std::optional<uint64_t> seed, bool deEss, int maxTokensPerChunk, PocketTtsLanguage language,
                           const platform::CancellationToken& cancel = {});

}  // namespace sonveil::PocketTtsSynthesizer
