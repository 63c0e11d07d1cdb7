// The chunked long-audio pipeline over a synthetic model set whose words follow the audio:
//
//   parakeet_chunk_pipeline_bench            both parts below
//   parakeet_chunk_pipeline_bench speed      wall time of 10 minutes with pools of 1, 2 and 4
//
// Speed is measured twice: with the word models of the tests (little compute, mostly memory
// traffic, so extra workers gain little) and with real-size prediction and joint networks of
// random weights behind the same front end (compute-bound like a real decode).
//   parakeet_chunk_pipeline_bench memory     peak memory of one hour, disk-backed and in memory
//
// The pool is the parallelism: OpenBLAS runs on one thread (as in orvik-meet) unless
// OPENBLAS_NUM_THREADS says otherwise; its own threads and several workers oversubscribe the
// machine and spin against each other.
//
// Memory is measured in a child process per route (the program runs itself), sampling
// /proc/self/status: RssAnon is the process's own memory; RssFile counts the pages of the
// mapped sample file, which are clean page cache the kernel may drop at any time.

#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>

#include <sndfile.h>

#include "sonveil/asr/parakeet/asr_manager.h"
#include "sonveil/asr/parakeet/testing/parakeet_test_models.h"
#include "sonveil/asr/parakeet/testing/tdt_test_models.h"
#include "sonveil/runtime/app_logger.h"

extern "C" void openblas_set_num_threads(int);

namespace fs = std::filesystem;
using namespace sonveil;
using Clock = std::chrono::steady_clock;

