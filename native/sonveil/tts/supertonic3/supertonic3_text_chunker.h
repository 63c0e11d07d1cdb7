#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace sonveil::Supertonic3TextChunker {

// Cuts raw text into chunks of at most maxLen user-perceived characters: paragraphs are kept
// apart, cuts fall after sentences, then at commas, then between words, never inside a word (a
// word longer than maxLen becomes a chunk of its own). Empty or all-whitespace text gives none.
std::vector<std::string> chunk(std::string_view text, int64_t maxLen);

}  // namespace sonveil::Supertonic3TextChunker
