#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "sonveil/runtime/engine_error.h"
#include "sonveil/tts/neutts/neutts_bpe_tokenizer.h"

namespace sonveil {

enum class NeuTtsPromptErrorCase { unknownSpeaker, unknownEmotion, missingSpecialToken, promptTooLong };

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

  class PromptError : public EngineErrorOf<PromptError, NeuTtsPromptErrorCase> {
   public:
    static PromptError unknownSpeaker(const std::string& name);
    static PromptError unknownEmotion(const std::string& name);
    static PromptError missingSpecialToken(const std::string& token);
    static PromptError promptTooLong(int64_t count, int64_t limit);

   private:
    using EngineErrorOf::EngineErrorOf;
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
