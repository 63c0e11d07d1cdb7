#include "sonveil/tts/kokoro/mandarin/mandarin_pinyin_dict.h"

#include <algorithm>

#include "sonveil/tts/frontend/file_contents.h"
#include "sonveil/text/unicode_text.h"
#include "sonveil/tts/kokoro/mandarin/little_endian.h"

namespace sonveil {
namespace {

using LoadError = MandarinPinyinDict::LoadError;

// n readings from `at` on, each a u8 length and that many UTF-8 bytes; `name` prefixes the errors.
std::vector<std::string> readReadings(std::string_view data, std::size_t& at, std::size_t n, const std::string& name) {
  std::vector<std::string> readings;
  readings.reserve(n);
  for (std::size_t k = 0; k < n; ++k) {
    if (at >= data.size()) throw LoadError::truncated(name);
    const std::size_t length = mandarin_le::u8(data, at);
    if (at + 1 + length > data.size()) throw LoadError::truncated(name + " payload");
    const std::string_view text = data.substr(at + 1, length);
    if (!unicode::isValidUtf8(text)) throw LoadError::truncated(name + " utf8");
    readings.emplace_back(text);
    at += 1 + length;
  }
  return readings;
}

}  // namespace

MandarinPinyinDict::LoadError MandarinPinyinDict::LoadError::truncated(const std::string& what) {
  return LoadError(Case::truncated, Kind::modelLoadFailed, "Mandarin G2P dict " + what + " is truncated",
                   platform::caseForm("truncated", what), what);
}

MandarinPinyinDict::MandarinPinyinDict(Phrases phrases, Singles singles) {
  auto data = std::make_shared<Data>(Data{std::move(phrases), std::move(singles), 1});
  for (const auto& [key, readings] : data->phrases) {
    data->maxPhraseCharCount =
        std::max(data->maxPhraseCharCount, static_cast<std::int64_t>(unicode::characters(key).size()));
  }
  data_ = std::move(data);
}

MandarinPinyinDict::Singles MandarinPinyinDict::parseSingles(std::string_view data) {
  Singles out;
  std::size_t at = 0;
  while (at < data.size()) {
    if (data.size() - at < 5) throw LoadError::truncated("singles");
    const std::uint32_t cp = mandarin_le::u32(data, at);
    const std::size_t n = mandarin_le::u8(data, at + 4);
    at += 5;
    out.insert_or_assign(cp, readReadings(data, at, n, "singles pinyin"));
  }
  return out;
}

MandarinPinyinDict::Phrases MandarinPinyinDict::parsePhrases(std::string_view data) {
  Phrases out;
  std::size_t at = 0;
  while (at < data.size()) {
    if (data.size() - at < 3) throw LoadError::truncated("phrases");
    const std::size_t length = mandarin_le::u16(data, at);
    if (at + 2 + length + 1 > data.size()) throw LoadError::truncated("phrases payload");
    const std::string_view phrase = data.substr(at + 2, length);
    if (!unicode::isValidUtf8(phrase)) throw LoadError::truncated("phrases utf8");
    const std::size_t n = mandarin_le::u8(data, at + 2 + length);
    at += 3 + length;
    out.insert_or_assign(std::string(phrase), readReadings(data, at, n, "phrases pinyin"));
  }
  return out;
}

MandarinPinyinDict MandarinPinyinDict::load(const std::filesystem::path& singlesFile,
                                            const std::filesystem::path& phrasesFile) {
  Singles singles = parseSingles(readFileContents(singlesFile));
  Phrases phrases = parsePhrases(readFileContents(phrasesFile));
  return MandarinPinyinDict(std::move(phrases), std::move(singles));
}

}  // namespace sonveil
