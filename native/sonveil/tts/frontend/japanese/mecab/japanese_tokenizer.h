#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "sonveil/tts/frontend/japanese/mecab/japanese_mecab_dictionary.h"

namespace sonveil {

// Splits Japanese text into words: a lattice of dictionary words (common prefix search) and
// unknown words (by character category) over the UTF-8 bytes, and the least-cost path through
// it. Never fails; text no path crosses gives no words. Calls may run in parallel.
class JapaneseTokenizer {
 public:
  struct Word {
    std::string surface;
    std::string pron;  // second feature field; empty for unknown words
    std::string kana;  // third feature field; empty for unknown words
    std::int64_t charType = 0;  // default category of the first character
    bool isUnknown = false;
    bool operator==(const Word&) const = default;
  };

  explicit JapaneseTokenizer(std::shared_ptr<const JapaneseMecabDictionary> dictionary)
      : dictionary_(std::move(dictionary)) {}

  std::vector<Word> tokenize(std::string_view text) const;

  const JapaneseMecabDictionary& dictionary() const { return *dictionary_; }

 private:
  std::shared_ptr<const JapaneseMecabDictionary> dictionary_;
};

}  // namespace sonveil
