#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "sonveil/tts/pocket/pocket_tts_config.h"

// Text preparation of PocketTTS: clean-up, normalization and chunking by token budget. Pure
// functions; token counts come from the pack's tokenizer.
namespace sonveil::PocketTtsSynthesizer {

struct TextChunk {
  std::string text;  // cleaned, not normalized
  bool isMidSentence = false;
  // Texts compare under canonical equivalence.
  bool operator==(const TextChunk& other) const;
};

struct NormalizedText {
  std::string text;
  int framesAfterEos = 0;
};

// Abbreviations (lower case, without the period) that do not end a sentence.
const std::unordered_set<std::string>& abbreviations();
const std::unordered_set<std::string>& frenchAbbreviations();

// min(requested, 511 - position); throws PocketTTSError::processingFailed for a request
// below 1, a negative position or a position above 510.
int effectiveMaxTokensPerChunk(int requested, int voiceCachePosition);

// Trimming, quote folding, (French) guillemets and no-break spaces, white-space runs.
std::string cleanUpText(std::string_view text, PocketTtsLanguage language);
NormalizedText normalizeText(std::string_view text, bool isMidSentence, PocketTtsLanguage language);

std::vector<TextChunk> chunkTextWithMetadata(std::string_view text, const SentencePieceTokenizer& tokenizer,
                                             int maxTokens, std::optional<int> preferredMaxTokens,
                                             std::optional<int> voiceCachePosition, PocketTtsLanguage language);
std::vector<std::string> splitSentences(std::string_view text, PocketTtsLanguage language);
std::vector<std::string> splitAtClauseBoundaries(std::string_view text);
std::vector<std::string> splitOversizedSentence(std::string_view sentence, const SentencePieceTokenizer& tokenizer,
                                                int maxTokens, std::optional<int> voiceCachePosition,
                                                PocketTtsLanguage language);
std::vector<std::string> splitAtWordBoundaries(std::string_view text, const SentencePieceTokenizer& tokenizer,
                                               int maxTokens, std::optional<int> voiceCachePosition,
                                               PocketTtsLanguage language);

// Frames the text's audio is expected to occupy in the cache: ceil((0.5 w + 2) x 12.5).
int estimateRequiredCacheFrames(std::string_view text);
// Frame limit of a chunk: (w + 2) x 12.5, truncated.
int estimateMaxFrames(std::string_view text);

}  // namespace sonveil::PocketTtsSynthesizer
