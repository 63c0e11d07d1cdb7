// Speed of the converted speech-probability folder under our runtime, on the English read sample
// repeated to a minute:
//   1. the detector's per-window path (VadManager, 4096-sample chunks of eight 512-sample windows
//      with the state carried, as a recording feeds it) at one thread: windows per second, the
//      time of one window and the multiple of real time, the median of several rounds;
//   2. the model call alone against the original network under ONNX Runtime (window by window,
//      its inference time only), at one thread and at all threads.
// Pin it to one core to read "per core" (taskset -c N silero_vad_bench); it prints the machine's
// load and which product kernels ran, since both move the figures. --lanes 8 (or 1) keeps the
// runtime's products to narrower registers than the processor has.
//
//   silero_vad_bench [--rounds N] [--no-reference] [--lanes 16|8|1] [SOURCE_ROOT]

#include <cblas.h>
#include <stdlib.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/coreml/gemm_kernel.h"
#include "platform/coreml/ml_model.h"
#include "sonveil/runtime/audio_converter.h"
#include "sonveil/vad/silero/silero_parity.h"
#include "sonveil/vad/vad_manager.h"

namespace fs = std::filesystem;
using namespace sonveil::silero;
using Clock = std::chrono::steady_clock;

namespace {

double secondsSince(Clock::time_point t0) { return std::chrono::duration<double>(Clock::now() - t0).count(); }

std::string loadAverage() {
  std::ifstream in("/proc/loadavg");
  std::string one, five, fifteen;
  in >> one >> five >> fifteen;
  return one + " " + five + " " + fifteen;
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0.0 : v[v.size() / 2];
}

double threadCpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

struct Timing {
  double wall = 0, cpu = 0;
};

// Wall and thread CPU seconds to stream `audio` through the detector chunk by chunk, as a
// recorded side does. On a shared core the CPU time leaves out the time others had it.
Timing streamOnce(sonveil::VadManager& manager, const std::vector<float>& audio) {
  const auto config = sonveil::VadSegmentationConfig::defaultConfig();
  sonveil::VadStreamState state = manager.makeStreamState();
  const auto t0 = Clock::now();
  const double c0 = threadCpuSeconds();
  for (size_t start = 0; start + kChunk <= audio.size(); start += kChunk)
    state = manager.processStreamingChunk(std::span<const float>(audio.data() + start, kChunk), state, config).state;
  return {secondsSince(t0), threadCpuSeconds() - c0};
}

}  // namespace

int main(int argc, char** argv) {
  int rounds = 7, lanes = 0;
  bool reference = true;
  fs::path root = ORVIK_SOURCE_ROOT;
  for (int k = 1; k < argc; ++k) {
    const std::string arg = argv[k];
    if (arg == "--rounds" && k + 1 < argc) rounds = std::max(1, std::atoi(argv[++k]));
    else if (arg == "--no-reference") reference = false;
    else if (arg == "--lanes" && k + 1 < argc) lanes = std::atoi(argv[++k]);
    else root = arg;
  }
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
    const double windows = static_cast<double>(audio.size() / kWindow);
    const int cores = static_cast<int>(std::thread::hardware_concurrency());

    std::printf("audio: %.1f s (%zu chunks of 4096 samples, %.0f windows), %d cores usable, load %s\n", audioSeconds,
                audio.size() / kChunk, windows, cores, loadAverage().c_str());
    if (lanes > 0) coreml::rt::kernel::capProductLanes(lanes);
    const int used = coreml::rt::kernel::productLanes();
    std::printf("kernels: OpenBLAS %s (%s); runtime products %s\n", openblas_get_corename(), openblas_get_config(),
                used == 16 ? "AVX-512 (16 lanes)" : used == 8 ? "AVX2+FMA (8 lanes)" : "portable C++");

    openblas_set_num_threads(1);
    sonveil::VadManager manager(sonveil::VadConfig::defaultConfig(), model);
    streamOnce(manager, std::vector<float>(audio.begin(), audio.begin() + 8 * kChunk));  // warm-up
    std::vector<double> wall, cpu;
    for (int r = 0; r < rounds; ++r) {
      const Timing t = streamOnce(manager, audio);
      wall.push_back(t.wall);
      cpu.push_back(t.cpu);
    }
    std::printf("detector per-window path, one thread, median of %d rounds:\n", rounds);
    for (const auto& [what, times] : {std::pair{"wall time", &wall}, std::pair{"CPU time", &cpu}}) {
      const double seconds = median(*times);
      std::printf("  by %-9s %6.0f windows/s, %6.1f us/window, %5.0fx real time (rounds %.0f-%.0fx)\n", what,
                  windows / seconds, 1e6 * seconds / windows, audioSeconds / seconds,
                  audioSeconds / *std::max_element(times->begin(), times->end()),
                  audioSeconds / *std::min_element(times->begin(), times->end()));
    }
    if (!reference) {
      fs::remove_all(dir);
      return 0;
    }

    std::printf("model call alone, real-time factor = processing seconds / audio seconds (smaller is faster)\n");
    std::printf("%-8s %14s %14s %10s\n", "threads", "ours RTF", "onnxrt RTF", "ours/ort");
    for (int threads : {1, cores}) {
      openblas_set_num_threads(threads);
      runConverted(*model, std::vector<float>(audio.begin(), audio.begin() + 4 * kChunk));  // warm-up
      const auto t0 = Clock::now();
      runConverted(*model, audio);
      const double ours = secondsSince(t0);
      const double ort = runReference(paths, audio, dir, threads == cores ? 0 : 1).inferenceSeconds;
      std::printf("%-8d %14.5f %14.5f %10.2f\n", threads, ours / audioSeconds, ort / audioSeconds, ours / ort);
    }
    std::printf("load after: %s\n", loadAverage().c_str());
  } catch (const std::exception& e) {
    std::fprintf(stderr, "silero_vad_bench: %s\n", e.what());
    fs::remove_all(dir);
    return 1;
  }
  fs::remove_all(dir);
  return 0;
}
