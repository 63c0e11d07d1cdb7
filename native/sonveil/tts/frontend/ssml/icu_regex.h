#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <unicode/uversion.h>

U_NAMESPACE_BEGIN
class RegexPattern;
U_NAMESPACE_END

// ICU regular expressions over UTF-8 text, with match positions in bytes of that text.
namespace sonveil::regex {

struct Group {
  std::size_t begin = 0;
  std::size_t end = 0;
  bool matched = false;

  // The group's text; empty when the group took no part in the match.
  std::string_view in(std::string_view text) const {
    return matched ? text.substr(begin, end - begin) : std::string_view();
  }
};

struct Match {
  std::vector<Group> groups;  // groups[0] is the whole match
  const Group& operator[](std::size_t i) const { return groups[i]; }
};

class Regex {
 public:
  enum Flags : std::uint32_t { none = 0, caseInsensitive = 1, multiline = 2 };

  // A pattern that does not compile is a programming error: the process stops.
  explicit Regex(std::string_view pattern, std::uint32_t flags = none);
  ~Regex();
  Regex(const Regex&) = delete;
  Regex& operator=(const Regex&) = delete;

  // Every match over the whole text, left to right.
  std::vector<Match> matches(std::string_view text) const;
  std::optional<Match> firstMatch(std::string_view text) const;

 private:
  std::unique_ptr<icu::RegexPattern> pattern_;
};

// Collects the matches first, then rewrites a copy from the last match to the first:
// `replace` gives the new text of a whole match, or nothing to leave it as it is.
std::string rewriteMatches(const Regex& regex, std::string_view text,
                           const std::function<std::optional<std::string>(const Match&)>& replace);

}  // namespace sonveil::regex
