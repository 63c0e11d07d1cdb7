#include "sonveil/tts/kokoro/manager/testing/kokoro_cache_writer.h"

#include <fstream>

#include <nlohmann/json.hpp>

#include "sonveil/hub/model_names_synthesis.h"
#include "sonveil/tts/frontend/g2p/testing/g2p_fixtures.h"
#include "sonveil/tts/kokoro/acoustic/testing/kokoro_test_models.h"
#include "sonveil/tts/kokoro/devezi_rir_model_cache_migration.h"

namespace sonveil::testing {
namespace {

namespace fs = std::filesystem;

void writeText(const fs::path& file, const std::string& text) {
  fs::create_directories(file.parent_path());
  std::ofstream(file, std::ios::binary | std::ios::trunc) << text;
}

}  // namespace

const std::vector<std::string>& kokoroTestSymbols() {
  static const std::vector<std::string> symbols{"a", "b", "h", "ə", "l", "O", "w", "r", "T", "ɾ", "z", "k",
                                                "e", "o", "s", " ", ".", ",", "!", "?", "ˈ"};
  return symbols;
}

std::string kokoroTestVocabJSON() {
  nlohmann::json json = nlohmann::json::object();
  for (std::size_t i = 0; i < kokoroTestSymbols().size(); ++i) json[kokoroTestSymbols()[i]] = i + 1;
  return json.dump();
}

std::string zeroVoicePack() { return std::string(522240, '\0'); }

void writeLegacyRepository(const fs::path& folder, const std::string& voice) {
  writeLegacyChain(folder, std::vector<float>(178, 1.0f));
  for (const auto& name : ModelNames::DeveziRir::requiredCoreMLModels()) {
    std::ofstream(folder / name / "model.mil", std::ios::app)
        << "\n// " << DeveziRirModelCompatibility::flexibleShapeAttribute << " test]\n";
  }
  writeText(folder / "vocab.json", kokoroTestVocabJSON());
  writeText(folder / voice, zeroVoicePack());
}

void writeEnglishFrontend(const fs::path& kokoroShared, bool withLexicon) {
  writeG2PEncoder(kokoroShared / "G2PEncoder.mlmodelc");
  writeG2PCopyDecoder(kokoroShared / "G2PDecoder.mlmodelc", {});
  writeText(kokoroShared / "g2p_vocab.json",
            R"({"grapheme_to_id": {"z": 30, "q": 31}, "id_to_phoneme": {"40": "z", "41": "k"}})");
  if (withLexicon) {
    writeText(kokoroShared / "us_lexicon_cache.json",
              R"({"lower": {"hello": ["h", "ə", "l", "O"], "water": ["w", "O", "ɾ", "ə", "r"],
                            "abe": ["a", "b", "e"]},
                  "caseSensitive": {}})");
  }
}

}  // namespace sonveil::testing
