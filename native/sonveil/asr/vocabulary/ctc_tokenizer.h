#pragma once

#include <cstdint>
#include <exception>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "sonveil/asr/vocabulary/bpe_tokenizer.h"
#include "sonveil/runtime/engine_error.h"

namespace sonveil {

enum class CtcTokenizerErrorCase { tokenizerNotFound, missingFile, initializationFailed, applicationSupportNotFound };

// Turns vocabulary terms into CTC token ids with the BPE tokenizer of a CTC model folder.
// Never changed after loading; shared freely.
class CtcTokenizer {
 public:
  class Error : public EngineErrorOf<Error, CtcTokenizerErrorCase> {
   public:
    static Error tokenizerNotFound(const std::filesystem::path& directory);
    static Error missingFile(const std::string& name, const std::filesystem::path& directory);
    static Error initializationFailed(const std::exception_ptr& underlying);
    static Error applicationSupportNotFound();
    // The directory of tokenizerNotFound and missingFile.
    const std::filesystem::path& directory() const { return directory_; }
    // The error initializationFailed wraps.
    const std::exception_ptr& underlying() const { return cause(); }

   private:
    using EngineErrorOf::EngineErrorOf;
    std::filesystem::path directory_;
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
