#include "sonveil/asr/cohere/cohere_asr_config.h"

#include "sonveil/runtime/raw_value_case.h"

namespace sonveil {

namespace {

using Language = CohereAsrConfig::Language;

struct LanguageRow {
  std::string_view rawValue;
  int64_t tokenId;
  std::string_view englishName;
};

constexpr std::array<LanguageRow, Language::count> kLanguages{{
    {"en", 62, "English"},
    {"fr", 69, "French"},
    {"de", 76, "German"},
    {"es", 169, "Spanish"},
    {"it", 97, "Italian"},
    {"pt", 149, "Portuguese"},
    {"nl", 60, "Dutch"},
    {"pl", 148, "Polish"},
    {"el", 77, "Greek"},
    {"ar", 28, "Arabic"},
    {"ja", 98, "Japanese"},
    {"zh", 50, "Chinese"},
    {"vi", 194, "Vietnamese"},
    {"ko", 110, "Korean"},
}};

const LanguageRow& rowOf(Language language) { return kLanguages[static_cast<std::size_t>(Language::Case(language))]; }

}  // namespace

const std::array<Language, Language::count>& Language::allCases() {
  static const std::array<Language, count> cases{english, french, german,  spanish,  italian,    portuguese, dutch,
                                                 polish,  greek,  arabic, japanese, chinese, vietnamese, korean};
  return cases;
}

std::optional<Language> Language::fromRawValue(std::string_view text) {
  return caseWithRawValue<Language>(text);
}

std::string_view Language::rawValue() const { return rowOf(*this).rawValue; }
int64_t Language::tokenId() const { return rowOf(*this).tokenId; }
std::string_view Language::englishName() const { return rowOf(*this).englishName; }

std::array<int64_t, 10> Language::promptSequence() const {
  using T = CohereAsrConfig::SpecialTokens;
  return {T::wordBoundary, T::startOfContext, T::startToken, T::emoUndefined, tokenId(), tokenId(),
          T::pnc,          T::noitn,          T::notimestamp, T::nodiarize};
}

CohereAsrError::CohereAsrError(Case c, const char* caseName, const char* prefix, std::string message)
    : platform::Error(prefix + message, platform::caseForm(caseName, message)), case_(c), message_(std::move(message)) {}

CohereAsrError CohereAsrError::modelNotFound(const std::string& message) {
  return {Case::modelNotFound, "modelNotFound", "Model not found: ", message};
}
CohereAsrError CohereAsrError::encodingFailed(const std::string& message) {
  return {Case::encodingFailed, "encodingFailed", "Encoding failed: ", message};
}
CohereAsrError CohereAsrError::decodingFailed(const std::string& message) {
  return {Case::decodingFailed, "decodingFailed", "Decoding failed: ", message};
}
CohereAsrError CohereAsrError::invalidInput(const std::string& message) {
  return {Case::invalidInput, "invalidInput", "Invalid input: ", message};
}
CohereAsrError CohereAsrError::generationFailed(const std::string& message) {
  return {Case::generationFailed, "generationFailed", "Generation failed: ", message};
}

}  // namespace sonveil
