#include "sonveil/tts/common/bpe_text.h"

#include <unicode/regex.h>
#include <unicode/unistr.h>

#include <stdexcept>

#include "sonveil/text/unicode_text.h"
#include "sonveil/tts/common/icu_utf8.h"

namespace sonveil::bpe_text {

struct Regex::Compiled {
  std::unique_ptr<icu::RegexPattern> pattern;
};

Regex::Regex(std::string_view pattern) : compiled_(std::make_unique<Compiled>()) {
  UErrorCode status = U_ZERO_ERROR;
  UParseError parseError;
  compiled_->pattern.reset(icu::RegexPattern::compile(toIcu(pattern), 0, parseError, status));
  if (U_FAILURE(status)) throw std::runtime_error("bad regular expression: " + std::string(pattern));
}

Regex::~Regex() = default;

std::vector<std::string> Regex::matches(std::string_view text) const {
  std::vector<std::string> out;
  icu::UnicodeString s = toIcu(text);
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<icu::RegexMatcher> m(compiled_->pattern->matcher(s, status));
  if (U_FAILURE(status)) throw std::runtime_error("regular expression matcher unavailable");
  while (m->find(status) && U_SUCCESS(status)) {
    int32_t start = m->start(status);
    int32_t end = m->end(status);
    if (U_FAILURE(status)) break;
    if (end > start) out.push_back(fromIcu(s.tempSubStringBetween(start, end)));
  }
  return out;
}

std::array<std::string, 256> byteCharacters() {
  std::array<std::string, 256> table;
  char32_t next = 0x100;
  for (int b = 0; b < 256; ++b) {
    const bool printable = (b >= 33 && b <= 126) || (b >= 161 && b <= 172) || (b >= 174 && b <= 255);
    const char32_t c = printable ? static_cast<char32_t>(b) : next++;
    table[static_cast<std::size_t>(b)] = unicode::utf8(std::u32string_view(&c, 1));
  }
  return table;
}

}  // namespace sonveil::bpe_text
