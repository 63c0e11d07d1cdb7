#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/error.h"
#include "sonveil/tts/neutts/neutts_bpe_tokenizer.h"

namespace sonveil {

// Builds the language model's prompt from a speaker reference, an emotion and a text, and
// turns generated token ids back into codec codes.
struct NeuTtsPrompt {
  // One speaker preset: a short utterance as codec codes and its transcript.
  struct SpeakerReference {
    std::vector<int64_t> codes;
    std::string text;

    // Reads samples/<speaker>.json. JSON errors pass on; a code outside 0...65535 is refused.
    static SpeakerReference read(const std::filesystem::path& file);
  };

  class PromptError : public platform::Error {
   public:
    enum class Case { unknownSpeaker, unknownEmotion, missingSpecialToken, promptTooLong };
    static PromptError unknownSpeaker(const std::string& name);
    static PromptError unknownEmotion(const std::string& name);
    static PromptError missingSpecialToken(const std::string& token);
    static PromptError promptTooLong(int64_t count, int64_t limit);
    Case errorCase() const { return case_; }

   private:
    PromptError(Case c, std::string description, std::string full)
        : platform::Error(std::move(description), std::move(full)), case_(c) {}
    Case case_;
  };

  // Added tokens first, then the vocabulary; missingSpecialToken otherwise.
  static int64_t special(const NeuTtsBpeTokenizer& tokenizer, const std::string& name);
  // Curly quotes made straight, then NFKC.
  static std::string normalize(std::string_view text);

  static std::vector<int64_t> buildIds(const NeuTtsBpeTokenizer& tokenizer, std::string_view text,
                                       const SpeakerReference& reference, std::string_view emotion);
  static std::vector<int64_t> extractCodes(const NeuTtsBpeTokenizer& tokenizer, const std::vector<int64_t>& ids);
};

}  // namespace sonveil
