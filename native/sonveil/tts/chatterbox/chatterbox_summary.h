#pragma once

#include <string>

#include "sonveil/tts/chatterbox/chatterbox_ml_support.h"

namespace sonveil {

// "Synthesized 3.52s (88 tokens): prefill 120ms, decode 25.4ms/token, flow 210ms, vocoder 95ms",
// the line both Chatterbox managers log after a run.
std::string chatterboxSummaryLine(const ChatterboxRun& run);

}  // namespace sonveil
