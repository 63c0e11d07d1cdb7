// `orvik-meet vad` on ten minutes of speech (the English read sample repeated) against the
// original voice-activity network under ONNX Runtime on the same samples, in the same run:
//   - orvik-meet: the whole command from exec to exit (model load, file read, scoring and
//     segmentation), with the real model installed as setup installs it;
//   - ONNX Runtime: window by window as its authors run it, one intra-op thread; its time inside
//     inference alone, and its whole Node.js process.
// Pin it to one core (taskset -c N ...; the children inherit it) to compare per core.
//
//   orvik_meet_vad_command_bench [minutes] [runs] [program]   (default 10 minutes, 5 runs)

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/testing/temp_dir.h"
#include "sonveil/runtime/audio_converter.h"
#include "sonveil/runtime/audio_wav.h"
#include "sonveil/vad/silero/silero_parity.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point t) { return std::chrono::duration<double>(Clock::now() - t).count(); }

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0.0 : v[v.size() / 2];
}

std::string loadAverage() {
  std::ifstream in("/proc/loadavg");
  std::string one, five, fifteen;
  in >> one >> five >> fifteen;
  return one + " " + five + " " + fifteen;
}

}  // namespace

int main(int argc, char** argv) {
  const double minutes = argc > 1 ? std::atof(argv[1]) : 10.0;
  const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
  const std::string program = argc > 3 ? argv[3] : ORVIK_MEET_PROGRAM;
  using namespace sonveil::silero;
  const auto paths = SileroPaths::fromSourceTree(ORVIK_SOURCE_ROOT);
  if (auto missing = paths.firstMissing(); !missing.empty()) {
    std::fprintf(stderr, "missing %s (run scripts/setup.sh)\n", missing.c_str());
    return 2;
  }
  const platform::testing::TempDir temp("orvik-vad-bench");
  const fs::path dir = temp.path();
  const fs::path models = dir / "data" / "Sonveil" / "Models", log = dir / "convert.log";
  if (runProgram({"/usr/bin/python3", paths.converter.string(), "--install", paths.onnx.string(), "--models-root", models.string()},
                 log, log) != 0) {
    std::fprintf(stderr, "model conversion failed: %s\n", readText(log).c_str());
    return 2;
  }
  const std::vector<float> sample = sonveil::AudioConverter().resampleAudioFile(paths.speechSample);
  std::vector<float> audio;
  const auto wanted = static_cast<size_t>(minutes * 60 * 16000);
  while (audio.size() < wanted) audio.insert(audio.end(), sample.begin(), sample.end());
  audio.resize(wanted);
  const fs::path wav = dir / "speech.wav";
  {
    const auto bytes = sonveil::AudioWAV::data(audio, 16000, false);
    std::ofstream(wav, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
  const std::vector<std::string> env = {"XDG_DATA_HOME=" + (dir / "data").string(), "HOME=" + dir.string(),
                                        "REGISTRY_URL=http://127.0.0.1:9"};
  std::printf("%s on %.1f min of 16 kHz speech (%zu windows of 512), load %s\n", program.c_str(), minutes, audio.size() / kWindow,
              loadAverage().c_str());

  std::vector<double> ours, ortInference, ortProcess;
  std::string segments;
  for (int r = 0; r < runs; ++r) {
    // Turn about, so a change in the machine's load falls on both.
    auto t0 = Clock::now();
    const int rc = runProgram({program, "vad", wav.string()}, dir / "vad.out", dir / "vad.err", env);
    ours.push_back(secondsSince(t0));
    if (rc != 0) {
      std::fprintf(stderr, "orvik-meet vad failed (%d): %s\n", rc, readText(dir / "vad.err").c_str());
      return 1;
    }
    segments = readText(dir / "vad.err");
    t0 = Clock::now();
    const ReferenceRun ref = runReference(paths, audio, dir, 1);
    ortProcess.push_back(secondsSince(t0));
    ortInference.push_back(ref.inferenceSeconds);
  }
  const double a = median(ours), inference = median(ortInference), process = median(ortProcess);
  std::printf("orvik-meet vad, exec to exit:        median %7.3f s  (runs %.3f-%.3f s; %s)\n", a,
              *std::min_element(ours.begin(), ours.end()), *std::max_element(ours.begin(), ours.end()),
              segments.substr(0, segments.find('\n')).c_str());
  std::printf("ONNX Runtime, inference alone:       median %7.3f s   orvik-meet / ONNX Runtime %.3f\n", inference, a / inference);
  std::printf("ONNX Runtime, whole Node.js process: median %7.3f s   orvik-meet / ONNX Runtime %.3f\n", process, a / process);
  std::printf("load after: %s\n", loadAverage().c_str());
  return 0;
}
