// Chunks per second of the VAD runner on a model of the real one's size, streamed with
// carried state as the recorder does. Run: sonveil_vad_bench [chunks]
#include <stdlib.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/coreml/ml_model.h"
#include "sonveil/vad/testing/energy_vad_model.h"
#include "sonveil/vad/vad_manager.h"

using namespace sonveil;

int main(int argc, char** argv) {
  const long chunks = argc > 1 ? std::atol(argv[1]) : 2000;
  std::string folder = (std::filesystem::temp_directory_path() / "sonveil-vad-bench-XXXXXX").string();
  if (mkdtemp(folder.data()) == nullptr) return 1;
  const auto modelPath = testing::writeFullSizeVadModel(std::filesystem::path(folder) / "vad.mlmodelc");
  VadManager manager(VadConfig::defaultConfig(), coreml::MLModel::load(modelPath));

  std::vector<float> chunk(VadManager::chunkSize);
  for (std::size_t i = 0; i < chunk.size(); ++i) chunk[i] = static_cast<float>(0.3 * std::sin(0.07 * static_cast<double>(i)));
  VadStreamState state = manager.makeStreamState();
  const VadSegmentationConfig config = VadSegmentationConfig::defaultConfig();
  for (int i = 0; i < 20; ++i) state = manager.processStreamingChunk(chunk, state, config).state;  // warm-up

  const auto start = std::chrono::steady_clock::now();
  for (long i = 0; i < chunks; ++i) state = manager.processStreamingChunk(chunk, state, config).state;
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  const double perSecond = static_cast<double>(chunks) / seconds;
  std::printf("vad runner: %ld chunks in %.3f s: %.0f chunks/s (%.0fx real time)\n", chunks, seconds,
              perSecond, perSecond * VadManager::chunkSize / VadManager::sampleRate);
  std::filesystem::remove_all(folder);
  return 0;
}
