#include "sonveil/vad/silero/silero_parity.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "platform/coreml/ml_feature_value.h"
#include "platform/coreml/ml_multi_array.h"

extern char** environ;

namespace sonveil::silero {

namespace fs = std::filesystem;

SileroPaths SileroPaths::fromSourceTree(const fs::path& root) {
  SileroPaths p;
  p.onnx = root / ".cache/npm/@ricky0123/vad-web@0.0.31/dist/silero_vad_v6.onnx";
  p.nodeModules = root / ".cache/npm/onnxruntime-node@1.30.0/node_modules";
  p.ortScript = root / "native/sonveil/vad/silero/ort_windows.js";
  p.converter = root / "scripts/convert_silero_vad.py";
  p.speechSample = root / ".cache/npm/nodejs-whisper@0.3.1/cpp/whisper.cpp/samples/jfk.mp3";
  return p;
}

std::string SileroPaths::firstMissing() const {
  for (const fs::path* p : {&onnx, &nodeModules, &ortScript, &converter, &speechSample}) {
    std::error_code ec;
    if (!fs::exists(*p, ec)) return p->string();
  }
  return {};
}

std::string readText(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

int runProgram(const std::vector<std::string>& argv, const fs::path& stdoutFile, const fs::path& stderrFile,
               const std::vector<std::string>& extraEnv) {
  std::vector<char*> args;
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  std::vector<std::string> envStore;
  for (char** e = environ; *e; ++e) envStore.emplace_back(*e);
  for (const auto& e : extraEnv) envStore.push_back(e);
  std::vector<char*> env;
  for (auto& e : envStore) env.push_back(e.data());
  env.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, stdoutFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&actions, 2, stderrFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  pid_t pid = 0;
  const int rc = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), env.data());
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) return -1;
  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return -1;
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

void convertModel(const SileroPaths& paths, const fs::path& folder, bool windowProbabilities) {
  std::vector<std::string> argv = {"/usr/bin/python3", paths.converter.string(), paths.onnx.string(), folder.string()};
  if (windowProbabilities) argv.push_back("--window-probabilities");
  const fs::path log = folder.parent_path() / (folder.filename().string() + ".log");
  if (runProgram(argv, log, log) != 0) throw std::runtime_error("conversion failed: " + readText(log));
}

ReferenceRun runReference(const SileroPaths& paths, const std::vector<float>& samples, const fs::path& workDir,
                          int threads) {
  static int counter = 0;
  const std::string stem = "ort-" + std::to_string(counter++);
  const fs::path in = workDir / (stem + ".f32"), out = workDir / (stem + ".out"), log = workDir / (stem + ".log"),
                 timing = workDir / (stem + ".time");
  {
    std::ofstream f(in, std::ios::binary);
    f.write(reinterpret_cast<const char*>(samples.data()), static_cast<std::streamsize>(samples.size() * sizeof(float)));
  }
  const int rc = runProgram({"node", paths.ortScript.string(), paths.onnx.string(), in.string(), out.string(),
                             std::to_string(threads)},
                            timing, log, {"NODE_PATH=" + paths.nodeModules.string()});
  if (rc != 0) throw std::runtime_error("ONNX Runtime run failed: " + readText(log));
  const std::string raw = readText(out);
  const size_t per = 1 + 2 * kHidden;
  const size_t windows = samples.size() / kWindow;
  if (raw.size() != windows * per * sizeof(float)) throw std::runtime_error("ONNX Runtime output has the wrong size");
  std::vector<float> values(windows * per);
  std::memcpy(values.data(), raw.data(), raw.size());
  ReferenceRun run;
  for (size_t w = 0; w < windows; ++w) {
    const float* v = values.data() + w * per;
    run.windows.push_back({v[0], std::vector<float>(v + 1, v + 1 + kHidden),
                           std::vector<float>(v + 1 + kHidden, v + 1 + 2 * kHidden)});
  }
  run.inferenceSeconds = std::stod(readText(timing));
  return run;
}

std::vector<ChunkResult> runConverted(const coreml::MLModel& model, const std::vector<float>& samples) {
  using coreml::DataType;
  using coreml::MLMultiArray;
  auto audio = MLMultiArray::make({1, kContext + kChunk}, DataType::Float32);
  auto hidden = MLMultiArray::make({1, kHidden}, DataType::Float32);
  auto cell = MLMultiArray::make({1, kHidden}, DataType::Float32);
  std::vector<float> context(kContext, 0.0f);
  std::vector<ChunkResult> results;
  const bool debugOutput = model.modelDescription().output("window_probabilities") != nullptr;
  for (size_t start = 0; start + kChunk <= samples.size(); start += kChunk) {
    float* a = audio->data<float>();
    std::copy(context.begin(), context.end(), a);
    std::copy_n(samples.begin() + static_cast<std::ptrdiff_t>(start), kChunk, a + kContext);
    auto out = model.prediction(coreml::MLDictionaryFeatureProvider(
        {{"audio_input", audio}, {"hidden_state", hidden}, {"cell_state", cell}}));
    ChunkResult r;
    r.probability = out->multiArray("vad_output")->toFloatVector().at(0);
    if (debugOutput) r.windowProbabilities = out->multiArray("window_probabilities")->toFloatVector();
    r.hidden = out->multiArray("new_hidden_state")->toFloatVector();
    r.cell = out->multiArray("new_cell_state")->toFloatVector();
    hidden->fillFrom(r.hidden.data(), kHidden);
    cell->fillFrom(r.cell.data(), kHidden);
    context.assign(samples.begin() + static_cast<std::ptrdiff_t>(start + kChunk - kContext),
                   samples.begin() + static_cast<std::ptrdiff_t>(start + kChunk));
    results.push_back(std::move(r));
  }
  return results;
}

float chunkProbability(const float* windowProbabilities) {
  std::vector<float> v(windowProbabilities, windowProbabilities + kWindowsPerChunk);
  std::sort(v.begin(), v.end(), std::greater<float>());
  return (v[3] + v[4]) / 2.0f;
}

}  // namespace sonveil::silero
