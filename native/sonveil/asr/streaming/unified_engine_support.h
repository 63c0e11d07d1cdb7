#pragma once

#include <memory>
#include <span>
#include <string>
#include <vector>

#include "platform/coreml/ml_model.h"
#include "sonveil/asr/common/token_timing.h"
#include "sonveil/asr/streaming/engine_lock.h"
#include "sonveil/asr/streaming/streaming_prediction.h"
#include "sonveil/asr/streaming/unified_mel_extractor.h"
#include "sonveil/asr/streaming/unified_models.h"
#include "sonveil/asr/streaming/unified_rnnt_decoder.h"

namespace sonveil {

// What the offline and the streaming Unified engines share.
namespace UnifiedEngineSupport {

// The streams' encoder test seam (null: the model's prediction).
using EncoderPrediction = StreamingPrediction;

struct EncodedWindow {
  coreml::MLMultiArrayPtr encoded;  // [1, D, T]
  int64_t validFrames = 0;          // min(T, "encoder_length")
};

// The window's features (the audio zero-padded to the extractor's window) and the encoder's
// output, with the stream's lock released while the encoder runs. Throws
// ASRError.processingFailed when "encoder" or "encoder_length" is missing.
EncodedWindow encodeWindow(EngineLock::Hold& hold, const UnifiedMelExtractor& melExtractor,
                           const coreml::MLModel& encoder, const EncoderPrediction& prediction,
                           std::span<const float> audio);

// A stream's own decoder and mel front end (over windows of `windowSamples`) on shared models;
// none without models.
struct StreamParts {
  std::shared_ptr<UnifiedRnntDecoder> decoder;
  std::shared_ptr<const UnifiedMelExtractor> melExtractor;
};
StreamParts streamParts(const UnifiedModels* models, const UnifiedConfig& config, int64_t windowSamples);

// A vocabulary piece as text: every "▁" becomes a space.
std::string pieceText(const std::string& piece);

// Appends a timing; when it starts before the previous one ends, the previous end is cut back
// to the new start, but never below its own start.
void appendTiming(std::vector<TokenTiming>& timings, TokenTiming timing);

// Removes spaces and tabs (not line breaks) from both ends.
std::string trimSpacesAndTabs(const std::string& text);

}  // namespace UnifiedEngineSupport

}  // namespace sonveil
