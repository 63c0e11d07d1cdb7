#include "sonveil/tts/chatterbox/chatterbox_summary.h"

#include <algorithm>
#include <cstdio>

namespace sonveil {
namespace {

std::string wholeMs(double seconds) { return std::to_string(static_cast<int64_t>(seconds * 1000.0)); }

std::string fixed(const char* format, double value) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, format, value);
  return buffer;
}

}  // namespace

std::string chatterboxSummaryLine(std::size_t sampleCount, int64_t speechTokens, double prefillSeconds,
                                  double decodeSeconds, int64_t decodeSteps, double flowSeconds,
                                  double vocoderSeconds) {
  const double perToken = decodeSeconds * 1000.0 / static_cast<double>(std::max<int64_t>(decodeSteps, 1));
  return "Synthesized " + fixed("%.2f", static_cast<double>(sampleCount) / 24000.0) + "s (" +
         std::to_string(speechTokens) + " tokens): prefill " + wholeMs(prefillSeconds) + "ms, decode " +
         fixed("%.1f", perToken) + "ms/token, flow " + wholeMs(flowSeconds) + "ms, vocoder " +
         wholeMs(vocoderSeconds) + "ms";
}

}  // namespace sonveil
