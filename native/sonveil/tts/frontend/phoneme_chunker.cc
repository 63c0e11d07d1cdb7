#include "sonveil/tts/frontend/phoneme_chunker.h"

#include <algorithm>

#include "sonveil/text/unicode_text.h"

namespace sonveil {
namespace {

struct Unit {
  std::string text;
  char32_t first = 0;
  bool single = false;  // one scalar
};

std::vector<Unit> splitUnits(std::string_view text, bool scalars) {
  std::vector<Unit> units;
  if (scalars) {
    for (char32_t c : unicode::scalars(text)) {
      Unit u;
      unicode::appendUtf8(u.text, c);
      u.first = c;
      u.single = true;
      units.push_back(std::move(u));
    }
    return units;
  }
  for (std::string& character : unicode::characters(text)) {
    const std::u32string s = unicode::scalars(character);
    Unit u;
    u.first = s.empty() ? 0 : s.front();
    u.single = s.size() == 1;
    u.text = std::move(character);
    units.push_back(std::move(u));
  }
  return units;
}

bool isSpace(const Unit& u) { return unicode::isWhiteSpace(u.first); }

std::string joinedTrimmed(const std::vector<Unit>& units, std::size_t from, std::size_t to) {
  std::string out;
  for (std::size_t i = from; i < to; ++i) out += units[i].text;
  return unicode::trimmingWhiteSpace(out);
}

}  // namespace

const std::set<char32_t>& PhonemeChunker::defaultBoundaryPunctuation() {
  static const std::set<char32_t> set{U',', U'.', U';', U':', U'!', U'?', U'\u2026', U'\u2014'};
  return set;
}

std::vector<std::string> PhonemeChunker::chunk(std::string_view text, int maxLength,
                                               const std::set<char32_t>& boundaryPunctuation,
                                               bool countsUnicodeScalars) {
  std::vector<std::string> chunks;
  const std::size_t limitUnits = static_cast<std::size_t>(std::max(1, maxLength));
  const std::vector<Unit> units = splitUnits(text, countsUnicodeScalars);
  const std::size_t n = units.size();
  if (n == 0) return chunks;
  if (n <= limitUnits) {
    std::string whole = unicode::trimmingWhiteSpace(text);
    if (!whole.empty()) chunks.push_back(std::move(whole));
    return chunks;
  }

  auto isBoundary = [&](const Unit& u) {
    return isSpace(u) || (u.single && boundaryPunctuation.count(u.first) != 0);
  };

  std::size_t start = 0;
  while (start < n && isSpace(units[start])) ++start;
  while (n - start > limitUnits) {
    const std::size_t limit = start + limitUnits;
    std::size_t end = limit;
    // The unit at `start` is never a cut point.
    for (std::size_t i = limit - 1; i > start; --i) {
      if (isBoundary(units[i])) {
        end = i + 1;
        break;
      }
    }
    std::string piece = joinedTrimmed(units, start, end);
    if (!piece.empty()) chunks.push_back(std::move(piece));
    start = end;
    while (start < n && isSpace(units[start])) ++start;
  }
  if (start < n) {
    std::string piece = joinedTrimmed(units, start, n);
    if (!piece.empty()) chunks.push_back(std::move(piece));
  }
  return chunks;
}

}  // namespace sonveil
