#include "sonveil/tts/frontend/ssml/icu_regex.h"

#include <unicode/regex.h>
#include <unicode/utext.h>

#include <cstdio>
#include <cstdlib>

namespace sonveil::regex {
namespace {

struct UTextCloser {
  void operator()(UText* text) const { utext_close(text); }
};

// Runs `visit` for each match until it returns false.
template <typename Visit>
void forEachMatch(const icu::RegexPattern& pattern, std::string_view text, Visit visit) {
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<UText, UTextCloser> utext(
      utext_openUTF8(nullptr, text.data(), static_cast<int64_t>(text.size()), &status));
  std::unique_ptr<icu::RegexMatcher> matcher(pattern.matcher(status));
  if (U_FAILURE(status)) return;
  matcher->reset(utext.get());
  while (matcher->find(status) && U_SUCCESS(status)) {
    Match match;
    const int32_t count = matcher->groupCount();
    for (int32_t g = 0; g <= count; ++g) {
      Group group;
      const int64_t begin = matcher->start64(g, status);
      const int64_t end = matcher->end64(g, status);
      if (U_SUCCESS(status) && begin >= 0) {
        group = {static_cast<std::size_t>(begin), static_cast<std::size_t>(end), true};
      }
      status = U_ZERO_ERROR;
      match.groups.push_back(group);
    }
    if (!visit(std::move(match))) return;
  }
}

}  // namespace

Regex::Regex(std::string_view pattern, std::uint32_t flags) {
  uint32_t icuFlags = 0;
  if (flags & caseInsensitive) icuFlags |= UREGEX_CASE_INSENSITIVE;
  if (flags & multiline) icuFlags |= UREGEX_MULTILINE;
  UParseError parseError;
  UErrorCode status = U_ZERO_ERROR;
  pattern_.reset(icu::RegexPattern::compile(
      icu::UnicodeString::fromUTF8(icu::StringPiece(pattern.data(), static_cast<int32_t>(pattern.size()))),
      icuFlags, parseError, status));
  if (U_FAILURE(status)) {
    std::fprintf(stderr, "regular expression does not compile (%s): %.*s\n", u_errorName(status),
                 static_cast<int>(pattern.size()), pattern.data());
    std::abort();
  }
}

Regex::~Regex() = default;

std::vector<Match> Regex::matches(std::string_view text) const {
  std::vector<Match> out;
  forEachMatch(*pattern_, text, [&](Match match) {
    out.push_back(std::move(match));
    return true;
  });
  return out;
}

std::optional<Match> Regex::firstMatch(std::string_view text) const {
  std::optional<Match> out;
  forEachMatch(*pattern_, text, [&](Match match) {
    out = std::move(match);
    return false;
  });
  return out;
}

std::string rewriteMatches(const Regex& regex, std::string_view text,
                           const std::function<std::optional<std::string>(const Match&)>& replace) {
  const std::vector<Match> found = regex.matches(text);
  std::string out(text);
  for (auto it = found.rbegin(); it != found.rend(); ++it) {
    const Group& whole = (*it)[0];
    if (auto replacement = replace(*it)) out.replace(whole.begin, whole.end - whole.begin, *replacement);
  }
  return out;
}

}  // namespace sonveil::regex
