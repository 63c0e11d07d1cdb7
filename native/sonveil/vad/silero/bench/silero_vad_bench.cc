// Real-time factor of the converted speech-probability folder under our runtime against the
// original network under ONNX Runtime, same machine, same audio (the English read sample,
// repeated to a minute), one thread and all threads. One run, printed as a table:
//
//   silero_vad_bench [SOURCE_ROOT]
//
// Real-time factor = processing seconds / audio seconds (smaller is faster).

#include <stdlib.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>

#include "platform/coreml/ml_model.h"
#include "sonveil/runtime/audio_converter.h"
#include "sonveil/vad/silero/silero_parity.h"

extern "C" void openblas_set_num_threads(int);

namespace fs = std::filesystem;
using namespace sonveil::silero;

int main(int argc, char** argv) {
  const fs::path root = argc > 1 ? fs::path(argv[1]) : fs::path(ORVIK_SOURCE_ROOT);
  const SileroPaths paths = SileroPaths::fromSourceTree(root);
  if (!paths.firstMissing().empty()) {
    std::fprintf(stderr, "silero_vad_bench: missing %s (run scripts/setup.sh)\n", paths.firstMissing().c_str());
    return 1;
  }
  std::string tmpl = (fs::temp_directory_path() / "silero-bench-XXXXXX").string();
  if (!mkdtemp(tmpl.data())) return 1;
  const fs::path dir = tmpl;
  try {
    convertModel(paths, dir / "m.mlmodelc", false);
    auto model = coreml::MLModel::load(dir / "m.mlmodelc");
    const std::vector<float> sample = sonveil::AudioConverter().resampleAudioFile(paths.speechSample);
    std::vector<float> audio;
    while (audio.size() < 60 * 16000) audio.insert(audio.end(), sample.begin(), sample.end());
    audio.resize(audio.size() / kChunk * kChunk);
    const double audioSeconds = static_cast<double>(audio.size()) / 16000.0;
    const int cores = static_cast<int>(std::thread::hardware_concurrency());

    std::printf("audio: %.1f s (%zu chunks of 4096 samples), %d cores\n", audioSeconds, audio.size() / kChunk, cores);
    std::printf("%-8s %14s %14s %10s\n", "threads", "ours RTF", "onnxrt RTF", "ours/ort");
    for (int threads : {1, cores}) {
      openblas_set_num_threads(threads);
      runConverted(*model, std::vector<float>(audio.begin(), audio.begin() + 4 * kChunk));  // warm-up
      const auto t0 = std::chrono::steady_clock::now();
      runConverted(*model, audio);
      const double ours = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
      const double ort = runReference(paths, audio, dir, threads == cores ? 0 : 1).inferenceSeconds;
      std::printf("%-8d %14.5f %14.5f %10.2f\n", threads, ours / audioSeconds, ort / audioSeconds, ours / ort);
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "silero_vad_bench: %s\n", e.what());
    fs::remove_all(dir);
    return 1;
  }
  fs::remove_all(dir);
  return 0;
}
