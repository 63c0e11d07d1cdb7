#include "sonveil/asr/ctc/vocab_json.h"

#include <charconv>
#include <optional>
#include <string_view>

#include <nlohmann/json.hpp>

#include "sonveil/asr/common/parakeet_vocabulary.h"
#include "sonveil/runtime/shared_errors.h"

namespace sonveil {

namespace fs = std::filesystem;

namespace {

// An optional sign and decimal digits, within int64.
std::optional<int64_t> decimalKey(std::string_view key) {
  if (!key.empty() && key.front() == '+') {
    key.remove_prefix(1);
    if (!key.empty() && key.front() == '-') return std::nullopt;
  }
  int64_t value = 0;
  const auto [end, error] = std::from_chars(key.data(), key.data() + key.size(), value);
  if (key.empty() || error != std::errc() || end != key.data() + key.size()) return std::nullopt;
  return value;
}

}  // namespace

CtcVocabulary readVocabJson(const fs::path& directory) {
  const std::string text = readWholeFile(directory / "vocab.json");
  const nlohmann::ordered_json root = nlohmann::ordered_json::parse(text, nullptr, /*allow_exceptions=*/false);
  const auto allTexts = [](const nlohmann::ordered_json& value) {
    for (const auto& item : value) {
      if (!item.is_string()) return false;
    }
    return true;
  };
  CtcVocabulary vocabulary;
  if (root.is_array() && allTexts(root)) {
    for (std::size_t i = 0; i < root.size(); ++i) vocabulary[static_cast<int64_t>(i)] = root[i].get<std::string>();
    return vocabulary;
  }
  if (root.is_object() && allTexts(root)) {
    // In file order, so that of two keys naming one id the later one wins.
    for (const auto& [key, value] : root.items()) {
      if (const auto id = decimalKey(key)) vocabulary[*id] = value.get<std::string>();
    }
    return vocabulary;
  }
  throw ASRError::processingFailed("Failed to parse vocab.json (expected array or dict)");
}

}  // namespace sonveil
