// Time from a synthesize call to its WAV bytes for a 200-character English sentence with the
// tiny contract models (legacy chain), split into the front end (normalization and
// phonemization), the model calls (the stage timings) and the rest (store look-ups, encoding,
// style rows, joining, WAV encoding). The cache lives under a temporary HOME; nothing is fetched.
//
//   devezi_rir_manager_bench

#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>

#include "sonveil/tts/kokoro/manager/devezi_rir_manager.h"
#include "sonveil/tts/kokoro/manager/testing/kokoro_cache_writer.h"

namespace {
using Clock = std::chrono::steady_clock;
double millisecondsSince(Clock::time_point t) {
  return std::chrono::duration<double, std::milli>(Clock::now() - t).count();
}
}  // namespace

int main() {
  namespace fs = std::filesystem;
  const fs::path home = fs::temp_directory_path() / ("kokoro-manager-bench-" + std::to_string(::getpid()));
  setenv("HOME", home.c_str(), 1);
  unsetenv("REGISTRY_URL");
  unsetenv("CI");
  const fs::path models = home / ".cache" / "sonveil" / "Models";
  sonveil::testing::writeLegacyRepository(models / "kokoro-82m-coreml" / "ANE", "af_heart.bin");
  sonveil::testing::writeEnglishFrontend(models / "kokoro");

  std::string sentence;
  while (sentence.size() < 200) sentence += sentence.empty() ? "Hello water" : ", hello water zq";
  sentence += ".";

  sonveil::DeveziRirManager manager(sonveil::DeveziRirVariant::english);
  manager.initialize();
  manager.synthesize(sentence);  // warm-up: phonemizer built, voice read

  constexpr int kRuns = 20;
  double total = 0, frontend = 0, modelCalls = 0;
  for (int i = 0; i < kRuns; ++i) {
    auto t = Clock::now();
    manager.phonemes(sentence);
    frontend += millisecondsSince(t);
    modelCalls += manager.synthesizeDetailed(sentence).timings.totalMs();
    t = Clock::now();
    manager.synthesize(sentence);
    total += millisecondsSince(t);
  }
  total /= kRuns;
  frontend /= kRuns;
  modelCalls /= kRuns;
  std::printf("%zu-character English sentence to WAV: %.2f ms (front end %.2f ms, model calls %.2f ms, "
              "store and the rest %.2f ms)\n",
              sentence.size(), total, frontend, modelCalls, total - frontend - modelCalls);
  std::error_code ec;
  fs::remove_all(home, ec);
  return 0;
}
