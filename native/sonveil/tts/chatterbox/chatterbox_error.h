#pragma once

#include <cstdint>
#include <string>

#include "platform/base/error.h"

namespace sonveil {

// The error family of both Chatterbox engines.
class ChatterboxError : public platform::Error {
 public:
  enum class Case {
    downloadFailed,
    modelNotFound,
    malformedAsset,
    unsupportedLanguage,
    textTooLong,
    generationTooLong,
    processingFailed,
  };

  static ChatterboxError downloadFailed(const std::string& message);
  static ChatterboxError modelNotFound(const std::string& message);
  static ChatterboxError malformedAsset(const std::string& message);
  static ChatterboxError unsupportedLanguage(const std::string& code);
  static ChatterboxError textTooLong(int64_t tokens, int64_t max);
  static ChatterboxError generationTooLong(int64_t tokens, int64_t max);
  static ChatterboxError processingFailed(const std::string& message);

  Case errorCase() const { return case_; }
  // The message (or language code) of the text-carrying cases; empty otherwise.
  const std::string& message() const { return message_; }
  // The counts of textTooLong and generationTooLong; 0 otherwise.
  int64_t tokens() const { return tokens_; }
  int64_t max() const { return max_; }

  // Same text as description(); the only user-visible text of the family.
  std::string errorDescription() const { return description(); }

 private:
  ChatterboxError(Case c, std::string message, int64_t tokens, int64_t max, std::string description,
                  std::string full)
      : platform::Error(std::move(description), std::move(full)),
        case_(c),
        message_(std::move(message)),
        tokens_(tokens),
        max_(max) {}

  Case case_;
  std::string message_;
  int64_t tokens_ = 0;
  int64_t max_ = 0;
};

}  // namespace sonveil
