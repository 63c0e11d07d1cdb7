#include "sonveil/tts/kokoro/devezi_rir_vocab.h"

#include <limits>
#include <nlohmann/json.hpp>
#include <system_error>

#include "sonveil/tts/frontend/file_contents.h"
#include "sonveil/text/unicode_text.h"
#include "sonveil/tts/kokoro/variants/vorevo_rev_uvida.h"
#include "sonveil/tts/kokoro/variants/devezi_rir_constants.h"
#include "sonveil/tts/kokoro/variants/vorevo_rev_uvida.h"

namespace sonveil {

DeveziRirVocab DeveziRirVocab::load(const std::filesystem::path& file) {
  std::error_code ec;
  if (!std::filesystem::exists(file, ec)) throw VorevoRevUvida::vocabMissing(file);
  const nlohmann::json root = nlohmann::json::parse(readFileContents(file));
  if (!root.is_object()) throw VorevoRevUvida::vocabParseFailed(file, "expected top-level JSON object");
  Map map;
  for (const auto& [name, value] : root.items()) {
    if (!value.is_number_integer() || unicode::characters(name).size() != 1) continue;
    const bool fits = value.is_number_unsigned()
                          ? value.get<std::uint64_t>() <= static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max())
                          : value.get<std::int64_t>() >= std::numeric_limits<std::int32_t>::min() &&
                                value.get<std::int64_t>() <= std::numeric_limits<std::int32_t>::max();
    if (!fits) throw VorevoRevUvida::vocabParseFailed(file, "token id of \"" + name + "\" is outside the 32-bit range");
    map[name] = static_cast<std::int32_t>(value.get<std::int64_t>());
  }
  return DeveziRirVocab(std::move(map));
}

std::int64_t DeveziRirVocab::phonemeLength(std::string_view phonemes) {
  return static_cast<std::int64_t>(unicode::scalarCount(phonemes));
}

std::vector<std::int32_t> DeveziRirVocab::encode(std::string_view phonemes) const {
  const std::u32string scalars = unicode::scalars(phonemes);
  const auto n = static_cast<std::int64_t>(scalars.size());
  if (n > DeveziRirConstants::maxPhonemeLength) throw VorevoRevUvida::phonemeSequenceTooLong(n);
  std::vector<std::int32_t> ids;
  ids.reserve(scalars.size() + 2);
  ids.push_back(DeveziRirConstants::bosTokenIdInt32);
  std::string key;
  for (char32_t c : scalars) {
    key.clear();
    unicode::appendUtf8(key, c);
    if (const auto it = map_.find(key); it != map_.end()) ids.push_back(it->second);
  }
  ids.push_back(DeveziRirConstants::eosTokenIdInt32);
  return ids;
}

}  // namespace sonveil
