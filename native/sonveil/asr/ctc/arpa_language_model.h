#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <unordered_map>

#include "sonveil/runtime/engine_error.h"

namespace sonveil {

class ARPAError : public EngineError {
 public:
  static ARPAError cannotOpen(const std::filesystem::path& path);
  const std::filesystem::path& path() const { return path_; }

 private:
  ARPAError(std::string description, std::string full, std::filesystem::path path)
      : EngineError(EngineErrorKind::modelNotFound, std::move(description), std::move(full), path.string()),
        path_(std::move(path)) {}
  std::filesystem::path path_;
};

// A word bigram model read from an ARPA back-off file (unigrams and bigrams only), with natural
// logarithms. A plain value; reading it from several threads is safe.
struct ARPALanguageModel {
  struct Entry {
    float logProb = 0;
    float backoff = 0;
    bool operator==(const Entry&) const = default;
  };

  static constexpr float log10ToNat = 2.3025851f;
  static constexpr float unkLogProb = -23.026f;

  std::unordered_map<std::string, Entry> unigrams;
  std::unordered_map<std::string, std::unordered_map<std::string, Entry>> bigrams;

  // Reads the file in 64 KiB blocks, line by line; malformed lines are logged and skipped, and
  // a line that is not UTF-8 ends the reading. Throws ARPAError when the file cannot be opened.
  static ARPALanguageModel load(const std::filesystem::path& path);

  // The bigram's log-probability, else the previous word's back-off plus the word's unigram
  // log-probability (unkLogProb for an unknown word).
  float score(const std::string& word, const std::optional<std::string>& prev = std::nullopt) const;
};

}  // namespace sonveil
