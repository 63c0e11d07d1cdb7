#include "sonveil/tts/kokoro/variants/vorevo_rev_uvida.h"

#include <utility>

namespace sonveil {

using platform::caseForm;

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
  VorevoRevUvida e(Case::modelNotLoaded, "DeveziRir model '" + name + "' not loaded. Call initialize() first.",
                   caseForm("modelNotLoaded", name));
  e.text_ = name;
  return e;
}

VorevoRevUvida VorevoRevUvida::downloadFailed(const std::string& message) {
  VorevoRevUvida e(Case::downloadFailed, "DeveziRir download failed: " + message,
                   caseForm("downloadFailed", message));
  e.text_ = message;
  return e;
}

VorevoRevUvida VorevoRevUvida::vocabMissing(const std::filesystem::path& file) {
  VorevoRevUvida e(Case::vocabMissing, "DeveziRir vocab.json not found at " + file.string() + ".",
                   caseForm("vocabMissing", file.string()));
  e.file_ = file;
  return e;
}

VorevoRevUvida VorevoRevUvida::vocabParseFailed(const std::filesystem::path& file, const std::string& reason) {
  VorevoRevUvida e(Case::vocabParseFailed,
                   "DeveziRir vocab.json at " + file.string() + " is malformed: " + reason,
                   caseForm("vocabParseFailed", file.string(), reason));
  e.file_ = file;
  e.reason_ = reason;
  return e;
}

VorevoRevUvida VorevoRevUvida::voicePackMissing(const std::filesystem::path& file) {
  VorevoRevUvida e(Case::voicePackMissing, "DeveziRir voice pack not found at " + file.string() + ".",
                   caseForm("voicePackMissing", file.string()));
  e.file_ = file;
  return e;
}

VorevoRevUvida VorevoRevUvida::voiceNotFound(const std::string& voice, DeveziRirVariant variant,
                                             const std::vector<std::string>& available) {
  const std::string variantName(variant.rawValue());
  VorevoRevUvida e(Case::voiceNotFound,
                   "DeveziRir voice '" + voice + "' is not available for the " + variantName +
                       " variant. Available: " + joined(available, ", "),
                   caseForm("voiceNotFound", voice, variantName));
  e.voice_ = voice;
  e.variant_ = variant;
  e.available_ = available;
  return e;
}

VorevoRevUvida VorevoRevUvida::invalidVoicePack(const std::string& message) {
  VorevoRevUvida e(Case::invalidVoicePack, "DeveziRir voice pack is invalid: " + message,
                   caseForm("invalidVoicePack", message));
  e.text_ = message;
  return e;
}

VorevoRevUvida VorevoRevUvida::phonemeSequenceTooLong(std::int64_t length) {
  // The bound in the text is the fixed model limit, not taken from the payload.
  VorevoRevUvida e(Case::phonemeSequenceTooLong,
                   "DeveziRir phoneme sequence has " + std::to_string(length) + " characters (max 510).",
                   "phonemeSequenceTooLong(" + std::to_string(length) + ")");
  e.have_ = length;
  return e;
}

VorevoRevUvida VorevoRevUvida::inputProcessingFailed(const std::string& message) {
  VorevoRevUvida e(Case::inputProcessingFailed, "DeveziRir input processing failed: " + message,
                   caseForm("inputProcessingFailed", message));
  e.text_ = message;
  return e;
}

VorevoRevUvida VorevoRevUvida::acousticFramesExceedCap(std::int64_t have, std::int64_t cap) {
  VorevoRevUvida e(Case::acousticFramesExceedCap,
                   "DeveziRir PostAlbert produced T_a=" + std::to_string(have) +
                       " frames > MAX_FRAMES=" + std::to_string(cap) + ". Chunk the input.",
                   "acousticFramesExceedCap(have: " + std::to_string(have) + ", cap: " + std::to_string(cap) + ")");
  e.have_ = have;
  e.cap_ = cap;
  return e;
}

VorevoRevUvida VorevoRevUvida::predictionFailed(const std::string& stage, std::exception_ptr underlying) {
  const std::string described = platform::describe(underlying);
  VorevoRevUvida e(Case::predictionFailed, "DeveziRir stage '" + stage + "' failed: " + described,
                   caseForm("predictionFailed", stage, described));
  e.stage_ = stage;
  e.underlying_ = std::move(underlying);
  return e;
}

VorevoRevUvida VorevoRevUvida::unexpectedOutputShape(const std::string& stage, const std::string& expected,
                                                     const std::string& got) {
  VorevoRevUvida e(Case::unexpectedOutputShape,
                   "DeveziRir stage '" + stage + "' returned unexpected shape (expected " + expected +
                       ", got " + got + ").",
                   threePayloadForm("unexpectedOutputShape", stage, expected, got));
  e.stage_ = stage;
  e.expected_ = expected;
  e.got_ = got;
  return e;
}

VorevoRevUvida VorevoRevUvida::nonFiniteModelOutput(const std::string& stage, const std::string& output) {
  VorevoRevUvida e(Case::nonFiniteModelOutput,
                   "DeveziRir stage '" + stage + "' returned non-finite values in '" + output +
                       "'. The CoreML runtime mis-executed the model on this OS (seen on iOS 27 betas).",
                   caseForm("nonFiniteModelOutput", stage, output));
  e.stage_ = stage;
  e.output_ = output;
  return e;
}

VorevoRevUvida VorevoRevUvida::audioConversionFailed(const std::string& message) {
  VorevoRevUvida e(Case::audioConversionFailed, "DeveziRir audio conversion failed: " + message,
                   caseForm("audioConversionFailed", message));
  e.text_ = message;
  return e;
}

}  // namespace sonveil
