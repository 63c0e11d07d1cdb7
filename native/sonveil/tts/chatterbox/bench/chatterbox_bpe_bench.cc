// Milliseconds to merge one long word with a byte-level merge table (the rescan-per-merge form
// alongside for the shorter words), and to cut 4,000 added tokens out of 50,000 characters.
// Run: sonveil_chatterbox_bpe_bench [--rescan]
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

#include "sonveil/tts/chatterbox/chatterbox_added_token_matcher.h"
#include "sonveil/tts/chatterbox/chatterbox_text.h"
#include "sonveil/tts/common/bpe_text.h"
#include "sonveil/tts/common/testing/bpe_rescan_merge.h"
#include "sonveil/tts/common/split_mix64.h"

using namespace sonveil;
using Clock = std::chrono::steady_clock;
using Ranks = std::unordered_map<std::string, int64_t>;

namespace {

double msSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Every pair of letters, then pairs of those pairs: most of a random word merges twice.
Ranks mergeTable() {
  Ranks ranks;
  int64_t rank = 0;
  for (char a = 'a'; a <= 'z'; ++a) {
    for (char b = 'a'; b <= 'z'; ++b) ranks[std::string{a, ' ', b}] = rank++;
  }
  SplitMix64 rng(5);
  auto letter = [&] { return static_cast<char>('a' + rng.next() % 26); };
  for (int k = 0; k < 20000; ++k) {
    const std::string left{letter(), letter()};
    ranks[left + " " + std::string{letter(), letter()}] = rank++;
  }
  return ranks;
}

}  // namespace

int main(int argc, char** argv) {
  const bool rescan = argc > 1 && std::strcmp(argv[1], "--rescan") == 0;
  const Ranks ranks = mergeTable();
  SplitMix64 rng(9);
  for (std::size_t bytes : {4096u, 8192u, 40960u}) {
    std::vector<std::string> word;
    for (std::size_t k = 0; k < bytes; ++k) word.emplace_back(1, static_cast<char>('a' + rng.next() % 26));
    auto start = Clock::now();
    const std::size_t merged = bpe_text::bpeMerge(word, ranks).size();
    std::printf("%6zu bytes: heap %8.2f ms (%zu symbols)", bytes, msSince(start), merged);
    if (rescan && bytes <= 8192) {
      start = Clock::now();
      const std::size_t same = testing::rescanMerge(word, ranks).size();
      std::printf(", rescan %9.2f ms (%zu symbols)", msSince(start), same);
    }
    std::printf("\n");
  }

  std::vector<chatterbox_text::AddedToken> tokens;
  for (int k = 0; k < 4000; ++k) tokens.push_back({"<|t" + std::to_string(k) + "|>", k});
  chatterbox_text::sortLongestFirst(tokens);
  std::string text;
  while (text.size() < 50000) text += "some plain words <|t3999|> and <|t7|> ";
  auto start = Clock::now();
  const chatterbox_text::AddedTokenMatcher matcher(tokens);
  const double build = msSince(start);
  start = Clock::now();
  const std::size_t segments = matcher.split(text, false).size();
  std::printf("added tokens: 4000 over %zu characters: build %.2f ms, split %.2f ms (%zu segments)\n", text.size(),
              build, msSince(start), segments);
  return 0;
}
