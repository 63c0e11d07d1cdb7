// One hour of 80 ms frames with 4 speakers added to a timeline chunk by chunk (6 finalized and
// 7 tentative rows per chunk, as the live Sortformer diarizer adds them). Prints the time per
// chunk for each tenth of the hour, which should stay flat, and the resident memory with and
// without a storage limit. Run: sonveil_diarization_e2e_bench_timeline [minutes]
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "sonveil/diarization/e2e/diarizer_timeline.h"
#include "sonveil/runtime/system_info.h"

using namespace sonveil;

namespace {

// Each speaker talks in slow alternation so that runs open and close all the time.
float probabilityAt(std::int64_t frame, int speaker) {
  const double phase = 0.013 * static_cast<double>(frame) * (speaker + 1) + speaker;
  return static_cast<float>(0.5 + 0.49 * std::sin(phase));
}

void run(double minutes, std::optional<std::int64_t> maxStoredFrames) {
  auto config = DiarizerTimelineConfig::sortformerDefault();
  config.maxStoredFrames = maxStoredFrames;
  config.minFramesOff = 3;
  DiarizerTimeline timeline(config);
  const auto frames = static_cast<std::int64_t>(minutes * 60.0 / 0.08);
  const std::int64_t chunks = frames / 6;
  const std::int64_t tenth = std::max<std::int64_t>(1, chunks / 10);
  std::vector<float> finalized(6 * 4), tentative(7 * 4);
  using Clock = std::chrono::steady_clock;
  auto sliceStart = Clock::now();
  std::printf("maxStoredFrames %s:\n", maxStoredFrames ? std::to_string(*maxStoredFrames).c_str() : "none");
  for (std::int64_t c = 0; c < chunks; ++c) {
    for (int f = 0; f < 6; ++f)
      for (int s = 0; s < 4; ++s) finalized[f * 4 + s] = probabilityAt(c * 6 + f, s);
    for (int f = 0; f < 7; ++f)
      for (int s = 0; s < 4; ++s) tentative[f * 4 + s] = probabilityAt(c * 6 + 6 + f, s);
    timeline.addPredictions(finalized, tentative);
    if ((c + 1) % tenth == 0) {
      const double us = std::chrono::duration<double, std::micro>(Clock::now() - sliceStart).count() / tenth;
      std::printf("  chunks %7lld: %6.2f us per chunk, rss %s\n", static_cast<long long>(c + 1), us,
                  SystemInfo::formatMemory(SystemInfo::currentResidentMemoryBytes().value_or(0)).c_str());
      sliceStart = Clock::now();
    }
  }
  std::printf("  stored finalized values %zu, frames %lld\n", timeline.finalizedPredictions().size(),
              static_cast<long long>(timeline.numFinalizedFrames()));
}

}  // namespace

int main(int argc, char** argv) {
  const double minutes = argc > 1 ? std::atof(argv[1]) : 60.0;
  run(minutes, 1500);  // two minutes of frames
  run(minutes, std::nullopt);
  return 0;
}
