#include "sonveil/tts/supertonic3/supertonic3_error.h"

#include "sonveil/tts/supertonic3/supertonic3_constants.h"

namespace sonveil {

std::string Supertonic3Error::listNotation(const std::vector<int64_t>& values) {
  std::string out = "[";
  for (size_t i = 0; i < values.size(); ++i) {
    if (i > 0) out += ", ";
    out += std::to_string(values[i]);
  }
  return out + "]";
}

Supertonic3Error Supertonic3Error::modelFileNotFound(const std::string& fileName) {
  Supertonic3Error e(Case::modelFileNotFound, "Supertonic3 model file not found: " + fileName,
                     platform::caseForm("modelFileNotFound", fileName));
  e.subject_ = fileName;
  return e;
}

Supertonic3Error Supertonic3Error::corruptedModel(const std::string& fileName, const std::string& underlying) {
  Supertonic3Error e(Case::corruptedModel,
                     "Supertonic3 model appears corrupted: " + fileName + " (" + underlying + ")",
                     platform::caseForm("corruptedModel", fileName, underlying));
  e.subject_ = fileName;
  e.underlying_ = underlying;
  return e;
}

Supertonic3Error Supertonic3Error::downloadFailed(const std::string& detail) {
  Supertonic3Error e(Case::downloadFailed, "Supertonic3 download failed: " + detail,
                     platform::caseForm("downloadFailed", detail));
  e.subject_ = detail;
  return e;
}

Supertonic3Error Supertonic3Error::unsupportedLanguage(const std::string& code) {
  std::string available;
  for (auto c : Supertonic3Constants::availableLanguages) {
    if (!available.empty()) available += ", ";
    available += c;
  }
  Supertonic3Error e(Case::unsupportedLanguage,
                     "Supertonic3 unsupported language '" + code + "'. Available: " + available,
                     platform::caseForm("unsupportedLanguage", code));
  e.subject_ = code;
  return e;
}

Supertonic3Error Supertonic3Error::voiceStyleLoadFailed(const std::string& path, const std::string& underlying) {
  Supertonic3Error e(Case::voiceStyleLoadFailed,
                     "Supertonic3 voice style load failed at " + path + ": " + underlying,
                     platform::caseForm("voiceStyleLoadFailed", path, underlying));
  e.subject_ = path;
  e.underlying_ = underlying;
  return e;
}

Supertonic3Error Supertonic3Error::voiceStyleShapeMismatch(const std::string& component,
                                                           const std::vector<int64_t>& expected,
                                                           const std::vector<int64_t>& got) {
  Supertonic3Error e(Case::voiceStyleShapeMismatch,
                     "Supertonic3 voice style " + component + " shape mismatch: expected " + listNotation(expected) +
                         ", got " + listNotation(got),
                     "voiceStyleShapeMismatch(component: \"" + component + "\", expected: " + listNotation(expected) +
                         ", got: " + listNotation(got) + ")");
  e.subject_ = component;
  e.expectedDims_ = expected;
  e.gotDims_ = got;
  return e;
}

Supertonic3Error Supertonic3Error::unicodeIndexerLoadFailed(const std::string& detail) {
  Supertonic3Error e(Case::unicodeIndexerLoadFailed, "Supertonic3 unicode_indexer.json load failed: " + detail,
                     platform::caseForm("unicodeIndexerLoadFailed", detail));
  e.subject_ = detail;
  return e;
}

Supertonic3Error Supertonic3Error::configLoadFailed(const std::string& detail) {
  Supertonic3Error e(Case::configLoadFailed, "Supertonic3 tts.json load failed: " + detail,
                     platform::caseForm("configLoadFailed", detail));
  e.subject_ = detail;
  return e;
}

Supertonic3Error Supertonic3Error::textTooLong(int64_t charCount, int64_t maxLength) {
  Supertonic3Error e(Case::textTooLong,
                     "Supertonic3 input chunk has " + std::to_string(charCount) + " chars; max chunk length is " +
                         std::to_string(maxLength) + ".",
                     "textTooLong(charCount: " + std::to_string(charCount) +
                         ", maxLength: " + std::to_string(maxLength) + ")");
  e.charCount_ = charCount;
  e.maxLength_ = maxLength;
  return e;
}

Supertonic3Error Supertonic3Error::inferenceFailed(const std::string& stage, const std::string& underlying) {
  Supertonic3Error e(Case::inferenceFailed, "Supertonic3 " + stage + " inference failed: " + underlying,
                     platform::caseForm("inferenceFailed", stage, underlying));
  e.subject_ = stage;
  e.underlying_ = underlying;
  return e;
}

Supertonic3Error Supertonic3Error::invalidTensorShape(const std::string& stage, const std::string& expected,
                                                      const std::string& got) {
  Supertonic3Error e(Case::invalidTensorShape,
                     "Supertonic3 " + stage + " tensor shape mismatch: expected " + expected + ", got " + got,
                     "invalidTensorShape(stage: \"" + stage + "\", expected: \"" + expected + "\", got: \"" + got +
                         "\")");
  e.subject_ = stage;
  e.underlying_ = expected;
  e.got_ = got;
  return e;
}

Supertonic3Error Supertonic3Error::notInitialized() {
  return {Case::notInitialized, "Supertonic3 manager has not been initialized. Call initialize() first.",
          "notInitialized"};
}

Supertonic3Error Supertonic3Error::emptyText() {
  return {Case::emptyText, "Supertonic3 received empty text after normalization.", "emptyText"};
}

}  // namespace sonveil
