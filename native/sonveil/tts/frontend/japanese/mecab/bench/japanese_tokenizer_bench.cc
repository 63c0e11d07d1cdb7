// Opening the full system dictionary (Debian mecab-ipadic-utf8) and tokenizing 10,000
// characters of Japanese text made of its entries.
//
//   japanese_tokenizer_bench [dictionary dir]   (default /var/lib/mecab/dic/ipadic-utf8)

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "sonveil/tts/frontend/japanese/mecab/japanese_tokenizer.h"
#include "sonveil/tts/frontend/unicode_text.h"

namespace {
using Clock = std::chrono::steady_clock;
double secondsSince(Clock::time_point t) { return std::chrono::duration<double>(Clock::now() - t).count(); }
}  // namespace

int main(int argc, char** argv) {
  const std::filesystem::path dir = argc > 1 ? argv[1] : "/var/lib/mecab/dic/ipadic-utf8";
  if (!std::filesystem::exists(dir / "sys.dic")) {
    std::fprintf(stderr, "no dictionary at %s (install mecab-ipadic-utf8)\n", dir.c_str());
    return 2;
  }
  const std::string sentence = "今日は良い天気ですね。私は東京で日本語を勉強しています。明日は友達と映画を見に行きます。";
  std::string text;
  while (sonveil::unicode::scalarCount(text) < 10000) text += sentence;
  const double characters = static_cast<double>(sonveil::unicode::scalarCount(text));

  constexpr int kOpens = 20;
  auto t = Clock::now();
  std::shared_ptr<const sonveil::JapaneseMecabDictionary> dict;
  for (int i = 0; i < kOpens; ++i) dict = std::make_shared<const sonveil::JapaneseMecabDictionary>(dir);
  std::printf("open: %.3f ms per dictionary\n", 1000 * secondsSince(t) / kOpens);

  const sonveil::JapaneseTokenizer tokenizer(dict);
  std::size_t words = tokenizer.tokenize(text).size();  // warm-up
  constexpr int kRuns = 10;
  t = Clock::now();
  for (int i = 0; i < kRuns; ++i) words = tokenizer.tokenize(text).size();
  const double seconds = secondsSince(t) / kRuns;
  std::printf("tokenize: %.0f characters in %.2f ms, %zu words, %.0f characters/s\n", characters, 1000 * seconds,
              words, characters / seconds);
  return 0;
}
