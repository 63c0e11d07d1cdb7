#include "normwright/itn/en/whitelist.h"

#include <vector>

#include "normwright/text/unicode_text.h"

namespace normwright::itn::en::whitelist {
namespace {

struct Replacement {
  std::string_view spoken;
  std::string_view written;
  bool whole_text;
};

const std::vector<Replacement>& REPLACEMENTS() {
  static const std::vector<Replacement> list = {
      {"l g a eleven fifty", "LGA 1150", false},
      {"p c i e x eight", "PCIe x8", true},
      {"s and p five hundred", "S&P 500", false},
      {"seven eleven", "7-eleven", false},
      {"cat five e", "CAT5e", true},
      {"c u d n n", "cuDNN", true},
      {"r t x", "RTX", true},
      {"for example", "e.g.", false},
      {"doctor", "dr.", false},
      {"misses", "mrs.", false},
      {"mister", "mr.", false},
      {"saint", "st.", false},
  };
  return list;
}

// Replaces the first occurrence of `spoken` in the lower-cased copy, in the copy itself.
bool replace_first(std::string& working, std::string_view spoken, std::string_view written) {
  const text::MappedLower mapped = text::to_lower_mapped(working);
  const std::size_t at = mapped.lower.find(spoken);
  if (at == std::string::npos) return false;
  const std::size_t begin = mapped.source[at].begin;
  const std::size_t end = mapped.source[at + spoken.size() - 1].end;
  std::string replacement(written);
  // "Doctor Visit" "Dr. Visit": a capital where the phrase starts stays a capital.
  if (text::is_upper_case_letter(text::decode_at(working, begin).value)) {
    replacement[0] = text::ascii_upper(replacement[0]);
  }
  working.replace(begin, end - begin, replacement);
  return true;
}

}  // namespace

std::optional<std::string> parse(std::string_view input) {
  const std::string lower = text::to_lower_full(input);
  const std::string_view lower_trimmed = text::trim_white_space(lower);
  std::string working(input);
  bool changed = false;
  for (const Replacement& entry : REPLACEMENTS()) {
    if (entry.whole_text) {
      if (lower_trimmed == entry.spoken) return std::string(entry.written);
      continue;
    }
    if (lower.find(entry.spoken) == std::string::npos) continue;
    changed = replace_first(working, entry.spoken, entry.written) || changed;
  }
  if (!changed) return std::nullopt;
  return working;
}

}  // namespace normwright::itn::en::whitelist
