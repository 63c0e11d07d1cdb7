#pragma once

#include <cstdint>
#include <exception>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/base/error.h"
#include "sonveil/asr/vocabulary/bpe_tokenizer.h"

namespace sonveil {

// Turns vocabulary terms into CTC token ids with the BPE tokenizer of a CTC model folder.
// Never changed after loading; shared freely.
class CtcTokenizer {
 public:
  class Error : public platform::Error {
   public:
    enum class Case { tokenizerNotFound, missingFile, initializationFailed, applicationSupportNotFound };
    static Error tokenizerNotFound(const std::filesystem::path& directory);
    static Error missingFile(const std::string& name, const std::filesystem::path& directory);
    static Error initializationFailed(const std::exception_ptr& underlying);
    static Error applicationSupportNotFound();
    Case errorCase() const { return case_; }
    // The directory of tokenizerNotFound and missingFile.
    const std::filesystem::path& directory() const { return directory_; }
    // The error initializationFailed wraps.
    const std::exception_ptr& underlying() const { return underlying_; }

   private:
    Error(Case c, std::string description, std::string full)
        : platform::Error(std::move(description), std::move(full)), case_(c) {}
    Case case_;
    std::filesystem::path directory_;
    std::exception_ptr underlying_;
  };

  explicit CtcTokenizer(std::shared_ptr<const BpeTokenizer> bpeTokenizer) : bpeTokenizer_(std::move(bpeTokenizer)) {}

  // Reads <directory>/tokenizer.json; a failure of the BPE loader becomes initializationFailed.
  static std::shared_ptr<const CtcTokenizer> load(const std::filesystem::path& directory);
  static std::shared_ptr<const CtcTokenizer> load();
  // The 110M model folder, whatever variant is in use.
  static std::filesystem::path getCtcModelDirectory();

  // With a leading word-boundary marker.
  std::vector<int64_t> encode(const std::string& text) const;
  std::vector<int64_t> encodeWithoutBoundary(const std::string& text) const;
  // Both encodings, the marked one first; one list when they are equal.
  std::vector<std::vector<int64_t>> encodeVariants(const std::string& text) const;

  const BpeTokenizer& bpeTokenizer() const { return *bpeTokenizer_; }

 private:
  std::shared_ptr<const BpeTokenizer> bpeTokenizer_;
};

}  // namespace sonveil
