// The prompt tokenizer against the library's own: its word pattern run by std::regex the way the
// library runs it, and whisper_tokenize of a loaded model, over generated texts of every class
// the pattern tells apart.
#include <gtest/gtest.h>

#include <random>
#include <regex>

#include "pelk_process.h"
#include "whisper.h"
#include "whisper/prompt_tokens.h"
#include "whisper/testing/tiny_whisper_model.h"

namespace pelk {
namespace {
namespace prompt_tokens_test {

// The library's split, as it does it (short texts only: its matcher recurses per character).
std::vector<std::string> libraryWords(const std::string& text) {
  static const std::regex re(
      R"('s|'t|'re|'ve|'m|'ll|'d| ?[[:alpha:]]+| ?[[:digit:]]+| ?[^\s[:alpha:][:digit:]]+|\s+(?!\S)|\s+)");
  std::vector<std::string> words;
  std::string rest = text;
  std::smatch m;
  while (std::regex_search(rest, m, re)) {
    words.push_back(m[0]);
    rest = m.suffix();
  }
  return words;
}

std::vector<std::string> ownWords(const std::string& text) {
  std::vector<std::string> words;
  for (size_t at = 0; at < text.size();) {
    const size_t end = PromptTokenizer::wordEnd(text, at);
    words.push_back(text.substr(at, end - at));
    at = end;
  }
  return words;
}

// Texts from pieces that sit at the pattern's edges: contractions and their near misses, each
// kind of white space, letters, digits, punctuation, UTF-8 and stray bytes.
std::string generatedText(std::mt19937& random, size_t pieces) {
  static const std::vector<std::string> parts = {
      "a", "Zq", "7", "42", " ", "  ", "\t", "\n", "\v", "\f", "\r", "'", "'s", "'t", "'re", "'ve", "'m", "'ll",
      "'d", "'S", "'x", "s", "ll", ",", "-", "_", "!?", "\xC3\xA9", "\xE6\x88\x91", "\x80", "\xFF", "\x7F", "\x01"};
  std::string text;
  for (size_t i = 0; i < pieces; ++i) text += parts[random() % parts.size()];
  return text;
}

TEST(PromptTokenizer, SplitsWordsAsTheLibrarysPattern) {
  std::mt19937 random(7);
  for (int round = 0; round < 3000; ++round) {
    const std::string text = generatedText(random, random() % 24);
    ASSERT_EQ(ownWords(text), libraryWords(text)) << ::testing::PrintToString(text);
  }
}

TEST(PromptTokenizer, GreedyLongestTokensWithTheLastOfEqualTexts) {
  // "ab" twice: the later id is the one matched.
  const PromptTokenizer tokenizer({"", "a", "ab", "abc", "b", "ab", "bcd"});
  struct Case {
    std::string word;
    std::vector<int> tokens;
  };
  const std::vector<Case> cases = {
      {"abcd", {3}},          // "abc", then "d" starts no token
      {"abbcd", {5, 6}},      // "ab" (the later one), "bcd"
      {"xaxb", {1, 4}},       // unknown bytes skipped
      {"", {}},
      {"aab", {1, 5}},
  };
  for (const auto& c : cases) EXPECT_EQ(tokenizer.wordTokens(c.word), c.tokens) << c.word;
  // Words are " ab", " b": the space starts no token.
  EXPECT_EQ(tokenizer.lastTokens("abc ab b", 2), (std::vector<int>{5, 4}));
  // A last word without tokens does not count: the one before it gives the last token.
  EXPECT_EQ(tokenizer.lastTokens("ab xx", 1), (std::vector<int>{5}));
  EXPECT_EQ(tokenizer.lastTokens("abcab", 8), (std::vector<int>{3, 5}));
}

class LibraryTokenizer : public ::testing::Test {
 protected:
  void SetUp() override {
    whisper_log_set([](ggml_log_level, const char*, void*) {}, nullptr);
    pelk::testing::TinyModelShape shape;
    // Every byte, and longer tokens over the generated texts' pieces; " hello" again at a
    // later id.
    for (int b = 1; b < 256; ++b) shape.extraTokens.push_back(std::string(1, static_cast<char>(b)));
    for (const char* token : {" hello", "Zq", " Zq", "ZqZq", "42", " 42", "  ", "\t\t", "'s", "ll", " '", "!?!?",
                              "\xC3\xA9\xC3\xA9", "\xE6\x88\x91\xE6\x88\x91", " \xE6\x88\x91", "aa", "aaaa", "a7"}) {
      shape.extraTokens.push_back(token);
    }
    pelk::testing::writeTinyWhisperModel(dir_ / "vocabulary.bin", shape);
    context_ = whisper_init_from_file_with_params((dir_ / "vocabulary.bin").c_str(), whisper_context_default_params());
    ASSERT_NE(context_, nullptr);
    std::vector<std::string> vocabulary(static_cast<size_t>(whisper_n_vocab(context_)));
    for (size_t id = 0; id < vocabulary.size(); ++id) vocabulary[id] = whisper_token_to_str(context_, static_cast<int>(id));
    tokenizer_ = std::make_unique<PromptTokenizer>(vocabulary);
  }
  void TearDown() override {
    if (context_) whisper_free(context_);
    whisper_log_set(nullptr, nullptr);
  }

  std::vector<int> library(const std::string& text) {
    std::vector<whisper_token> tokens(text.size() + 1);
    const int n = whisper_tokenize(context_, text.c_str(), tokens.data(), static_cast<int>(tokens.size()));
    tokens.resize(static_cast<size_t>(std::max(n, 0)));
    return tokens;
  }

  testing::TempDir dir_;
  whisper_context* context_ = nullptr;
  std::unique_ptr<PromptTokenizer> tokenizer_;
};

TEST_F(LibraryTokenizer, LastTokensAreTheLibrarysLastTokens) {
  std::mt19937 random(11);
  for (int round = 0; round < 600; ++round) {
    std::string text = generatedText(random, random() % 60);
    for (int i = random() % 3; i > 0; --i) text += std::string(random() % 40, "a Zq7 "[random() % 6]);
    const std::vector<int> all = library(text);
    ASSERT_EQ(tokenizer_->lastTokens(text, text.size() + 1), all) << ::testing::PrintToString(text);
    const size_t last = random() % 6;
    const std::vector<int> tail(all.end() - static_cast<std::ptrdiff_t>(std::min(last, all.size())), all.end());
    ASSERT_EQ(tokenizer_->lastTokens(text, last), tail) << ::testing::PrintToString(text);
  }
}

}  // namespace prompt_tokens_test
}  // namespace
}  // namespace pelk
