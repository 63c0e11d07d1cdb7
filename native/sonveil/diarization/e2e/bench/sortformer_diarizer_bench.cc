// The live Sortformer diarizer over a contract model of the default preset's sizes: time per
// process() of 0.48 s of audio (one window), and processComplete of 60 s, each against the time
// of its model calls alone.
// Run: sonveil_diarization_e2e_bench_sortformer_diarizer [seconds of audio, default 60]
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "sonveil/diarization/e2e/sortformer_diarizer.h"
#include "sonveil/diarization/e2e/testing/contract_models.h"

using namespace sonveil;
using Clock = std::chrono::steady_clock;

namespace {

double millisSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

std::vector<float> audioOf(double seconds) {
  std::vector<float> out;
  for (int turn = 0; static_cast<double>(out.size()) < seconds * 16000.0; ++turn) {
    const auto part = testing::nemotron3Tone(turn % 4, 3.0, static_cast<unsigned>(turn + 1));
    out.insert(out.end(), part.begin(), part.end());
  }
  out.resize(static_cast<std::size_t>(seconds * 16000.0));
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  const double seconds = argc > 1 ? std::atof(argv[1]) : 60.0;
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("sortformer_diarizer_bench_" + std::to_string(::getpid()));
  testing::writeSortformerModel(dir / "tone.mlmodelc", testing::sortformerToneSpec());
  const SortformerConfig& config = SortformerConfig::defaults();
  const SortformerModels models = SortformerModels::load(config, dir / "tone.mlmodelc", coreml::MLComputeUnits::cpuOnly);
  std::filesystem::remove_all(dir);
  const std::vector<float> audio = audioOf(seconds);

  // Live: 0.48 s per process() call.
  SortformerDiarizer live(config, DiarizerTimelineConfig::sortformerDefault());
  live.initialize(models);
  const std::size_t piece = static_cast<std::size_t>(config.coreFrames() * config.melStride);
  int calls = 0;
  auto start = Clock::now();
  for (std::size_t at = 0; at < audio.size(); at += piece) {
    live.process(std::span(audio).subspan(at, std::min(piece, audio.size() - at)), std::nullopt);
    ++calls;
  }
  const double liveMs = millisSince(start);

  // Whole buffer.
  SortformerDiarizer whole(config, DiarizerTimelineConfig::sortformerDefault());
  whole.initialize(models);
  std::int64_t windows = 0;
  start = Clock::now();
  whole.processComplete(audio, std::nullopt, std::nullopt, true,
                        [&](std::int64_t, std::int64_t, std::int64_t n) { windows = n; });
  const double wholeMs = millisSince(start);

  // The model calls alone, with a full cache and FIFO as in the steady state.
  const std::vector<float> chunk(static_cast<std::size_t>(config.chunkMelFrames() * config.melFeatures), -10.0f);
  const std::vector<float> cache(static_cast<std::size_t>(config.spkcacheLen * config.preEncoderDims), 0.1f);
  const std::vector<float> fifo(static_cast<std::size_t>(config.fifoLen * config.preEncoderDims), 0.1f);
  start = Clock::now();
  for (std::int64_t i = 0; i < windows; ++i) {
    models.runMainModel(chunk, config.chunkMelFrames(), cache, config.spkcacheLen, fifo, config.fifoLen, config);
  }
  const double modelMs = millisSince(start) / static_cast<double>(windows);

  std::printf("%.0f s of audio, %lld windows; model call alone %.3f ms\n", seconds, static_cast<long long>(windows),
              modelMs);
  std::printf("live: %.3f ms per process() of 0.48 s (%d calls)\n", liveMs / calls, calls);
  std::printf("processComplete: %.1f ms total, %.3f ms per window\n", wholeMs, wholeMs / static_cast<double>(windows));
  return 0;
}
