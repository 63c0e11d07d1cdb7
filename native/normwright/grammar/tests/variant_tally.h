#pragma once

// Generated variants of a class's written forms, checked against their expected readings and
// counted per class: the figures printed at the end show how far each class's rules hold beyond
// the cases they were built from.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "normwright/grammar/tests/spelled_numbers.h"

namespace normwright::grammar::testing {

class VariantTally {
 public:
  explicit VariantTally(std::string language) : language_(std::move(language)) {}
  VariantTally(const VariantTally&) = delete;
  VariantTally& operator=(const VariantTally&) = delete;
  ~VariantTally() {
    for (const auto& [cls, count] : counts_)
      std::printf("%s %-12s %4d variants, %d wrong\n", language_.c_str(), cls.c_str(), count.first, count.second);
  }

  // Letters compared as squashed() has them (ICU joins words the conventions space), and the
  // mark that ends the text, which a sentence must keep.
  // With NORMWRIGHT_VARIANTS naming a file, each case is also written there, as ExactTally does.
  void check(const std::string& cls, const std::string& written, const std::string& got, const std::string& want) {
    if (const char* file = std::getenv("NORMWRIGHT_VARIANTS")) {
      std::ofstream(file, std::ios::app) << language_ << '\t' << cls << '\t' << written << '\t' << want << '\n';
    }
    auto& count = counts_[cls];
    ++count.first;
    if (squashed(got) == squashed(want) && lastMark(got) == lastMark(want)) return;
    ++count.second;
    ADD_FAILURE() << language_ << " " << cls << ": " << written << "\n  got:  " << got << "\n  want: " << want;
  }

 private:
  static char lastMark(std::string_view text) {
    const char last = text.empty() ? ' ' : text.back();
    return last == '.' || last == ',' || last == '?' || last == '!' ? last : ' ';
  }

  std::string language_;
  std::map<std::string, std::pair<int, int>> counts_;
};

// Readings of generated variants compared whole (case, spacing and marks), counted per class.
// `canonical` takes out a liberty both sides may take (nothing, by default).
class ExactTally {
 public:
  using Normalize = std::string (*)(std::string_view);
  using Canonical = std::string (*)(std::string);
  ExactTally(std::string language, Normalize normalize, Canonical canonical = nullptr)
      : language_(std::move(language)), normalize_(normalize), canonical_(canonical) {}
  ExactTally(const ExactTally&) = delete;
  ExactTally& operator=(const ExactTally&) = delete;
  ~ExactTally() {
    for (const auto& [cls, count] : counts_)
      std::printf("%s %-12s %4d variants, %d wrong\n", language_.c_str(), cls.c_str(), count.first, count.second);
  }

  // With NORMWRIGHT_VARIANTS naming a file, each case is also written there, as expectVariants does.
  void check(const std::string& cls, const std::string& written, const std::string& want) {
    if (const char* file = std::getenv("NORMWRIGHT_VARIANTS")) {
      std::ofstream(file, std::ios::app) << language_ << '\t' << cls << '\t' << written << '\t' << want << '\n';
    }
    const std::string got = normalize_(written);
    auto& count = counts_[cls];
    ++count.first;
    if (canonical_ ? canonical_(got) == canonical_(want) : got == want) return;
    ++count.second;
    ADD_FAILURE() << language_ << " " << cls << ": " << written << "\n  got:  " << got << "\n  want: " << want;
  }

 private:
  std::string language_;
  Normalize normalize_;
  Canonical canonical_;
  std::map<std::string, std::pair<int, int>> counts_;
};

// Sentences of words and marks with one number among them, for properties that must hold
// whatever is around a number: `pick(k)` draws below k.
struct Mixture {
  std::vector<std::string> fillers;
  std::vector<std::string> marks;
  std::vector<std::string> gaps;
  std::vector<std::pair<std::string, std::string>> around;  // written before and after the number
};

template <typename Pick>
std::string mixtureSentence(const Mixture& m, const std::string& number, Pick&& pick) {
  std::string text;
  for (size_t w = 0, count = 2 + pick(5); w < count; ++w) {
    text += m.fillers[pick(m.fillers.size())];
    text += pick(4) == 0 ? m.marks[pick(m.marks.size())] + " " : m.gaps[pick(m.gaps.size())];
  }
  const auto& [before, after] = m.around[pick(m.around.size())];
  text += before + number + after;
  for (size_t w = 0, count = pick(4); w < count; ++w) text += m.gaps[pick(m.gaps.size())] + m.fillers[pick(m.fillers.size())];
  return text;
}

// A number of three to ten digits that is no year.
template <typename Pick>
int64_t mixtureNumber(Pick&& pick) {
  for (;;) {
    int64_t magnitude = 100;
    for (size_t e = pick(8); e > 0; --e) magnitude *= 10;
    const int64_t n = magnitude + static_cast<int64_t>(pick(static_cast<size_t>(magnitude * 9)));
    if (n < 1000 || n >= 3000) return n;
  }
}

}  // namespace normwright::grammar::testing
