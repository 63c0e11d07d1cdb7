#include "whisper/prompt_tokens.h"

#include <algorithm>
#include <map>

namespace pelk {

namespace {

bool isAlpha(unsigned char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool isDigit(unsigned char c) { return c >= '0' && c <= '9'; }
bool isSpace(unsigned char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
bool isOther(unsigned char c) { return !isAlpha(c) && !isDigit(c) && !isSpace(c); }

unsigned char byteAt(std::string_view text, std::size_t i) { return static_cast<unsigned char>(text[i]); }

}  // namespace

PromptTokenizer::PromptTokenizer(const std::vector<std::string>& vocabulary) {
  std::map<std::string_view, int> byText;
  for (std::size_t id = 0; id < vocabulary.size(); ++id) {
    if (!vocabulary[id].empty()) byText[vocabulary[id]] = static_cast<int>(id);
  }
  sorted_.reserve(byText.size());
  for (const auto& [text, id] : byText) sorted_.push_back({std::string(text), id});
}

std::size_t PromptTokenizer::wordEnd(std::string_view text, std::size_t start) {
  const std::size_t n = text.size();
  auto runOf = [&](std::size_t from, bool (*in)(unsigned char)) {
    while (from < n && in(byteAt(text, from))) ++from;
    return from;
  };
  const unsigned char c = byteAt(text, start);
  // The alternatives in the pattern's order; the first that matches at `start` wins.
  if (c == '\'') {
    for (const std::string_view contraction : {"'s", "'t", "'re", "'ve", "'m", "'ll", "'d"}) {
      if (text.substr(start, contraction.size()) == contraction) return start + contraction.size();
    }
  }
  const bool spaceFirst = c == ' ' && start + 1 < n;
  for (const auto in : {isAlpha, isDigit, isOther}) {
    if (spaceFirst && in(byteAt(text, start + 1))) return runOf(start + 1, in);
    if (in(c)) return runOf(start, in);
  }
  // White space: a run that reaches the end whole, else all of it but the last, which goes with
  // what follows; a lone one before other text alone.
  const std::size_t end = runOf(start, isSpace);
  if (end == n || end - start == 1) return end;
  return end - 1;
}

std::vector<int> PromptTokenizer::wordTokens(std::string_view word) const {
  std::vector<int> tokens;
  std::size_t i = 0;
  while (i < word.size()) {
    // Entries in [lo, hi) share the bytes word[i, i + k); the one that is exactly those bytes
    // sorts first, then the rest by their next byte.
    std::size_t lo = 0, hi = sorted_.size(), longest = 0;
    int id = -1;
    for (std::size_t k = 0; i + k < word.size() && lo < hi; ++k) {
      const unsigned char c = byteAt(word, i + k);
      const auto first = sorted_.begin() + static_cast<std::ptrdiff_t>(lo);
      const auto last = sorted_.begin() + static_cast<std::ptrdiff_t>(hi);
      const auto from = std::partition_point(first, last, [&](const Entry& e) {
        return e.text.size() <= k || static_cast<unsigned char>(e.text[k]) < c;
      });
      const auto to = std::partition_point(from, last, [&](const Entry& e) {
        return static_cast<unsigned char>(e.text[k]) == c;
      });
      lo = static_cast<std::size_t>(from - sorted_.begin());
      hi = static_cast<std::size_t>(to - sorted_.begin());
      if (lo < hi && sorted_[lo].text.size() == k + 1) {
        longest = k + 1;
        id = sorted_[lo].id;
      }
    }
    if (longest == 0) {
      ++i;  // the library skips a byte that starts no token
      continue;
    }
    tokens.push_back(id);
    i += longest;
  }
  return tokens;
}

std::vector<int> PromptTokenizer::lastTokens(std::string_view text, std::size_t count) const {
  // Word boundaries come from the front; tokens are then needed only from the last words.
  std::vector<bool> starts(text.size(), false);
  for (std::size_t at = 0; at < text.size(); at = wordEnd(text, at)) starts[at] = true;
  std::vector<std::vector<int>> lastWords;
  std::size_t have = 0;
  for (std::size_t end = text.size(); end > 0 && have < count;) {
    std::size_t start = end - 1;
    while (!starts[start]) --start;
    lastWords.push_back(wordTokens(text.substr(start, end - start)));
    have += lastWords.back().size();
    end = start;
  }
  std::vector<int> tokens;
  tokens.reserve(have);
  for (auto word = lastWords.rbegin(); word != lastWords.rend(); ++word) {
    tokens.insert(tokens.end(), word->begin(), word->end());
  }
  if (tokens.size() > count) tokens.erase(tokens.begin(), tokens.end() - static_cast<std::ptrdiff_t>(count));
  return tokens;
}

}  // namespace pelk
