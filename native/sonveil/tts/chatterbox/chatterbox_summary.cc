#include "sonveil/tts/chatterbox/chatterbox_summary.h"

#include <algorithm>

#include "sonveil/runtime/timing_text.h"

namespace sonveil {
namespace {

std::string wholeMs(double seconds) { return std::to_string(static_cast<int64_t>(seconds * 1000.0)); }

}  // namespace

std::string chatterboxSummaryLine(const ChatterboxRun& run) {
  const double perToken = run.decodeSeconds * 1000.0 / static_cast<double>(std::max<int64_t>(run.decodeSteps, 1));
  return "Synthesized " + decimalText(static_cast<double>(run.samples.size()) / 24000.0, 2) + "s (" +
         std::to_string(run.speechTokenCount) + " tokens): prefill " + wholeMs(run.prefillSeconds) + "ms, decode " +
         decimalText(perToken, 1) + "ms/token, flow " + wholeMs(run.flowSeconds) + "ms, vocoder " +
         wholeMs(run.vocoderSeconds) + "ms";
}

}  // namespace sonveil
