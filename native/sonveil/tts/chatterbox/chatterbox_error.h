#pragma once

#include <cstdint>
#include <string>

#include "sonveil/runtime/engine_error.h"

namespace sonveil {

enum class ChatterboxErrorCase {
  downloadFailed,
  modelNotFound,
  malformedAsset,
  unsupportedLanguage,
  textTooLong,
  generationTooLong,
  processingFailed,
};

// The error family of both Chatterbox engines.
class ChatterboxError : public EngineErrorOf<ChatterboxError, ChatterboxErrorCase> {
 public:
  static ChatterboxError downloadFailed(const std::string& message) { return downloadFailedOf("Chatterbox", message); }
  static ChatterboxError modelNotFound(const std::string& message);
  static ChatterboxError malformedAsset(const std::string& message);
  static ChatterboxError unsupportedLanguage(const std::string& code);
  static ChatterboxError textTooLong(int64_t tokens, int64_t max);
  static ChatterboxError generationTooLong(int64_t tokens, int64_t max);
  static ChatterboxError processingFailed(const std::string& message);

  // The message (or language code) of the text-carrying cases; empty otherwise.
  const std::string& message() const { return subject(); }
  // The counts of textTooLong and generationTooLong; 0 otherwise.
  int64_t tokens() const { return tokens_; }
  int64_t max() const { return max_; }

  // Same text as description(); the only user-visible text of the family.
  std::string errorDescription() const { return description(); }

 private:
  using EngineErrorOf::EngineErrorOf;
  static ChatterboxError tooLong(Case c, const char* name, int64_t tokens, int64_t max, std::string text);

  int64_t tokens_ = 0;
  int64_t max_ = 0;
};

}  // namespace sonveil
