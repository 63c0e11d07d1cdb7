// Real-time factor of the end-of-utterance engine's window loop (mel, encoder call with the
// cache hand-over and decoder steps per window) on synthetic models, per chunk size.
// Run: sonveil_asr_streaming_bench [seconds of audio per chunk size]
#include <stdlib.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "sonveil/asr/streaming/streaming_eou_asr_manager.h"
#include "sonveil/asr/streaming/testing/eou_test_models.h"

using namespace sonveil;

int main(int argc, char** argv) {
  const double audioSeconds = argc > 1 ? std::atof(argv[1]) : 30.0;
  std::string root = (std::filesystem::temp_directory_path() / "sonveil-eou-bench-XXXXXX").string();
  if (mkdtemp(root.data()) == nullptr) return 1;

  const auto samples = static_cast<std::size_t>(audioSeconds * StreamingEouAsrManager::sampleRate);
  std::vector<float> audio(samples);
  for (std::size_t i = 0; i < samples; ++i) audio[i] = static_cast<float>(0.2 * std::sin(0.05 * static_cast<double>(i)));
  // 100 ms buffers, as a capture callback delivers them.
  const std::size_t bufferSamples = 1600;

  for (StreamingChunkSize chunkSize : StreamingChunkSize::allCases()) {
    const int frames = chunkSize.validOutputLen() + 1;
    testing::EncoderScript script;
    script.windows = {testing::scriptWindow({testing::tokenFrame(1), testing::twoTokens(2, 10)}, frames),
                      testing::scriptWindow({}, frames),
                      testing::scriptWindow({testing::tokenFrame(3)}, frames)};
    const auto folder = std::filesystem::path(root) / std::string(chunkSize.modelSubdirectory());
    testing::writeEouModelFolder(folder, chunkSize, script);

    StreamingEouAsrManager engine({}, chunkSize);
    engine.loadModels(folder);
    const auto start = std::chrono::steady_clock::now();
    for (std::size_t at = 0; at < samples; at += bufferSamples) {
      const std::size_t n = std::min(bufferSamples, samples - at);
      engine.appendAudio(AudioPCMBuffer::fromChannels({std::vector<float>(audio.begin() + at, audio.begin() + at + n)},
                                                      StreamingEouAsrManager::sampleRate));
      engine.processBufferedAudio();
    }
    engine.finish();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("%s: %.1f s of audio in %.3f s: real-time factor %.4f\n", engine.displayName().c_str(), audioSeconds,
                seconds, seconds / audioSeconds);
  }
  std::filesystem::remove_all(root);
  return 0;
}
