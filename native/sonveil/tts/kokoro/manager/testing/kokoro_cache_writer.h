#pragma once

// A Kokoro synthesis cache of tiny contract models: the legacy chain with every duration one
// frame (600 samples of 0.1 per frame), a small vocabulary, zero voice packs and the English
// front-end assets.

#include <filesystem>
#include <string>
#include <vector>

namespace sonveil::testing {

// Symbols of the test vocabulary, ids 1 and up in this order.
const std::vector<std::string>& kokoroTestSymbols();
std::string kokoroTestVocabJSON();
std::string zeroVoicePack();

// The seven legacy bundles (marked as current), vocab.json and the voice file `voice` (a path
// below the folder).
void writeLegacyRepository(const std::filesystem::path& folder, const std::string& voice);

// In the shared front-end folder (<models>/kokoro): the neural English G2P (a copy model: "z"
// reads z, "q" reads k) and, unless told otherwise, the pronunciation lexicon with "hello",
// "water" (with a flap) and "abe".
void writeEnglishFrontend(const std::filesystem::path& kokoroShared, bool withLexicon = true);

}  // namespace sonveil::testing
