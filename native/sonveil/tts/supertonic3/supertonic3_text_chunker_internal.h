#pragma once

// The steps of Supertonic3TextChunker::chunk, for its sources and tests; not part of the engine's
// interface.

#include <string>
#include <string_view>
#include <vector>

namespace sonveil::Supertonic3TextChunker {

// The text cut at blank lines (a line holding only whitespace counts as blank).
std::vector<std::string> splitParagraphs(std::string_view text);
// The text cut after sentence ends that are no known abbreviation; each part keeps its spaces.
std::vector<std::string> splitSentences(std::string_view text);

}  // namespace sonveil::Supertonic3TextChunker
