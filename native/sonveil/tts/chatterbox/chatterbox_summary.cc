#include "sonveil/tts/chatterbox/chatterbox_summary.h"

#include <algorithm>

#include "sonveil/runtime/timing_text.h"

namespace sonveil {
namespace {

std::string wholeMs(double seconds) { return std::to_string(static_cast<int64_t>(seconds * 1000.0)); }

}  // namespace

std::string chatterboxSummaryLine(std::size_t sampleCount, int64_t speechTokens, double prefillSeconds,
                                  double decodeSeconds, int64_t decodeSteps, double flowSeconds,
                                  double vocoderSeconds) {
  const double perToken = decodeSeconds * 1000.0 / static_cast<double>(std::max<int64_t>(decodeSteps, 1));
  return "Synthesized " + decimalText(static_cast<double>(sampleCount) / 24000.0, 2) + "s (" +
         std::to_string(speechTokens) + " tokens): prefill " + wholeMs(prefillSeconds) + "ms, decode " +
         decimalText(perToken, 1) + "ms/token, flow " + wholeMs(flowSeconds) + "ms, vocoder " +
         wholeMs(vocoderSeconds) + "ms";
}

}  // namespace sonveil
