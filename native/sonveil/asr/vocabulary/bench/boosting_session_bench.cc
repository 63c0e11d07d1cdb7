// One vocabulary boosting rescore of a 15 s window through synthetic CTC models with a
// realistic head ([1, 188, 1025]), for vocabularies of 10, 100 and 500 terms. The CTC pass
// (models and keyword spotting) and the rescoring pass are timed apart, then the whole call:
//
//   sonveil_vocabulary_session_bench [RUNS]

#include <stdlib.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <random>

#include "sonveil/asr/ctc/testing/ctc_test_models.h"
#include "sonveil/asr/vocabulary/vocabulary_boosting_session.h"

namespace fs = std::filesystem;
using namespace sonveil;
using Clock = std::chrono::steady_clock;

namespace {

double milliseconds(Clock::time_point since) {
  return std::chrono::duration<double, std::milli>(Clock::now() - since).count();
}

std::string randomWord(std::mt19937& random, int minLength, int maxLength) {
  std::uniform_int_distribution<int> length(minLength, maxLength);
  std::uniform_int_distribution<int> letter('a', 'z');
  std::string word(static_cast<size_t>(length(random)), 'a');
  for (char& c : word) c = static_cast<char>(letter(random));
  return word;
}

}  // namespace

int main(int argc, char** argv) {
  const int runs = argc > 1 ? std::atoi(argv[1]) : 5;
  std::string tmpl = (fs::temp_directory_path() / "session-bench-XXXXXX").string();
  if (!mkdtemp(tmpl.data())) return 1;
  const fs::path root = tmpl;
  setenv("XDG_DATA_HOME", root.c_str(), 1);
  constexpr int64_t V = 1025;
  std::mt19937 random(11);
  try {
    testing::writeTokenizerFile(CtcModels::defaultCacheDirectory(CtcModelVariant::ctc110m),
                                testing::letterTokenizer({"\xE2\x96\x81 c", "c a"}));
    testing::SyntheticCtcOptions options;
    options.vocabularySize = V;
    testing::writeSyntheticCtcModels(root / "models", options);
    CtcVocabulary pieces;
    for (int64_t id = 0; id < V - 1; ++id) pieces[id] = std::string("p").append(std::to_string(id));
    const CtcModels models = testing::loadSyntheticCtcModels(root / "models", pieces);

    // Audio whose frames give random logits; a transcript of 40 words over the window.
    std::vector<float> audio(static_cast<size_t>(testing::kCtcWindowSamples));
    std::normal_distribution<float> logit(0.0f, 2.0f);
    for (auto& s : audio) s = logit(random);
    std::vector<TokenTiming> tokens;
    std::string text;
    for (int i = 0; i < 40; ++i) {
      const std::string w = randomWord(random, 2, 9);
      tokens.push_back({"\xE2\x96\x81" + w, i, 0.35 * i + 0.2, 0.35 * i + 0.5, 1.0f});
      if (i) text += ' ';
      text += w;
    }

    std::printf("%-8s %14s %14s %14s\n", "terms", "CTC pass (ms)", "rescoring (ms)", "session (ms)");
    for (int termCount : {10, 100, 500}) {
      CustomVocabularyContext vocabulary;
      for (int i = 0; i < termCount; ++i) vocabulary.terms.emplace_back(randomWord(random, 4, 12));
      const VocabularyBoostingSession session(vocabulary, models);
      const CtcKeywordSpotter spotter(models, static_cast<int64_t>(models.vocabulary.size()));
      session.rescore(text, tokens, audio);  // warm-up
      double ctc = 0;
      double rescoring = 0;
      double whole = 0;
      for (int run = 0; run < runs; ++run) {
        auto start = Clock::now();
        const auto spotted = spotter.spotKeywordsWithLogProbs(audio, session.vocabulary());
        ctc += milliseconds(start);
        start = Clock::now();
        session.rescorer().ctcTokenRescore(text, tokens, spotted.logProbs, spotted.frameDuration,
                                           session.vocabSizeConfig().cbw, 0.5, session.similarityFloor());
        rescoring += milliseconds(start);
        start = Clock::now();
        session.rescore(text, tokens, audio);
        whole += milliseconds(start);
      }
      std::printf("%-8d %14.1f %14.1f %14.1f\n", termCount, ctc / runs, rescoring / runs, whole / runs);
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "bench failed: %s\n", e.what());
    fs::remove_all(root);
    return 1;
  }
  fs::remove_all(root);
  return 0;
}
