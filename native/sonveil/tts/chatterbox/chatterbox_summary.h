#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace sonveil {

// "Synthesized 3.52s (88 tokens): prefill 120ms, decode 25.4ms/token, flow 210ms, vocoder 95ms",
// the line both Chatterbox managers log after a run.
std::string chatterboxSummaryLine(std::size_t sampleCount, int64_t speechTokens, double prefillSeconds,
                                  double decodeSeconds, int64_t decodeSteps, double flowSeconds,
                                  double vocoderSeconds);

}  // namespace sonveil
