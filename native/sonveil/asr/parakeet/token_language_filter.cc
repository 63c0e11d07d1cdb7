#include "sonveil/asr/parakeet/token_language_filter.h"

#include "sonveil/asr/common/asr_constants.h"

#include <cmath>
#include <string>
#include <utility>

namespace sonveil {
namespace {

// Next scalar of UTF-8 text; malformed bytes read as U+FFFD, which no script holds.
char32_t nextScalar(std::string_view text, size_t& i) {
  const auto byte = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
  const unsigned char lead = byte(i);
  size_t length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 0;
  if (length == 0 || i + length > text.size()) {
    ++i;
    return 0xFFFD;
  }
  char32_t scalar = length == 1 ? lead : lead & (0x7F >> length);
  for (size_t k = 1; k < length; ++k) {
    if ((byte(i + k) & 0xC0) != 0x80) {
      ++i;
      return 0xFFFD;
    }
    scalar = (scalar << 6) | (byte(i + k) & 0x3F);
  }
  i += length;
  return scalar;
}

bool isAsciiLetter(char32_t c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

bool inScript(char32_t c, Script script) {
  switch (script) {
    case Script::latin:
      return (c >= 0x20 && c <= 0x7F) || (c >= 0xA0 && c <= 0xFF) || (c >= 0x100 && c <= 0x24F) ||
             (c >= 0x300 && c <= 0x36F) || (c >= 0x1E00 && c <= 0x1EFF);
    case Script::cyrillic:
      return (c >= 0x400 && c <= 0x4FF) || (c >= 0x20 && c <= 0x7F && !isAsciiLetter(c));
    case Script::greek:
      return (c >= 0x300 && c <= 0x3FF) || (c >= 0x1F00 && c <= 0x1FFF) || (c >= 0x20 && c <= 0x7F && !isAsciiLetter(c));
  }
  return false;
}

}  // namespace

bool TokenLanguageFilter::matches(std::string_view text, Script script) {
  for (size_t i = 0; i < text.size();) {
    if (!inScript(nextScalar(text, i), script)) return false;
  }
  return true;
}

std::optional<std::pair<int64_t, float>> TokenLanguageFilter::filterTopK(const std::vector<int64_t>& topKIds,
                                                                         const std::vector<float>& topKLogits,
                                                                         const ParakeetVocabulary& vocabulary,
                                                                         Script preferredScript) {
  const size_t n = std::min(topKIds.size(), topKLogits.size());
  if (n == 0) return std::nullopt;
  std::optional<size_t> best;
  for (size_t j = 0; j < n; ++j) {
    if (vocabulary.empty()) break;
    auto it = vocabulary.find(topKIds[j]);
    if (it == vocabulary.end()) continue;
    const std::string stripped = replacingWordBoundaryMarks(it->second, "");
    if (!stripped.empty() && !matches(stripped, preferredScript)) continue;
    if (!best || topKLogits[j] > topKLogits[*best]) best = j;
  }
  if (!best) return std::nullopt;
  float m = topKLogits[0];
  for (size_t j = 1; j < n; ++j) m = std::max(m, topKLogits[j]);
  float probability = 0;
  if (std::isfinite(m)) {
    float sum = 0;
    for (size_t j = 0; j < n; ++j) sum += std::exp(topKLogits[j] - m);
    if (sum > 0) {
      probability = std::min(std::exp(topKLogits[*best] - m) / sum, 1.0f);
      if (!(probability >= 0)) probability = 0;
    }
  }
  return std::make_pair(topKIds[*best], probability);
}

}  // namespace sonveil
