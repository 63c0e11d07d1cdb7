// Recognition vocabulary files. The first byte picks the reader; the rest is the file.
// 0: a custom vocabulary, JSON or line format by its first byte; 1: the line format;
// 2: an ARPA language model, then scored on words and pairs of its own text.
#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "fuzz/quiet_logs.h"
#include "platform/base/error.h"
#include "sonveil/asr/ctc/arpa_language_model.h"
#include "sonveil/asr/vocabulary/custom_vocabulary.h"

namespace {

void customVocabulary(std::string_view bytes, bool lineFormat) {
  const auto file = orvik::fuzz::scratch() / "vocabulary.txt";
  orvik::fuzz::writeFile(file, bytes);
  try {
    const auto context = lineFormat ? sonveil::CustomVocabularyContext::loadFromSimpleFormat(file)
                                    : sonveil::CustomVocabularyContext::loadVocabularyFile(file);
    for (const auto& term : context.terms) sonveil::CustomVocabularyContext::sanitizeVocabularyTerm(term.text());
  } catch (const nlohmann::json::exception&) {  // JSON errors pass on
  } catch (const platform::Error&) {
  }
}

void arpa(std::string_view bytes) {
  const auto file = orvik::fuzz::scratch() / "model.arpa";
  orvik::fuzz::writeFile(file, bytes);
  std::optional<sonveil::ARPALanguageModel> model;
  try {
    model.emplace(sonveil::ARPALanguageModel::load(file));
  } catch (const sonveil::ARPAError&) {
    return;
  }
  std::vector<std::string> words;
  size_t at = 0;
  while (at < bytes.size() && words.size() < 64) {
    size_t end = bytes.find_first_of(" \t\n", at);
    if (end == std::string_view::npos) end = bytes.size();
    if (end > at) words.emplace_back(bytes.substr(at, end - at));
    at = end + 1;
  }
  for (size_t k = 0; k < words.size(); ++k) {
    model->score(words[k]);
    if (k > 0) model->score(words[k], words[k - 1]);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const std::string_view rest(reinterpret_cast<const char*>(data) + 1, size - 1);
  switch (data[0] % 3) {
    case 0: customVocabulary(rest, false); break;
    case 1: customVocabulary(rest, true); break;
    default: arpa(rest); break;
  }
  return 0;
}
