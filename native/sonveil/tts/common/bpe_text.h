#pragma once

// Text steps of the byte-pair-encoding tokenizers several engines share.

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace sonveil::bpe_text {

// A pattern compiled for UTF-16 matching (no flags); throws std::runtime_error on a bad pattern.
class Regex {
 public:
  explicit Regex(std::string_view pattern);
  ~Regex();
  Regex(const Regex&) = delete;
  Regex& operator=(const Regex&) = delete;
  // Every match, left to right over the whole text. Safe from several threads at once.
  std::vector<std::string> matches(std::string_view text) const;

 private:
  struct Compiled;
  std::unique_ptr<Compiled> compiled_;
};

// The GPT-2 byte-to-character table of byte-level tokenizers: bytes 33-126, 161-172 and
// 174-255 stand for themselves, the other 68 for U+0100 onwards in ascending order.
std::array<std::string, 256> byteCharacters();

// Byte-pair merging: repeatedly joins the adjacent pair ("left right") of smallest rank, the
// leftmost on a tie, until no pair has a rank.
std::vector<std::string> bpeMerge(std::vector<std::string> symbols,
                                  const std::unordered_map<std::string, int64_t>& ranks);

}  // namespace sonveil::bpe_text
