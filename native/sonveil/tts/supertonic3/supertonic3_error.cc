#include "sonveil/tts/supertonic3/supertonic3_error.h"

#include "sonveil/tts/common/shape_text.h"
#include "sonveil/tts/supertonic3/supertonic3_constants.h"

namespace sonveil {

std::string Supertonic3Error::listNotation(const std::vector<int64_t>& values) { return shapeText(values); }

Supertonic3Error Supertonic3Error::unsupportedLanguage(const std::string& code) {
  std::string available;
  for (auto c : Supertonic3Constants::availableLanguages) {
    if (!available.empty()) available += ", ";
    available += c;
  }
  return Supertonic3Error(Case::unsupportedLanguage, Kind::invalidInput,
                          "Supertonic3 unsupported language '" + code + "'. Available: " + available,
                          platform::caseForm("unsupportedLanguage", code), code);
}

Supertonic3Error Supertonic3Error::voiceStyleLoadFailed(const std::string& path, const std::string& underlying) {
  return withTexts(Case::voiceStyleLoadFailed, Kind::modelLoadFailed, "voiceStyleLoadFailed",
                   "Supertonic3 voice style load failed at " + path + ": " + underlying, path, underlying);
}

Supertonic3Error Supertonic3Error::voiceStyleShapeMismatch(const std::string& component,
                                                           const std::vector<int64_t>& expected,
                                                           const std::vector<int64_t>& got) {
  Supertonic3Error e(Case::voiceStyleShapeMismatch, Kind::modelLoadFailed,
                     "Supertonic3 voice style " + component + " shape mismatch: expected " + listNotation(expected) +
                         ", got " + listNotation(got),
                     "voiceStyleShapeMismatch(component: \"" + component + "\", expected: " + listNotation(expected) +
                         ", got: " + listNotation(got) + ")",
                     component);
  e.expectedDims_ = expected;
  e.gotDims_ = got;
  return e;
}

Supertonic3Error Supertonic3Error::unicodeIndexerLoadFailed(const std::string& detail) {
  return withText(Case::unicodeIndexerLoadFailed, Kind::modelLoadFailed, "unicodeIndexerLoadFailed",
                  "Supertonic3 unicode_indexer.json load failed: ", detail);
}

Supertonic3Error Supertonic3Error::configLoadFailed(const std::string& detail) {
  return withText(Case::configLoadFailed, Kind::modelLoadFailed, "configLoadFailed",
                  "Supertonic3 tts.json load failed: ", detail);
}

Supertonic3Error Supertonic3Error::textTooLong(int64_t charCount, int64_t maxLength) {
  Supertonic3Error e(Case::textTooLong, Kind::invalidInput,
                     "Supertonic3 input chunk has " + std::to_string(charCount) + " chars; max chunk length is " +
                         std::to_string(maxLength) + ".",
                     "textTooLong(charCount: " + std::to_string(charCount) +
                         ", maxLength: " + std::to_string(maxLength) + ")");
  e.charCount_ = charCount;
  e.maxLength_ = maxLength;
  return e;
}

Supertonic3Error Supertonic3Error::invalidTensorShape(const std::string& stage, const std::string& expected,
                                                      const std::string& got) {
  Supertonic3Error e = invalidTensorShapeOf("Supertonic3", stage, expected, got);
  e.got_ = got;
  return e;
}

Supertonic3Error Supertonic3Error::notInitialized() {
  return bare(Case::notInitialized, Kind::notInitialized, "notInitialized",
              "Supertonic3 manager has not been initialized. Call initialize() first.");
}

Supertonic3Error Supertonic3Error::emptyText() {
  return bare(Case::emptyText, Kind::invalidInput, "emptyText", "Supertonic3 received empty text after normalization.");
}

}  // namespace sonveil
