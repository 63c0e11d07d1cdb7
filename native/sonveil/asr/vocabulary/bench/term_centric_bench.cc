// The term-centric rescoring pass alone over long transcripts: random words with, every 40th word,
// a vocabulary term with one letter changed; terms of 5 to 12 letters, every 5th with an alias and
// every 7th of two words. With --accented every 4th word of the transcript ends in "é" (text that
// takes the Unicode road). Prints the time of one pass and what it changed, per size:
//
//   sonveil_vocabulary_term_centric_bench [--accented] [TERMS WORDS]...   (default: 100 4000  1000 1000)

#include <stdlib.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <random>
#include <utility>
#include <vector>

#include "sonveil/asr/ctc/testing/ctc_test_models.h"
#include "sonveil/asr/vocabulary/vocabulary_rescorer.h"

namespace fs = std::filesystem;
using namespace sonveil;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int64_t kBlank = 55;  // of the letter tokenizer
constexpr int64_t kWidth = 56;

std::string randomWord(std::mt19937& random, int minLength, int maxLength) {
  std::uniform_int_distribution<int> length(minLength, maxLength);
  std::uniform_int_distribution<int> letter('a', 'z');
  std::string word(static_cast<size_t>(length(random)), 'a');
  for (char& c : word) c = static_cast<char>(letter(random));
  return word;
}

void run(const fs::path& tokenizerFolder, int termCount, int wordCount, bool accented) {
  std::mt19937 random(113);
  const auto tokenizer = CtcTokenizer::load(tokenizerFolder);
  CustomVocabularyContext vocabulary;
  std::vector<std::string> texts;
  for (int i = 0; i < termCount; ++i) {
    std::string text = randomWord(random, 5, 12);
    // Appended piece by piece: g++ 12 reports a false -Wrestrict overlap for " " + std::string&& at -O3.
    if (i % 7 == 3) text.append(" ").append(randomWord(random, 4, 8));
    std::optional<std::vector<std::string>> aliases;
    if (i % 5 == 1) aliases = std::vector<std::string>{randomWord(random, 5, 12)};
    vocabulary.terms.emplace_back(text, std::nullopt, aliases, std::nullopt, tokenizer->encode(text), std::nullopt);
    texts.push_back(text);
  }
  const auto rescorer = VocabularyRescorer::create(CtcKeywordSpotter(CtcModels{}, kBlank), std::move(vocabulary),
                                                   VocabularyRescorer::Config{}, tokenizerFolder);

  std::vector<std::string> pool;
  for (int i = 0; i < 300; ++i) {
    pool.push_back(randomWord(random, 2, 8));
    if (accented && i % 4 == 0) pool.back().append("\u00E9");
  }
  std::vector<VocabularyRescorer::WordTiming> words;
  std::string transcript;
  for (int i = 0; i < wordCount; ++i) {
    std::string w = pool[random() % pool.size()];
    if (i % 40 == 20) {
      w = texts[random() % texts.size()];
      w[random() % w.size()] = static_cast<char>('a' + random() % 26);
      if (const auto space = w.find(' '); space != std::string::npos) w = w.substr(0, space);
    }
    words.push_back({w, 0.3 * i, 0.3 * i + 0.28, std::nullopt});
    if (i) transcript += ' ';
    transcript += w;
  }
  std::vector<float> frame(kWidth, -20.0f);
  frame[kBlank] = -0.05f;
  const CtcLogProbs logProbs(static_cast<size_t>(0.3 * wordCount / 0.08) + 10, frame);

  const auto start = Clock::now();
  const auto output = rescorer.rescoreWithConstrainedCTCTermCentric(transcript, words, logProbs, 0.08, 3.0f, 0.5,
                                                                    0.5f, nullptr);
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  std::printf("%6d terms %6d words%s %8.2f s   %zu replacements, text hash %zx\n", termCount, wordCount,
              accented ? " accented" : "", seconds, output.replacements.size(), std::hash<std::string>()(output.text));
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::pair<int, int>> sizes;
  const bool accented = argc > 1 && std::string(argv[1]) == "--accented";
  for (int i = accented ? 2 : 1; i + 1 < argc; i += 2) sizes.emplace_back(std::atoi(argv[i]), std::atoi(argv[i + 1]));
  if (sizes.empty()) sizes = {{100, 4000}, {1000, 1000}};
  std::string tmpl = (fs::temp_directory_path() / "term-centric-bench-XXXXXX").string();
  if (!mkdtemp(tmpl.data())) return 1;
  const fs::path root = tmpl;
  try {
    testing::writeTokenizerFile(root, testing::letterTokenizer({"\xE2\x96\x81 c", "c a"}));
    for (const auto& [terms, words] : sizes) run(root, terms, words, accented);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "bench failed: %s\n", e.what());
    fs::remove_all(root);
    return 1;
  }
  fs::remove_all(root);
  return 0;
}
