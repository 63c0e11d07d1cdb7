// The Mandarin front end's tables. The first byte picks one: 0 the polyphone catalogue (the
// rest as its text); 1 the Jieba HMM tables (start, transition and emission as length-prefixed
// pieces, then text to segment); 2 the pinyin dictionary (the singles file as a piece, then
// the phrases file); 3 a custom lexicon (the rest as its text).
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>

#include "fuzz/fuzz_support.h"
#include "sonveil/text/unicode_text.h"
#include "sonveil/tts/kokoro/mandarin/mandarin_custom_lexicon.h"
#include "sonveil/tts/kokoro/mandarin/mandarin_jieba_hmm.h"
#include "sonveil/tts/kokoro/mandarin/mandarin_pinyin_dict.h"
#include "sonveil/tts/kokoro/mandarin/mandarin_polyphone_catalog.h"
#include "sonveil/tts/kokoro/variants/vorevo_rev_uvida.h"

namespace {

using namespace sonveil;

void polyphones(std::string_view text) {
  try {
    const MandarinPolyphoneCatalog catalog(text);
    for (const auto& [character, classes] : catalog.candidatesByChar()) {
      for (const int64_t label : classes) {
        if (!catalog.bopomofo(label) || !catalog.bopomofoDigitForm(label)) std::abort();
      }
    }
  } catch (const MandarinPolyphoneCatalog::LoadError&) {
  }
}

void jieba(std::string_view rest) {
  const std::string_view start = orvik::fuzz::takePiece(rest), trans = orvik::fuzz::takePiece(rest),
                         emit = orvik::fuzz::takePiece(rest);
  std::optional<MandarinJiebaHmm> hmm;
  try {
    hmm.emplace(MandarinJiebaHmmTables::decode(start, trans, emit));
  } catch (const MandarinJiebaHmmTables::LoadError&) {
    return;
  }
  // Never fails; the words of valid text put back together are the text.
  std::string joined;
  for (const auto& word : hmm->segment(rest)) joined += word;
  if (unicode::isValidUtf8(rest) && joined != rest) std::abort();
}

void pinyin(std::string_view rest) {
  const std::string_view singles = orvik::fuzz::takePiece(rest);
  try {
    MandarinPinyinDict::parseSingles(singles);
  } catch (const MandarinPinyinDict::LoadError&) {
  }
  try {
    MandarinPinyinDict::parsePhrases(rest);
  } catch (const MandarinPinyinDict::LoadError&) {
  }
}

void customLexicon(std::string_view text) {
  try {
    MandarinCustomLexicon::parse(text);
  } catch (const VorevoRevUvida&) {
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const std::string_view rest(reinterpret_cast<const char*>(data) + 1, size - 1);
  switch (data[0] % 4) {
    case 0: polyphones(rest); break;
    case 1: jieba(rest); break;
    case 2: pinyin(rest); break;
    default: customLexicon(rest); break;
  }
  return 0;
}
