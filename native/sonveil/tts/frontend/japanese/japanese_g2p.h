#pragma once

#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "sonveil/tts/frontend/japanese/mecab/japanese_tokenizer.h"

namespace sonveil {

// The Japanese front end of the Kokoro Japanese voice, built from one asset directory: the MeCab
// dictionary (sys.dic, unk.dic, char.bin, matrix.bin) and the merge word list ja_words.txt.
// Unchanged after creation; calls run one at a time.
class JapaneseG2P {
 public:
  // Throws the dictionary's VorevoRevUvida.modelNotLoaded checks and the platform's file errors
  // (a missing ja_words.txt included).
  explicit JapaneseG2P(const std::filesystem::path& directory);

  // Throws VorevoRevUvida.inputProcessingFailed for blank input and for input without phonemes.
  std::string phonemize(std::string_view text);
  // The tokenizer's words for the normalized text.
  std::vector<JapaneseTokenizer::Word> tokens(std::string_view text);

  const std::unordered_set<std::string>& dictionaryWords() const { return dictionaryWords_; }

 private:
  std::mutex mutex_;
  JapaneseTokenizer tokenizer_;
  std::unordered_set<std::string> dictionaryWords_;
};

}  // namespace sonveil
