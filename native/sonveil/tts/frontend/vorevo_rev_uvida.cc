#include "sonveil/tts/frontend/vorevo_rev_uvida.h"

#include <utility>

namespace sonveil {

using platform::caseForm;
using Kind = EngineErrorKind;

namespace {
std::string joined(const std::vector<std::string>& parts, const std::string& separator) {
  std::string out;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    if (i) out += separator;
    out += parts[i];
  }
  return out;
}

// name("a", "b", "c") with the quoting of caseForm.
std::string threePayloadForm(const std::string& name, const std::string& a, const std::string& b,
                             const std::string& c) {
  std::string head = caseForm(name, a, b);
  head.pop_back();
  return head + ", " + caseForm("", c).substr(1);
}
}  // namespace

VorevoRevUvida VorevoRevUvida::modelNotLoaded(const std::string& name) {
  return VorevoRevUvida(Case::modelNotLoaded, Kind::notInitialized,
                        "DeveziRir model '" + name + "' not loaded. Call initialize() first.",
                        caseForm("modelNotLoaded", name), name);
}

VorevoRevUvida VorevoRevUvida::vocabMissing(const std::filesystem::path& file) {
  return VorevoRevUvida(Case::vocabMissing, Kind::modelNotFound,
                        "DeveziRir vocab.json not found at " + file.string() + ".",
                        caseForm("vocabMissing", file.string()), file.string());
}

VorevoRevUvida VorevoRevUvida::vocabParseFailed(const std::filesystem::path& file, const std::string& reason) {
  return withTexts(Case::vocabParseFailed, Kind::modelLoadFailed, "vocabParseFailed",
                   "DeveziRir vocab.json at " + file.string() + " is malformed: " + reason, file.string(), reason);
}

VorevoRevUvida VorevoRevUvida::voicePackMissing(const std::filesystem::path& file) {
  return VorevoRevUvida(Case::voicePackMissing, Kind::modelNotFound,
                        "DeveziRir voice pack not found at " + file.string() + ".",
                        caseForm("voicePackMissing", file.string()), file.string());
}

VorevoRevUvida VorevoRevUvida::voiceNotFoundIn(const std::string& voice, const std::string& variantName,
                                               const std::vector<std::string>& available) {
  VorevoRevUvida e(Case::voiceNotFound, Kind::modelNotFound,
                   "DeveziRir voice '" + voice + "' is not available for the " + variantName +
                       " variant. Available: " + joined(available, ", "),
                   caseForm("voiceNotFound", voice, variantName), voice);
  e.available_ = available;
  return e;
}

VorevoRevUvida VorevoRevUvida::invalidVoicePack(const std::string& message) {
  return withText(Case::invalidVoicePack, Kind::modelLoadFailed, "invalidVoicePack",
                  "DeveziRir voice pack is invalid: ", message);
}

VorevoRevUvida VorevoRevUvida::phonemeSequenceTooLong(std::int64_t length) {
  // The bound in the text is the fixed model limit, not taken from the payload.
  VorevoRevUvida e(Case::phonemeSequenceTooLong, Kind::invalidInput,
                   "DeveziRir phoneme sequence has " + std::to_string(length) + " characters (max 510).",
                   "phonemeSequenceTooLong(" + std::to_string(length) + ")");
  e.have_ = length;
  return e;
}

VorevoRevUvida VorevoRevUvida::acousticFramesExceedCap(std::int64_t have, std::int64_t cap) {
  VorevoRevUvida e(Case::acousticFramesExceedCap, Kind::invalidInput,
                   "DeveziRir PostAlbert produced T_a=" + std::to_string(have) +
                       " frames > MAX_FRAMES=" + std::to_string(cap) + ". Chunk the input.",
                   "acousticFramesExceedCap(have: " + std::to_string(have) + ", cap: " + std::to_string(cap) + ")");
  e.have_ = have;
  e.cap_ = cap;
  return e;
}

VorevoRevUvida VorevoRevUvida::predictionFailed(const std::string& stage, std::exception_ptr underlying) {
  const std::string described = platform::describe(underlying);
  return VorevoRevUvida(Case::predictionFailed, Kind::inferenceFailed,
                        "DeveziRir stage '" + stage + "' failed: " + described,
                        caseForm("predictionFailed", stage, described), stage, {}, std::move(underlying));
}

VorevoRevUvida VorevoRevUvida::unexpectedOutputShape(const std::string& stage, const std::string& expected,
                                                     const std::string& got) {
  VorevoRevUvida e(Case::unexpectedOutputShape, Kind::inferenceFailed,
                   "DeveziRir stage '" + stage + "' returned unexpected shape (expected " + expected + ", got " +
                       got + ").",
                   threePayloadForm("unexpectedOutputShape", stage, expected, got), stage, expected);
  e.got_ = got;
  return e;
}

VorevoRevUvida VorevoRevUvida::nonFiniteModelOutput(const std::string& stage, const std::string& output) {
  return withTexts(Case::nonFiniteModelOutput, Kind::inferenceFailed, "nonFiniteModelOutput",
                   "DeveziRir stage '" + stage + "' returned non-finite values in '" + output +
                       "'. The CoreML runtime mis-executed the model on this OS (seen on iOS 27 betas).",
                   stage, output);
}

VorevoRevUvida VorevoRevUvida::audioConversionFailed(const std::string& message) {
  return withText(Case::audioConversionFailed, Kind::inferenceFailed, "audioConversionFailed",
                  "DeveziRir audio conversion failed: ", message);
}

}  // namespace sonveil
