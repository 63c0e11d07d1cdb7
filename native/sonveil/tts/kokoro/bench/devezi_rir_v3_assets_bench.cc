// Re-checking a verified v3 folder of realistic size: every run of the v3 asset installer reads
// and digests every selected file (SHA-256) and every base file (SHA-256 for LFS objects, the
// git blob SHA-1 otherwise) before it trusts the folder. Offline, so only the checks are timed.
//
//   devezi_rir_v3_assets_bench [megabytes of weights per package]   (default 16)

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "sonveil/hub/model_hub.h"
#include "sonveil/tts/kokoro/devezi_rir_v3_assets.h"
#include "sonveil/tts/kokoro/testing/devezi_rir_v3_test_set.h"

namespace {
using Clock = std::chrono::steady_clock;
double secondsSince(Clock::time_point t) { return std::chrono::duration<double>(Clock::now() - t).count(); }
}  // namespace

int main(int argc, char** argv) {
  namespace fs = std::filesystem;
  using sonveil::DeveziRirV3Assets;
  const std::size_t megabytes = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 16;

  // 12 weight files (5 v3 packages, 7 base packages) and ~40 smaller files of 2 MB.
  const sonveil::testing::DeveziRirV3TestSet set(sonveil::DeveziRirVariant::english,
                                                  {.file = 2u << 20, .weight = megabytes << 20});
  const fs::path models = fs::temp_directory_path() / ("kokoro-v3-bench-" + std::to_string(::getpid()));
  sonveil::DeveziRirV3Pins::replace(set.pins);
  const fs::path root = DeveziRirV3Assets::cacheDirectory(set.variant, models);
  set.install(root);

  std::uintmax_t bytes = 0;
  std::size_t files = 0;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    if (entry.is_regular_file()) bytes += entry.file_size(), ++files;
  }
  sonveil::ModelHub::setOfflineMode(true);
  DeveziRirV3Assets::ensure(set.variant, models);  // warm the page cache

  constexpr int kRuns = 5;
  const auto t = Clock::now();
  for (int i = 0; i < kRuns; ++i) DeveziRirV3Assets::ensure(set.variant, models);
  const double seconds = secondsSince(t) / kRuns;
  std::printf("verified folder: %zu files, %.1f MB re-checked in %.1f ms per run (%.0f MB/s)\n", files,
              static_cast<double>(bytes) / 1e6, 1000 * seconds, static_cast<double>(bytes) / 1e6 / seconds);
  std::error_code ec;
  fs::remove_all(models, ec);
  return 0;
}
