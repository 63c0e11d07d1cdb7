#pragma once

// A synthesis cache holding tiny contract models for the legacy chain (every duration 1 frame,
// 600 samples of 0.1 per frame), a small vocabulary, voice packs and the English front-end
// assets, with the fake hub behind it for whatever is missing.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "sonveil/tts/frontend/g2p/testing/g2p_fixtures.h"
#include "sonveil/tts/kokoro/acoustic/testing/kokoro_test_models.h"
#include "sonveil/tts/kokoro/tests/kokoro_hub_fixture.h"

namespace sonveil::testing {

// Symbols of the test vocabulary, ids 1 and up in this order.
inline const std::vector<std::string>& kokoroTestSymbols() {
  static const std::vector<std::string> symbols{"a", "b", "h", "ə", "l", "O", "w", "r", "T", "ɾ", "z", "k",
                                                "e", "o", "s", " ", ".", ",", "!", "?", "ˈ"};
  return symbols;
}

inline std::string kokoroTestVocabJSON() {
  nlohmann::json json = nlohmann::json::object();
  for (std::size_t i = 0; i < kokoroTestSymbols().size(); ++i) json[kokoroTestSymbols()[i]] = i + 1;
  return json.dump();
}

inline std::string zeroVoicePack() { return std::string(522240, '\0'); }

// The seven legacy bundles (marked as current), vocab.json and the voice file `voice` (a path
// below the folder).
inline void writeLegacyRepository(const fs::path& folder, const std::string& voice) {
  writeLegacyChain(folder, std::vector<float>(178, 1.0f));
  for (const auto& name : ModelNames::DeveziRir::requiredCoreMLModels()) {
    std::ofstream(folder / name / "model.mil", std::ios::app)
        << "\n// " << DeveziRirModelCompatibility::flexibleShapeAttribute << " test]\n";
  }
  writeFile(folder / "vocab.json", kokoroTestVocabJSON());
  writeFile(folder / voice, zeroVoicePack());
}

class KokoroStoreTest : public KokoroHubTest {
 protected:
  fs::path kokoroShared() const { return models() / "kokoro"; }
  fs::path mandarinFolder() const { return models() / "kokoro-82m-coreml" / "ANE-zh"; }
  fs::path japaneseFolder() const { return models() / "kokoro-82m-coreml" / "ANE-ja"; }

  void cacheEnglishModels() { writeLegacyRepository(aneFolder(), "af_heart.bin"); }

  // The neural English G2P (a copy model: "z" reads z, "q" reads k) and the pronunciation
  // lexicon.
  void cacheEnglishFrontend(bool withLexicon = true) {
    writeG2PEncoder(kokoroShared() / "G2PEncoder.mlmodelc");
    writeG2PCopyDecoder(kokoroShared() / "G2PDecoder.mlmodelc", {});
    writeFile(kokoroShared() / "g2p_vocab.json",
              R"({"grapheme_to_id": {"z": 30, "q": 31}, "id_to_phoneme": {"40": "z", "41": "k"}})");
    if (withLexicon) {
      writeFile(kokoroShared() / "us_lexicon_cache.json",
                R"({"lower": {"hello": ["h", "ə", "l", "O"], "water": ["w", "O", "ɾ", "ə", "r"],
                              "abe": ["a", "b", "e"]},
                    "caseSensitive": {}})");
    }
  }

  // The Mandarin repository with one-character pinyin tables (的 de5) and a g2pW bundle that
  // does not load (so Mandarin runs from the dictionary).
  void cacheMandarinModels() {
    writeLegacyRepository(mandarinFolder(), "voices/zf_001.bin");
    std::string singles;
    for (char c : {'\x84', '\x76', '\0', '\0'}) singles.push_back(c);  // U+7684 little-endian
    singles += std::string("\x01\x03", 2) + "de5";
    writeFile(mandarinFolder() / "g2p" / "pinyin_single.bin", singles);
    writeFile(mandarinFolder() / "g2p" / "pinyin_phrases.bin", "");
    writeFile(mandarinFolder() / "g2pw" / "g2pw.mlmodelc" / "model.mil", "not a model");
  }
};

}  // namespace sonveil::testing
