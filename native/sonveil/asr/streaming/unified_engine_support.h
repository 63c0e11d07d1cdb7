#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/coreml/ml_model.h"
#include "platform/coreml/ml_model_configuration.h"
#include "sonveil/asr/parakeet/token_timing.h"
#include "sonveil/asr/streaming/unified_encoder_precision.h"
#include "sonveil/runtime/app_logger.h"

namespace sonveil {

// What the offline and the streaming Unified engines share.
namespace UnifiedEngineSupport {

// The encoder's configuration: the int8 encoder is not offered the GPU when all units were
// allowed; otherwise the engine's own.
coreml::MLModelConfiguration encoderConfiguration(const coreml::MLModelConfiguration& configuration,
                                                  UnifiedEncoderPrecision precision);
// Decoder and joint decision run on the CPU only.
coreml::MLModelConfiguration cpuOnlyConfiguration();

// Loads an encoder; an int8 encoder that fails is logged at error level before the error is
// passed on.
std::shared_ptr<coreml::MLModel> loadEncoder(const std::filesystem::path& file,
                                             const coreml::MLModelConfiguration& configuration,
                                             UnifiedEncoderPrecision precision, const AppLogger& logger);

// A vocabulary piece as text: every "▁" becomes a space.
std::string pieceText(const std::string& piece);

// Appends a timing; when it starts before the previous one ends, the previous end is cut back
// to the new start, but never below its own start.
void appendTiming(std::vector<TokenTiming>& timings, TokenTiming timing);

// Removes spaces and tabs (not line breaks) from both ends.
std::string trimSpacesAndTabs(const std::string& text);

}  // namespace UnifiedEngineSupport

}  // namespace sonveil
