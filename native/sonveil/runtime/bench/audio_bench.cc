// Real-time factors of the audio front end: one hour of 48 kHz stereo to 16 kHz mono, streamed
// and as a whole file (next to sox on the same file, when sox is installed), and the log-mel
// features of one hour of 16 kHz audio. Run: sonveil_audio_bench [seconds], or
// sonveil_audio_bench --file <path> to convert one file.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "sonveil/runtime/audio_converter.h"
#include "sonveil/runtime/audio_mel_spectrogram.h"
#include "sonveil/runtime/pcm_converter.h"

using namespace sonveil;

namespace {

struct ChildRun {
  bool ok = false;
  double seconds = 0;
  double peakMiB = 0;
};

// Runs `body` (returning an exit status) in a child process: its wall time and peak memory
// alone, untouched by what this process holds.
template <typename Body>
ChildRun inChild(Body body) {
  const auto start = std::chrono::steady_clock::now();
  const pid_t pid = fork();
  if (pid == 0) _exit(body());
  ChildRun run;
  int status = 0;
  rusage usage{};
  if (pid < 0 || wait4(pid, &status, 0, &usage) != pid) return run;
  run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  run.peakMiB = static_cast<double>(usage.ru_maxrss) / 1024.0;
  run.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  return run;
}

ChildRun runProgram(const std::vector<std::string>& args) {
  std::vector<char*> argv;
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  return inChild([&] {
    execvp(argv[0], argv.data());
    return 127;
  });
}

// One file of 48 kHz 16-bit stereo made by sox, converted by resampleAudioFile and by sox
// itself (very high quality rate, as the converter uses).
void wholeFile(double seconds) {
  const auto dir = std::filesystem::temp_directory_path() / ("sonveil-audio-bench-" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  const std::string in = (dir / "in.wav").string(), out = (dir / "out.f32").string();
  if (!runProgram({"sox", "-n", "-r", "48000", "-c", "2", "-b", "16", in, "synth", std::to_string(seconds), "sine", "440",
                   "sine", "1000"})
           .ok) {
    std::printf("resampleAudioFile: skipped (sox makes the input file)\n");
    std::filesystem::remove_all(dir);
    return;
  }
  const ChildRun ours = inChild([&] {
    const auto samples = AudioConverter().resampleAudioFile(std::filesystem::path(in));
    return samples.size() == static_cast<std::size_t>(seconds * 16000) ? 0 : 1;
  });
  const ChildRun sox = runProgram(
      {"sox", in, "-e", "floating-point", "-b", "32", "-t", "raw", out, "channels", "1", "rate", "-v", "16000"});
  const double outputMiB = seconds * 16000 * sizeof(float) / (1024.0 * 1024.0);
  std::printf("resampleAudioFile 48 kHz stereo file -> 16 kHz mono: %.0f s of audio in %.2f s, peak %.0f MiB "
              "(output %.0f MiB; target <= output + 32)%s\n",
              seconds, ours.seconds, ours.peakMiB, outputMiB, ours.ok ? "" : " FAILED");
  std::printf("  reference, sox rate -v on the same file: %.2f s, peak %.0f MiB (ours at %.2fx its time; target <= 0.6x)%s\n",
              sox.seconds, sox.peakMiB, ours.seconds / sox.seconds, sox.ok ? "" : " FAILED");
  // A compressed file only announces its length; an honest one is still sized once.
  const std::string flac = (dir / "in.flac").string();
  if (runProgram({"sox", in, flac}).ok) {
    const ChildRun grown = inChild([&] {
      const auto samples = AudioConverter().resampleAudioFile(std::filesystem::path(flac));
      return samples.size() == static_cast<std::size_t>(seconds * 16000) ? 0 : 1;
    });
    std::printf("resampleAudioFile of the same as FLAC: %.2f s, peak %.0f MiB (output %.0f MiB; target <= output + 32)%s\n",
                grown.seconds, grown.peakMiB, outputMiB, grown.ok ? "" : " FAILED");
  }
  std::filesystem::remove_all(dir);
}

}  // namespace

int main(int argc, char** argv) {
  // "--file <path>": that file through resampleAudioFile alone, for timing from outside.
  if (argc > 2 && std::string(argv[1]) == "--file") {
    const auto samples = AudioConverter().resampleAudioFile(std::filesystem::path(argv[2]));
    std::printf("%zu samples\n", samples.size());
    return 0;
  }
  const double seconds = argc > 1 ? std::atof(argv[1]) : 3600.0;
  using Clock = std::chrono::steady_clock;

  // Conversion, streamed in one-second blocks as the file paths do.
  {
    const AudioFormat in = AudioFormat::standard(48000, 2);
    auto converter = PCMConverter::create(in, AudioFormat::standard(16000));
    AudioPCMBuffer block(in, 48000);
    for (int c = 0; c < 2; ++c) {
      float* d = block.floatChannelData(c);
      for (int i = 0; i < 48000; ++i) d[i] = static_cast<float>(0.3 * std::sin(0.05 * i * (c + 1)));
    }
    block.setFrameLength(48000);
    AudioPCMBuffer out(AudioFormat::standard(16000), 16384);
    long blocksLeft = static_cast<long>(seconds);
    long produced = 0;
    const auto start = Clock::now();
    for (;;) {
      const auto status = converter->convert(out, [&](std::uint32_t, PCMConverter::InputStatus& st) -> const AudioPCMBuffer* {
        if (blocksLeft-- > 0) {
          st = PCMConverter::InputStatus::haveData;
          return &block;
        }
        st = PCMConverter::InputStatus::endOfStream;
        return nullptr;
      });
      produced += out.frameLength();
      if (status != PCMConverter::OutputStatus::haveData) break;
    }
    const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
    std::printf("convert 48 kHz stereo -> 16 kHz mono: %.0f s of audio in %.2f s, RTF %.1fx (%ld samples)\n",
                seconds, elapsed, seconds / elapsed, produced);
  }

  wholeFile(seconds);

  // Mel spectrogram in the common configuration, 60-second chunks with carried pre-emphasis.
  {
    AudioMelSpectrogram mel(16000, 128, 512, 160, 400, 0.97f, 0, 5.9604645e-8f,
                            AudioMelSpectrogram::LogFloorMode::additive, false);
    std::vector<float> chunk(16000 * 60);
    for (std::size_t i = 0; i < chunk.size(); ++i) chunk[i] = static_cast<float>(0.2 * std::sin(0.031 * i));
    const long chunks = static_cast<long>(seconds / 60.0);
    long frames = 0;
    float last = 0;
    const auto start = Clock::now();
    for (long c = 0; c < chunks; ++c) {
      frames += mel.computeFlatTransposed(chunk, last).melLength;
      last = chunk.back();
    }
    const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
    std::printf("mel spectrogram 16 kHz, 128 bands: %.0f s of audio in %.2f s, RTF %.1fx (%ld frames)\n",
                chunks * 60.0, elapsed, chunks * 60.0 / elapsed, frames);
  }
  return 0;
}
