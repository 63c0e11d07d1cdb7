#pragma once

#include <array>
#include <memory>
#include <string_view>

#include "sonveil/diarization/speaker_diarization/speaker_diarizer.h"

namespace sonveil {

// Builds a diarization engine from its name, for callers that pick the engine at run time. Each
// engine comes with its manager's default settings and is not loaded. Settings beyond the
// interface's are made by building the engine's adapter directly.
struct SpeakerDiarizerFactory {
  // "offline" (OfflineDiarizerManager), "chunked" (DiarizerManager), "sortformer" (the live
  // SortformerDiarizer), "sortformer-offline" (OfflineSortformerDiarizer), "lseend" (LSEENDDiarizer),
  // "nemotron3" (Nemotron3Diarizer).
  static const std::array<std::string_view, 6>& engineNames();

  // Exact, case-sensitive match of a name above. Throws std::invalid_argument naming the known
  // engines for any other name, and naming the setting for a configuration out of range.
  static std::unique_ptr<SpeakerDiarizer> make(std::string_view engineName, const SpeakerDiarizerConfig& config = {});
};

}  // namespace sonveil
