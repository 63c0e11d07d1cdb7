#include "sonveil/tts/kokoro/mandarin/mandarin_tone_sandhi.h"

#include <algorithm>
#include <optional>

namespace sonveil {

using Syllables = std::vector<MandarinPinyinNormalizer::Syllable>;

namespace {

// 一 before tone 1, 2, 3 reads 4; before tone 4 it reads 2.
void applyYi(MandarinPinyinNormalizer::Syllable& yi, int nextTone) {
  if (nextTone >= 1 && nextTone <= 3) {
    yi.tone = 4;
  } else if (nextTone == 4) {
    yi.tone = 2;
  }
}

// Every maximal run of two or more third tones in [begin, end) keeps tone 3 only on its last.
void applyThirdRuns(Syllables& s, std::size_t begin, std::size_t end) {
  std::size_t i = begin;
  while (i < end) {
    if (s[i].tone != 3) {
      ++i;
      continue;
    }
    std::size_t j = i;
    while (j < end && s[j].tone == 3) ++j;
    for (std::size_t k = i; k + 1 < j; ++k) s[k].tone = 2;
    i = j;
  }
}

// The part of a word range inside a list of n syllables.
std::pair<std::size_t, std::size_t> clamped(const MandarinToneSandhiPOS::WordRange& r, std::size_t n) {
  const auto size = static_cast<std::ptrdiff_t>(n);
  const std::ptrdiff_t lo = std::clamp<std::ptrdiff_t>(r.first, 0, size);
  const std::ptrdiff_t hi = std::clamp<std::ptrdiff_t>(r.second, lo, size);
  return {static_cast<std::size_t>(lo), static_cast<std::size_t>(hi)};
}

}  // namespace

void MandarinToneSandhi::apply(Syllables& s) {
  if (s.size() < 2) return;
  // Changes only ever touch i-1, so s[i] still holds its original tone here.
  for (std::size_t i = 1; i < s.size(); ++i) {
    auto& prev = s[i - 1];
    const int tone = s[i].tone;
    if (prev.base == "bu" && prev.tone == 4 && tone == 4) {
      prev.tone = 2;
    } else if (prev.base == "yi" && prev.tone == 1) {
      applyYi(prev, tone);
    }
  }
  applyThirdRuns(s, 0, s.size());
}

void MandarinToneSandhiPOS::apply(Syllables& s, const std::vector<WordRange>& words,
                                  const std::vector<std::string>& tags) {
  if (s.size() < 2) return;
  applyBuYi(s, words, tags);
  applyThird(s, words);
}

void MandarinToneSandhiPOS::applyBuYi(Syllables& s, const std::vector<WordRange>& words,
                                      const std::vector<std::string>& tags) {
  if (s.size() < 2) return;
  std::vector<std::optional<std::size_t>> wordOf(s.size());
  for (std::size_t k = 0; k < words.size(); ++k) {
    const auto [lo, hi] = clamped(words[k], s.size());
    for (std::size_t p = lo; p < hi; ++p) wordOf[p] = k;
  }
  for (std::size_t i = 0; i + 1 < s.size(); ++i) {
    auto& cur = s[i];
    const auto& next = s[i + 1];
    if (cur.base == "bu" && cur.tone == 4 && next.tone == 4) {
      // 是不是: 不 between two identical syllables keeps tone 4.
      if (!(i > 0 && s[i - 1].base == next.base)) cur.tone = 2;
    } else if (cur.base == "yi" && cur.tone == 1) {
      const auto k = wordOf[i];
      const bool numeral = k && *k < tags.size() && words[*k].second - words[*k].first == 1 && tags[*k] == "m";
      if (!numeral) applyYi(cur, next.tone);
    }
  }
}

void MandarinToneSandhiPOS::applyThird(Syllables& s, const std::vector<WordRange>& words) {
  for (const auto& w : words) {
    const auto [lo, hi] = clamped(w, s.size());
    applyThirdRuns(s, lo, hi);
  }
  for (std::size_t k = 0; k + 1 < words.size(); ++k) {
    if (words[k].second <= words[k].first || words[k + 1].second <= words[k + 1].first) continue;
    const std::ptrdiff_t last = words[k].second - 1;
    const std::ptrdiff_t first = words[k + 1].first;
    const auto n = static_cast<std::ptrdiff_t>(s.size());
    if (last < 0 || last >= n || first < 0 || first >= n) continue;
    auto& a = s[static_cast<std::size_t>(last)];
    if (a.tone == 3 && s[static_cast<std::size_t>(first)].tone == 3) a.tone = 2;
  }
}

}  // namespace sonveil
