// Per-chunk cost of the English Nemotron engine (mel, mel-cache and encoder-cache hand-over,
// encoder call, decoder steps) on synthetic models with the real geometry of each chunk size,
// as a real-time factor.
// Run: sonveil_asr_nemotron_bench [seconds of audio per chunk size]
#include <stdlib.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "sonveil/asr/streaming/streaming_nemotron_asr_manager.h"
#include "sonveil/asr/streaming/testing/nemotron_test_models.h"

using namespace sonveil;

namespace {

NemotronStreamingConfig configFor(NemotronChunkSize size) {
  NemotronStreamingConfig config;
  config.chunkMs = size.rawValue();
  config.chunkMelFrames = size.rawValue() / 10;
  config.totalMelFrames = config.chunkMelFrames + config.preEncodeCache;
  return config;
}

}  // namespace

int main(int argc, char** argv) {
  const double audioSeconds = argc > 1 ? std::atof(argv[1]) : 30.0;
  std::string root = (std::filesystem::temp_directory_path() / "sonveil-nemotron-bench-XXXXXX").string();
  if (mkdtemp(root.data()) == nullptr) return 1;

  const auto samples = static_cast<std::size_t>(audioSeconds * 16000);
  std::vector<float> audio(samples);
  for (std::size_t i = 0; i < samples; ++i) audio[i] = static_cast<float>(0.2 * std::sin(0.05 * static_cast<double>(i)));
  // 100 ms buffers, as a capture callback delivers them.
  const std::size_t bufferSamples = 1600;

  for (NemotronChunkSize size : NemotronChunkSize::allCases()) {
    const NemotronStreamingConfig config = configFor(size);
    // About one token every four frames, one frame with two.
    auto script = testing::nemotronScript(config, 2, {});
    for (auto& chunk : script.chunks) {
      for (std::size_t t = 0; t < chunk.size(); t += 4) chunk[t] = testing::tokenOf(config, static_cast<int32_t>(t % 10));
    }
    script.chunks[1][1] = {3, 4};
    const auto folder = std::filesystem::path(root) / size.subdirectory();
    testing::writeNemotronModelFolder(folder, config, script, {.fused = size == NemotronChunkSize::ms560});

    StreamingNemotronAsrManager engine(std::nullopt, size);
    engine.loadModels(folder);
    // Time inside the synthetic encoder (mostly the runtime copying the large caches), to tell
    // it from the engine's own work.
    double encoderSeconds = 0;
    engine.stream().setEncoderPredictionForTesting(
        [&](const coreml::MLModel& model, std::shared_ptr<const coreml::MLFeatureProvider> inputs) {
          const auto begin = std::chrono::steady_clock::now();
          auto output = model.prediction(*inputs);
          encoderSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
          return output;
        });
    const auto start = std::chrono::steady_clock::now();
    for (std::size_t at = 0; at < samples; at += bufferSamples) {
      const std::size_t n = std::min(bufferSamples, samples - at);
      engine.appendAudio(AudioPCMBuffer::fromChannels({std::vector<float>(audio.begin() + at, audio.begin() + at + n)}, 16000));
      engine.processBufferedAudio();
    }
    engine.finish();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const int chunks = engine.processedChunks();
    std::printf(
        "%s%s: %.1f s of audio, %d chunks in %.3f s: %.2f ms per chunk (encoder %.2f ms), real-time factor %.4f\n",
        engine.displayName().c_str(), size == NemotronChunkSize::ms560 ? " fused" : "", audioSeconds, chunks, seconds,
        1000.0 * seconds / chunks, 1000.0 * encoderSeconds / chunks, seconds / audioSeconds);
  }
  std::filesystem::remove_all(root);
  return 0;
}
