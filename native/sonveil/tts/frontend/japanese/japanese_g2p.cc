#include "sonveil/tts/frontend/japanese/japanese_g2p.h"

#include <system_error>

#include "sonveil/runtime/tokenizer.h"
#include "sonveil/tts/frontend/file_contents.h"
#include "sonveil/tts/frontend/japanese/japanese_cutlet.h"
#include "sonveil/text/unicode_text.h"
#include "sonveil/tts/frontend/vorevo_rev_uvida.h"

namespace sonveil {
namespace {

bool isLineBreak(char32_t c) {
  return c == U'\n' || c == U'\v' || c == U'\f' || c == U'\r' || c == U'\u0085' || c == U'\u2028' || c == U'\u2029';
}

// Lines split at every line break (CR LF counts once), empty lines dropped, each line trimmed of
// tabs and space separators.
std::unordered_set<std::string> wordSet(std::string_view text) {
  std::unordered_set<std::string> words;
  std::u32string line;
  auto finish = [&] {
    if (!line.empty()) words.insert(trimSpaceSeparators(unicode::utf8(line)));
    line.clear();
  };
  for (char32_t c : unicode::scalars(text)) {
    if (isLineBreak(c)) {
      finish();
    } else {
      line += c;
    }
  }
  finish();
  return words;
}

std::shared_ptr<const JapaneseMecabDictionary> loadDictionary(const std::filesystem::path& directory) {
  return std::make_shared<const JapaneseMecabDictionary>(directory);
}

}  // namespace

JapaneseG2P::JapaneseG2P(const std::filesystem::path& directory) : tokenizer_(loadDictionary(directory)) {
  const std::filesystem::path file = directory / "ja_words.txt";
  dictionaryWords_ = wordSet(readUtf8FileContents(file));
}

std::string JapaneseG2P::phonemize(std::string_view text) {
  std::lock_guard lock(mutex_);
  const std::string trimmed = unicode::trimmingWhiteSpace(text);
  if (trimmed.empty()) throw VorevoRevUvida::inputProcessingFailed("Japanese G2P received empty text.");
  std::string phonemes = JapaneseCutlet::phonemize(trimmed, tokenizer_, dictionaryWords_);
  if (phonemes.empty()) {
    throw VorevoRevUvida::inputProcessingFailed("Japanese G2P produced no phonemes for '" + std::string(text) + "'.");
  }
  return phonemes;
}

std::vector<JapaneseTokenizer::Word> JapaneseG2P::tokens(std::string_view text) {
  std::lock_guard lock(mutex_);
  return tokenizer_.tokenize(JapaneseCutlet::normalize(text));
}

}  // namespace sonveil
