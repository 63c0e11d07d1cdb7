// The LS-EEND pipeline around a contract model of realistic metadata sizes (8 kHz, 24 bins,
// 4 speakers, 256 units, 4 + 2 layers, 1 s chunks): chunks per second of the whole pipeline
// (resampling from 16 kHz, mel, queue, model call, timeline) and of the front end alone
// (resampling, mel, queue, input fill), which is the per-chunk cost outside the model.
// Run: sonveil_diarization_e2e_bench_lseend [seconds of audio]
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "sonveil/diarization/e2e/lseend_diarizer.h"
#include "sonveil/diarization/e2e/testing/contract_models.h"

using namespace sonveil;
using Clock = std::chrono::steady_clock;

int main(int argc, char** argv) {
  const double seconds = argc > 1 ? std::atof(argv[1]) : 300.0;
  LSEENDMetadata m;
  m.chunkSize = 10;
  m.frameDurationSeconds = 0.1f;
  m.maxSpeakers = 4;
  m.sampleRate = 8000;
  m.maxNspks = 6;
  m.hopLength = 80;
  m.winLength = 200;
  m.nMels = 24;
  m.contextSize = 7;
  m.subsampling = 10;
  m.convDelay = 9;
  m.nUnits = 256;
  m.nHeads = 4;
  m.encNLayers = 4;
  m.decNLayers = 2;
  m.convKernelSize = 15;
  const auto dir = std::filesystem::temp_directory_path() / ("lseend_bench_" + std::to_string(::getpid()));
  testing::writeLSEENDModel(dir / "m.mlmodelc", m);
  auto model = std::make_shared<LSEENDModel>(dir / "m.mlmodelc", coreml::MLComputeUnits::cpuOnly);

  auto input16k = m;
  input16k.sampleRate = 16000;
  const std::vector<float> audio = testing::lseendSpeakerBursts(input16k, 1, seconds);
  const std::size_t piece = 16000 / 10;  // 100 ms pieces at 16 kHz

  LSEENDDiarizer diarizer(model, std::nullopt);
  auto start = Clock::now();
  std::int64_t frames = 0;
  for (std::size_t at = 0; at < audio.size(); at += piece) {
    const auto n = std::min(piece, audio.size() - at);
    if (auto update = diarizer.process(std::span(audio).subspan(at, n), 16000.0)) {
      frames += update->chunkResult.finalizedFrameCount;
    }
  }
  const double whole = std::chrono::duration<double>(Clock::now() - start).count();
  const double chunks = static_cast<double>(frames) / static_cast<double>(m.chunkSize);

  LSEENDFeatureProvider provider(m);
  start = Clock::now();
  std::int64_t emitted = 0;
  for (std::size_t at = 0; at < audio.size(); at += piece) {
    const auto n = std::min(piece, audio.size() - at);
    provider.enqueueAudio(std::span(audio).subspan(at, n), 16000.0, true);
    while (provider.emitNextChunk() != nullptr) ++emitted;
  }
  const double front = std::chrono::duration<double>(Clock::now() - start).count();
  std::printf("%.0f s of audio: pipeline %.0f chunks/s (%.3f ms per chunk), front end alone %.3f ms per chunk "
              "(%lld chunks)\n",
              seconds, chunks / whole, 1000.0 * whole / chunks, 1000.0 * front / static_cast<double>(emitted),
              static_cast<long long>(emitted));
  std::filesystem::remove_all(dir);
  return 0;
}
