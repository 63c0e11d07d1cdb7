// The v3 back end's own work on the CPU:
// 1. the harmonic source and its spectrum for 2000 frames (4000 F0 values, 1.2 million samples,
//    50 s of audio), against real time;
// 2. one pipeline chunk (100 tokens, 190 frames, the bucketed decoder path) with tiny contract
//    models: the run's time outside the model calls (array building, type conversion, resizing,
//    the harmonic source).
//
//   devezi_rir_v3_bench

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <vector>

#include "sonveil/tts/kokoro/acoustic/devezi_rir_v3_native_source.h"
#include "sonveil/tts/kokoro/acoustic/devezi_rir_v3_pipeline.h"
#include "sonveil/tts/kokoro/acoustic/testing/kokoro_test_models.h"

namespace {
using Clock = std::chrono::steady_clock;
double secondsSince(Clock::time_point t) { return std::chrono::duration<double>(Clock::now() - t).count(); }
}  // namespace

int main() {
  namespace fs = std::filesystem;
  namespace testing = sonveil::testing;
  const fs::path dir = fs::temp_directory_path() / ("kokoro-v3-bench-" + std::to_string(::getpid()));
  testing::writeV3BaseFolder(dir / "base", testing::identityDurationTable());
  testing::writeV3FastFolder(dir / "fast", {32, 64, 128}, {});
  testing::writeV3DecoderFolder(dir / "decoder", {100, 200});

  const sonveil::DeveziRirV3NativeSource source(dir / "fast" / "native-source.json");
  std::vector<float> f0(4000);
  for (std::size_t i = 0; i < f0.size(); ++i) f0[i] = i % 40 < 5 ? 0.0f : 110.0f + static_cast<float>(i % 200);
  constexpr int kRuns = 5;
  double waveSeconds = 0, spectrumSeconds = 0;
  for (int i = 0; i < kRuns; ++i) {
    auto t = Clock::now();
    const auto wave = source.waveform(f0);
    waveSeconds += secondsSince(t);
    t = Clock::now();
    const auto spectrum = source.spectrum(wave);
    spectrumSeconds += secondsSince(t);
  }
  waveSeconds /= kRuns;
  spectrumSeconds /= kRuns;
  const double audioSeconds = 1.2e6 / 24000;
  std::printf("harmonic source, 2000 frames (%.0f s of audio): waveform %.1f ms, spectrum %.1f ms, %.0fx real time\n",
              audioSeconds, 1000 * waveSeconds, 1000 * spectrumSeconds, audioSeconds / (waveSeconds + spectrumSeconds));

  sonveil::DeveziRirV3Pipeline pipeline(dir / "base", dir / "fast", dir / "decoder");
  std::vector<std::int32_t> ids(100, 1);
  ids[50] = 91;  // 99 + 91 = 190 frames
  const std::vector<float> style(256, 0.1f);
  pipeline.synthesize(ids, style, 1.0f);  // warm-up
  constexpr int kChunks = 20;
  double total = 0, models = 0, native = 0;
  for (int i = 0; i < kChunks; ++i) {
    const auto t = Clock::now();
    const auto result = pipeline.synthesize(ids, style, 1.0f);
    total += secondsSince(t) * 1000;
    for (const auto& [key, ms] : result.timings) (key == "NativeSource" ? native : models) += ms;
  }
  std::printf("pipeline chunk (100 tokens, 190 frames): %.2f ms total, %.2f ms in models, %.2f ms outside them "
              "(%.2f ms of it the harmonic source)\n",
              total / kChunks, models / kChunks, (total - models) / kChunks, native / kChunks);
  std::error_code ec;
  fs::remove_all(dir, ec);
  return 0;
}
