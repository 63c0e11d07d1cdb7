#include <algorithm>
#include <vector>

#include "sonveil/asr/vocabulary/vocabulary_rescorer.h"
#include "sonveil/asr/vocabulary/vocabulary_unicode.h"
#include "sonveil/runtime/system_info.h"

namespace sonveil {

namespace vu = vocab_unicode;

namespace {

// Plain ASCII has one character per byte (but for CR LF) and no case mapping or canonical
// equivalence beyond A-Z: the common case takes no trip through ICU.
bool isPlainAscii(std::string_view text) {
  for (size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c >= 0x80 || (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n')) return false;
  }
  return true;
}

std::string asciiLowercased(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

char asciiLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Edit distance of two ASCII texts, letters compared without case, on two rows of the table: the
// rescoring compares every word with every term, and copying both texts and building the whole
// table each time was most of its cost.
size_t asciiDistanceIgnoringCase(std::string_view a, std::string_view b) {
  if (a.empty()) return b.size();
  if (b.empty()) return a.size();
  std::vector<size_t> row(b.size() + 1);
  for (size_t j = 0; j <= b.size(); ++j) row[j] = j;
  for (size_t i = 1; i <= a.size(); ++i) {
    size_t diagonal = row[0];
    row[0] = i;
    const char ai = asciiLower(a[i - 1]);
    for (size_t j = 1; j <= b.size(); ++j) {
      const size_t above = row[j];
      row[j] = std::min({above + 1, row[j - 1] + 1, diagonal + (ai == asciiLower(b[j - 1]) ? 0 : 1)});
      diagonal = above;
    }
  }
  return row[b.size()];
}

}  // namespace

std::string VocabularyRescorer::normalizeForSimilarity(std::string_view text) {
  if (isPlainAscii(text)) {
    std::string out;
    bool separated = true;
    for (char c : asciiLowercased(text)) {
      if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '\'' || c == '-') {
        out += c;
        separated = false;
      } else if (c == ' ' || c == '\t' || c == '\n') {
        if (!separated && !out.empty()) out += ' ';
        separated = true;
      }
    }
    while (!out.empty() && out.back() == ' ') out.pop_back();
    return out;
  }
  const std::string lower = vu::lowercased(text);
  std::string out;
  bool separated = true;
  for (char32_t c : vu::scalars(lower)) {
    if (vu::isLetter(c) || vu::isMark(c) || vu::isNumber(c) || c == U'\'' || c == U'-') {
      vu::appendUtf8(out, c);
      separated = false;
    } else if (c == U' ' || c == U'\t' || c == U'\n') {
      if (!separated && !out.empty()) out += ' ';
      separated = true;
    }
    // Everything else is dropped without splitting the word.
  }
  return vu::trimmingWhiteSpace(out);
}

float VocabularyRescorer::stringSimilarity(std::string_view a, std::string_view b) {
  if (isPlainAscii(a) && isPlainAscii(b)) {
    const size_t longest = std::max(a.size(), b.size());
    if (longest < 1) return 1.0f;
    const size_t distance = asciiDistanceIgnoringCase(a, b);
    return 1.0f - static_cast<float>(distance) / static_cast<float>(longest);
  }
  const std::string lowerA = vu::lowercased(a);
  const std::string lowerB = vu::lowercased(b);
  const size_t longest = std::max(vu::characterCount(lowerA), vu::characterCount(lowerB));
  if (longest < 1) return 1.0f;
  const size_t distance = StringUtils::levenshteinDistance(lowerA, lowerB);
  return 1.0f - static_cast<float>(distance) / static_cast<float>(longest);
}

std::vector<VocabularyRescorer::NormalizedForm> VocabularyRescorer::normalizedForms(
    const std::string& canonicalTerm, const std::vector<std::string>& aliases) {
  std::vector<std::pair<const std::string*, std::optional<std::string>>> entries{{&canonicalTerm, std::nullopt}};
  for (const auto& alias : aliases) entries.emplace_back(&alias, alias);
  std::vector<NormalizedForm> forms;
  for (const auto& [text, alias] : entries) {
    std::string normalized = normalizeForSimilarity(*text);
    if (normalized.empty()) continue;
    if (std::any_of(forms.begin(), forms.end(), [&](const NormalizedForm& f) { return f.normalized == normalized; })) {
      continue;
    }
    int64_t words = 0;
    size_t start = 0;
    for (;;) {
      const size_t space = normalized.find(' ', start);
      if ((space == std::string::npos ? normalized.size() : space) > start) ++words;
      if (space == std::string::npos) break;
      start = space + 1;
    }
    forms.push_back({std::move(normalized), words, alias});
  }
  return forms;
}

std::vector<VocabularyRescorer::NormalizedForm> VocabularyRescorer::buildNormalizedForms(
    const CustomVocabularyTerm& term) const {
  std::vector<std::string> aliases;
  for (const auto& other : vocabulary_.terms) {
    if (other.textLowercased() == term.textLowercased() && other.aliases()) {
      aliases.insert(aliases.end(), other.aliases()->begin(), other.aliases()->end());
    }
  }
  if (term.aliases()) aliases.insert(aliases.end(), term.aliases()->begin(), term.aliases()->end());
  return normalizedForms(term.text(), aliases);
}

std::unordered_set<std::string> VocabularyRescorer::buildVocabularyNormalizedSet() const {
  std::unordered_set<std::string> set;
  auto add = [&](const std::string& text) {
    std::string normalized = normalizeForSimilarity(text);
    if (!normalized.empty()) set.insert(std::move(normalized));
  };
  for (const auto& term : vocabulary_.terms) {
    add(term.text());
    if (term.aliases()) {
      for (const auto& alias : *term.aliases()) add(alias);
    }
  }
  return set;
}

}  // namespace sonveil
