// Clarent stream on a model of the real size (about 4.8 million parameters of convolution and
// GRU layers, random weights), one thread: time per 256-sample block (16 ms of audio) and per
// 4096-sample block (256 ms), the median of the blocks, against the audio time they cover.
// Run: sonveil_enhancement_bench [blocks, default 200]
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include "sonveil/enhancement/clarent_stream.h"
#include "sonveil/enhancement/testing/clarent_models.h"

extern "C" void openblas_set_num_threads(int);

using namespace sonveil;
using Clock = std::chrono::steady_clock;

int main(int argc, char** argv) {
  openblas_set_num_threads(1);
  const int blocks = argc > 1 ? std::atoi(argv[1]) : 200;
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("clarent_bench_" + std::to_string(::getpid()));
  for (std::int64_t samples : {256, 4096}) {
    const std::filesystem::path path = dir / ("clarent-" + std::to_string(samples) + ".mlmodelc");
    testing::writeClarentBenchModel(path, samples);
    coreml::MLModelConfiguration configuration;
    configuration.computeUnits = coreml::MLComputeUnits::cpuOnly;
    ClarentStream stream(coreml::MLModel::load(path, configuration), samples);
    std::vector<float> mic(static_cast<std::size_t>(samples)), ref(mic.size());
    for (std::size_t i = 0; i < mic.size(); ++i) {
      mic[i] = 0.3f * std::sin(0.05f * static_cast<float>(i));
      ref[i] = 0.2f * std::sin(0.011f * static_cast<float>(i));
    }
    stream.enhance(mic, ref);  // warm-up
    const int count = samples == 256 ? blocks : std::max(1, blocks / 8);
    // The median block: a shared machine's stalls land in a few blocks, not in the middle.
    std::vector<double> times;
    for (int i = 0; i < count; ++i) {
      const auto start = Clock::now();
      stream.enhance(mic, ref);
      times.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    }
    std::sort(times.begin(), times.end());
    const double ms = times[times.size() / 2];
    const double audioMs = static_cast<double>(samples) / 16.0;
    std::printf("%5lld-sample blocks: %.3f ms per block (median) for %.0f ms of audio (%.1f%% of real time, %d blocks)\n",
                static_cast<long long>(samples), ms, audioMs, 100.0 * ms / audioMs, count);
  }
  std::filesystem::remove_all(dir);
  return 0;
}
