// Nemotron 3 outside the model, per chunk: the streaming front end, the state update and a
// speaker-cache compression at 264 frames with 8 speakers; then whole-buffer mode over a
// contract model of the real output sizes, with its timing profile.
// Run: sonveil_diarization_e2e_bench_nemotron3 [minutes of audio, default 60] [preset, default low]
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>

#include "sonveil/diarization/e2e/nemotron3_diarizer.h"
#include "sonveil/diarization/e2e/testing/contract_models.h"

using namespace sonveil;
using Clock = std::chrono::steady_clock;

namespace {
double millisSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}
}  // namespace

int main(int argc, char** argv) {
  const double minutes = argc > 1 ? std::atof(argv[1]) : 60.0;
  const auto preset = Nemotron3Config::preset(argc > 2 ? argv[2] : "low");
  if (!preset) {
    std::fprintf(stderr, "unknown preset\n");
    return 1;
  }
  const Nemotron3Config& config = *preset;
  const auto audio = testing::nemotron3Tone(3, 60.0);

  // Front end: one minute in 20 ms pieces.
  Nemotron3StreamingFrontend frontend(config);
  auto start = Clock::now();
  int windows = 0;
  for (size_t at = 0; at < audio.size(); at += 320) {
    frontend.append(std::span(audio).subspan(at, std::min<size_t>(320, audio.size() - at)));
    while (frontend.nextChunk(false)) ++windows;
  }
  std::printf("front end: %.3f ms per window (%d windows)\n", millisSince(start) / windows, windows);

  // State updates with full windows, and compressions of a full cache.
  const Nemotron3StateUpdater updater(config, std::vector<float>(512, -1.0f));
  Nemotron3StreamingState state(config);
  std::mt19937 random(1);
  std::uniform_real_distribution<float> uniform(0.0f, 1.0f);
  std::vector<float> preds(static_cast<size_t>(config.packedFrames() * 8));
  for (size_t i = 0; i < preds.size(); ++i) preds[i] = (i / 8 / 30) % 8 == i % 8 ? 0.9f : uniform(random) * 0.3f;
  std::vector<float> hires(preds.size() * 8, 0.1f);
  std::vector<float> embs(static_cast<size_t>(config.chunkEncFrames() * 512), 0.5f);
  double plain = 0, compressing = 0;
  int plainCount = 0, compressingCount = 0;
  for (int chunk = 0; chunk < 400; ++chunk) {
    const auto cacheBefore = state.spkcacheLength;
    const auto fifoBefore = state.fifoLength;
    start = Clock::now();
    updater.update(state, embs, config.chunkEncFrames(), preds, hires, 0, config.chunkRightContext);
    const double ms = millisSince(start);
    const bool compressed = cacheBefore + (fifoBefore + config.chunkLen - state.fifoLength) > config.spkcacheLen;
    if (compressed) {
      compressing += ms;
      ++compressingCount;
    } else {
      plain += ms;
      ++plainCount;
    }
  }
  std::printf("state update: %.3f ms without compression, %.3f ms with (%d of 400 chunks)\n",
              plainCount ? plain / plainCount : 0.0, compressingCount ? compressing / compressingCount : 0.0,
              compressingCount);

  // Whole buffer over the contract model.
  const auto dir = std::filesystem::temp_directory_path() / ("nemotron3_bench_" + std::to_string(::getpid()));
  testing::writeNemotron3Model(dir / config.modelFileName, config);
  testing::writeNemotron3Assets(dir, config.splitGraph);
  Nemotron3Diarizer diarizer(config, Nemotron3Models::load(config, dir, coreml::MLComputeUnits::cpuOnly));
  std::vector<float> long_;
  long_.reserve(static_cast<size_t>(minutes * 60.0 * 16000.0));
  while (long_.size() < static_cast<size_t>(minutes * 60.0 * 16000.0)) {
    long_.insert(long_.end(), audio.begin(), audio.begin() + std::min(audio.size(), long_.capacity() - long_.size()));
  }
  const auto result = diarizer.processComplete(long_);
  const auto& p = diarizer.lastProfile();
  std::printf("whole buffer, %.1f min: %lld frames, %lld chunks, total %.2f s (mel %.2f, slicing %.2f, inference "
              "%.2f [prep %.2f, predict %.2f, readback %.2f], state %.2f, append %.2f)\n",
              minutes, static_cast<long long>(result.frameCount), static_cast<long long>(p.chunkCount),
              p.totalSeconds, p.melSeconds, p.chunkSliceSeconds, p.inferenceSeconds, p.inputPrepSeconds,
              p.predictSeconds, p.readbackSeconds, p.stateUpdateSeconds, p.outputAppendSeconds);
  std::filesystem::remove_all(dir);
  return 0;
}
