#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace sonveil {

// Maps the LuxTTS phoneme string to the text encoder's token ids, one Unicode scalar per token.
// Built from the model repository's "tokens.txt" (token TAB id per line); immutable afterwards.
class LuxTtsTokenizer {
 public:
  // Throws LuxTtsError::tokenizerFailed naming the first offending line.
  explicit LuxTtsTokenizer(const std::filesystem::path& tokensFile);
  // The same from the file's text.
  static LuxTtsTokenizer parse(std::string_view text);

  // Scalars without an id are dropped and reported in one warning per call.
  std::vector<int64_t> tokenIds(std::string_view phonemes) const;
  // Whole token strings; unknown ones are skipped silently.
  std::vector<int64_t> tokenIds(const std::vector<std::string>& tokens) const;

  const std::unordered_map<std::string, int64_t>& tokenToId() const { return tokenToId_; }
  int64_t padId() const { return padId_; }
  int64_t vocabSize() const { return static_cast<int64_t>(tokenToId_.size()); }

 private:
  LuxTtsTokenizer() = default;
  std::unordered_map<std::string, int64_t> tokenToId_;
  int64_t padId_ = 0;
};

}  // namespace sonveil
