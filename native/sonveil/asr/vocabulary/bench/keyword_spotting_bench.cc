// CTC keyword spotting costs, printed as a table:
//
//   sonveil_vocabulary_spotting_bench [FRAMES] [TERMS]
//
// 1. The dynamic programme for TERMS terms of 3 to 8 tokens over FRAMES frames (default 45,000
//    frames, about one hour of 0.08 s frames, and 100 terms) of a 1025-entry matrix.
// 2. The log-probability pass of one 15 s window through synthetic mel and encoder models with
//    a realistic head output ([1, 188, 1025]).

#include <stdlib.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <random>

#include "sonveil/asr/ctc/testing/ctc_test_models.h"
#include "sonveil/asr/vocabulary/ctc_keyword_spotter.h"

namespace fs = std::filesystem;
using namespace sonveil;
using Clock = std::chrono::steady_clock;

namespace {

double seconds(Clock::time_point since) { return std::chrono::duration<double>(Clock::now() - since).count(); }

}  // namespace

int main(int argc, char** argv) {
  const int64_t frames = argc > 1 ? std::atoll(argv[1]) : 45000;
  const int64_t termCount = argc > 2 ? std::atoll(argv[2]) : 100;
  constexpr int64_t V = 1025;
  std::mt19937 random(7);
  std::normal_distribution<float> logit(0.0f, 2.0f);

  // A normalized random matrix; the blank is the last entry.
  CtcLogProbs matrix(static_cast<size_t>(frames));
  for (auto& frame : matrix) {
    std::vector<float> raw(V);
    for (auto& x : raw) x = logit(random);
    frame = CtcKeywordSpotter::logSoftmax(raw, 1.0f);
  }
  CustomVocabularyContext vocabulary;
  std::uniform_int_distribution<int64_t> token(0, V - 2);
  for (int64_t i = 0; i < termCount; ++i) {
    std::vector<int64_t> ids(static_cast<size_t>(3 + i % 6));
    for (auto& id : ids) id = token(random);
    vocabulary.terms.emplace_back("term" + std::to_string(i), std::nullopt, std::nullopt, std::nullopt, ids);
  }
  const CtcKeywordSpotter searchOnly(CtcModels{}, V - 1);
  auto start = Clock::now();
  const auto found = searchOnly.search(matrix, 0.08, vocabulary, -10.0f);
  const double dpSeconds = seconds(start);

  std::string tmpl = (fs::temp_directory_path() / "ctc-bench-XXXXXX").string();
  if (!mkdtemp(tmpl.data())) return 1;
  const fs::path dir = tmpl;
  double windowSeconds = 0;
  const int runs = 10;
  try {
    testing::SyntheticCtcOptions options;
    options.vocabularySize = V;
    testing::writeSyntheticCtcModels(dir, options);
    const CtcKeywordSpotter spotter(testing::loadSyntheticCtcModels(dir, {}), V - 1);
    std::vector<float> audio(240000);
    std::uniform_real_distribution<float> sample(-1.0f, 1.0f);
    for (auto& s : audio) s = sample(random);
    spotter.computeWithStagedModels(audio);
    start = Clock::now();
    for (int i = 0; i < runs; ++i) spotter.computeWithStagedModels(audio);
    windowSeconds = seconds(start) / runs;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "bench failed: %s\n", e.what());
    fs::remove_all(dir);
    return 1;
  }
  fs::remove_all(dir);

  std::printf("%-52s %12s\n", "measure", "value");
  std::printf("%-52s %12.3f\n", ("DP, " + std::to_string(termCount) + " terms x " + std::to_string(frames) +
                                 " frames (s)").c_str(),
              dpSeconds);
  std::printf("%-52s %12.3f\n", "DP per term (ms)", dpSeconds * 1000.0 / static_cast<double>(termCount));
  std::printf("%-52s %12zu\n", "detections", found.size());
  std::printf("%-52s %12.2f\n", "log-probability pass per 15 s window (ms)", windowSeconds * 1000.0);
  return 0;
}