namespace {

constexpr AsrModelVersion kVersion = AsrModelVersion::v2;

std::vector<testing::FrameWord> words(int64_t samples) {
  std::vector<testing::FrameWord> out;
  for (int64_t f = 3, k = 0; (f + 4) * 1280 < samples; f += 7, ++k) out.push_back({f, 1 + k % 37});
  return out;
}

std::shared_ptr<AsrManager> recognizer(const fs::path& folder, int64_t pool) {
  ParakeetVocabulary vocabulary;
  for (int64_t id = 1; id <= 40; ++id) vocabulary[id] = "\u2581w" + std::to_string(id);
  const ASRConfig config(16000, TdtConfig::defaultConfig(), 1024, pool);
  return AsrManager::create(config, testing::loadSyntheticParakeetSet(folder, kVersion, vocabulary));
}

void speed(const fs::path& folder, const char* name) {
  const int64_t samples = 10 * 60 * 16000;
  const std::vector<float> audio = testing::wordAudio(samples, words(samples));
  std::printf("10 minutes of audio (%lld samples), %s\n", static_cast<long long>(samples), name);
  double single = 0;
  for (int64_t pool : {1, 2, 4}) {
    auto manager = recognizer(folder, pool);
    TdtDecoderState state(2);
    manager->transcribe(std::vector<float>(audio.begin(), audio.begin() + 480000), state);  // warm-up
    double seconds = 1e9;  // the best of two runs
    for (int run = 0; run < 2; ++run) {
      const auto start = Clock::now();
      manager->transcribe(audio, state);
      seconds = std::min(seconds, std::chrono::duration<double>(Clock::now() - start).count());
    }
    if (pool == 1) single = seconds;
    std::printf("  pool %lld: %7.2f s  (x%.2f of pool 1)\n", static_cast<long long>(pool), seconds, single / seconds);
  }
}

struct Peaks {
  long rss = 0, anon = 0, file = 0;  // kB
};

long statusField(const std::string& text, const char* name) {
  const auto at = text.find(name);
  return at == std::string::npos ? 0 : std::atol(text.c_str() + at + std::strlen(name));
}

// Runs `work` while a thread samples the process's memory every 20 ms.
Peaks measured(const std::function<void()>& work) {
  Peaks peaks;
  std::atomic<bool> done{false};
  std::thread sampler([&] {
    while (!done) {
      std::ifstream in("/proc/self/status");
      const std::string text((std::istreambuf_iterator<char>(in)), {});
      peaks.rss = std::max(peaks.rss, statusField(text, "VmRSS:"));
      peaks.anon = std::max(peaks.anon, statusField(text, "RssAnon:"));
      peaks.file = std::max(peaks.file, statusField(text, "RssFile:"));
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  });
  work();
  done = true;
  sampler.join();
  return peaks;
}

// One hour at 16 kHz mono, 16-bit, written block by block.
void writeHour(const fs::path& path) {
  const int64_t samples = 60 * 60 * 16000;
  SF_INFO info{};
  info.samplerate = 16000;
  info.channels = 1;
  info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
  SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
  const auto script = words(samples);
  const int64_t block = 1280 * 1024;
  size_t next = 0;
  for (int64_t at = 0; at < samples; at += block) {
    const int64_t n = std::min(block, samples - at);
    std::vector<testing::FrameWord> local;
    while (next < script.size() && script[next].frame * 1280 < at + n) {
      local.push_back({script[next].frame - at / 1280, script[next].token});
      ++next;
    }
    const std::vector<float> part = testing::wordAudio(n, local);  // blocks are whole frames
    sf_writef_float(file, part.data(), n);
  }
  sf_close(file);
}

int child(const std::string& route, const fs::path& folder, const fs::path& wav) {
  auto manager = recognizer(folder, 4);
  TdtDecoderState state(2);
  std::string text;
  Peaks peaks;
  if (route == "disk") {
    peaks = measured([&] { text = manager->transcribeDiskBacked(wav, state).text; });
  } else {
    std::vector<float> audio;
    peaks = measured([&] {
      const int64_t samples = 60 * 60 * 16000;
      audio = testing::wordAudio(samples, words(samples));
      text = manager->transcribe(audio, state).text;
    });
  }
  std::printf("  %-9s peak RSS %7.1f MB, anonymous %7.1f MB, mapped file %7.1f MB (%zu characters)\n",
              route == "disk" ? "disk" : "in memory", peaks.rss / 1024.0, peaks.anon / 1024.0, peaks.file / 1024.0,
              text.size());
  return 0;
}

void memory(const char* self, const fs::path& folder, const fs::path& dir) {
  const fs::path wav = dir / "hour.wav";
  writeHour(wav);
  std::printf("one hour of audio, pool of 4\n");
  std::fflush(stdout);
  for (const char* route : {"disk", "memory"}) {
    const pid_t pid = fork();
    if (pid == 0) {
      execl(self, self, "child", route, folder.c_str(), wav.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    int status = 0;
    waitpid(pid, &status, 0);
  }
}

}  // namespace

int main(int argc, char** argv) {
  AppLogger::setMinimumLevel(AppLogger::Level::warning);
  if (!std::getenv("OPENBLAS_NUM_THREADS")) openblas_set_num_threads(1);
  if (argc == 5 && std::string(argv[1]) == "child") return child(argv[2], argv[3], argv[4]);
  const std::string part = argc > 1 ? argv[1] : "";
  const fs::path dir = fs::temp_directory_path() / ("parakeet-chunk-bench-" + std::to_string(getpid()));
  const fs::path folder = dir / "models";
  testing::writeSyntheticParakeetSet(folder, kVersion, {.tokensFromAudio = true});
  if (part.empty() || part == "speed") {
    speed(folder, "word models");
    const fs::path realistic = dir / "realistic";
    testing::writeSyntheticParakeetSet(realistic, kVersion, {.tokensFromAudio = true});
    testing::writeRealisticDecoder(realistic / kVersion.decoderFile(), kVersion.blankId() + 1);
    testing::writeRealisticJoint(realistic / kVersion.jointFile(), 0, 1024, kVersion.blankId() + 1);
    speed(realistic, "real-size prediction and joint networks");
  }
  if (part.empty() || part == "memory") memory(argv[0], folder, dir);
  fs::remove_all(dir);
  return 0;
}
