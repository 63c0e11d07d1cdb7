#include "sonveil/hub/model_names_synthesis.h"

#include <array>
#include <cctype>
#include <cstdlib>
#include <initializer_list>

#include "sonveil/hub/model_names_util.h"

namespace sonveil::ModelNames {
namespace {

using detail::setOf;

FileSet unionOf(const FileSet& a, std::initializer_list<std::string_view> names) {
  FileSet out = a;
  for (std::string_view name : names) out.emplace(name);
  return out;
}

}  // namespace

namespace PocketTTS {
const FileSet& requiredModels() {
  static const FileSet set =
      setOf({condPrefillFile, flowlmStepFile, flowDecoderFusedFile, mimiDecoderFile, constantsBinDir});
  return set;
}
}  // namespace PocketTTS

namespace StyleTTS2 {
const FileSet& requiredModels() {
  static const FileSet set =
      setOf({textEncoderFile, bertFile, refEncoderFile, fusedDiffusionSamplerFile, durationPredictorFile,
             fusedF0nHarSourceFile, decoderPreFile, decoderUpsampleFile});
  return set;
}

const FileSet& allModels() {
  static const FileSet set =
      unionOf(requiredModels(), {bertT64File, bertT128File, bertT256File, fusedDiffusionSamplerT64File,
                                 fusedDiffusionSamplerT128File, fusedDiffusionSamplerT256File});
  return set;
}

FileSet bucketModels(int tokens) {
  switch (tokens) {
    case 64: return setOf({bertT64File, fusedDiffusionSamplerT64File});
    case 128: return setOf({bertT128File, fusedDiffusionSamplerT128File});
    case 256: return setOf({bertT256File, fusedDiffusionSamplerT256File});
    default: return {};
  }
}
}  // namespace StyleTTS2

namespace Supertonic3 {
const FileSet& requiredModels() {
  static const FileSet set = setOf({textEncoderFile, durationPredictorFile, vectorEstimatorFile, vocoderFile});
  return set;
}

const FileSet& requiredFiles() {
  static const FileSet set = unionOf(requiredModels(), {configFile, unicodeIndexerFile});
  return set;
}

const FileSet& sharedModelFiles() {
  static const FileSet set = setOf({textEncoderFile, durationPredictorFile, vocoderFile});
  return set;
}

const FileSet& companionFiles() {
  static const FileSet set = setOf({configFile, unicodeIndexerFile});
  return set;
}

std::string vectorEstimatorName(std::optional<std::string_view> precisionSuffix, std::optional<int> bucket) {
  std::string name(vectorEstimator);
  if (bucket) name += "_L" + std::to_string(*bucket);
  if (precisionSuffix) {
    name += '_';
    name += *precisionSuffix;
  }
  return name;
}

namespace {
std::string uncheckedVectorEstimatorFile(std::optional<std::string_view> precisionSuffix, std::optional<int> bucket) {
  if (!precisionSuffix && !bucket) return std::string(vectorEstimatorFile);
  return std::string(variantsSubdir) + "/" + vectorEstimatorName(precisionSuffix, bucket) + ".mlmodelc";
}
}  // namespace

std::string vectorEstimatorFileFor(std::optional<std::string_view> precisionSuffix, std::optional<int> bucket) {
  return checkedRelativePath(uncheckedVectorEstimatorFile(precisionSuffix, bucket), precisionSuffix.value_or(""));
}

FileSet requiredFiles(std::optional<std::string_view> veVariant) {
  FileSet out = sharedModelFiles();
  out.insert(companionFiles().begin(), companionFiles().end());
  if (veVariant && veVariant->starts_with("dyn-")) {
    out.insert(checkedRelativePath(uncheckedVectorEstimatorFile(veVariant->substr(4), std::nullopt), *veVariant));
  } else if (veVariant && veVariant->starts_with("ane-")) {
    for (int bucket : aneBuckets) {
      out.insert(checkedRelativePath(uncheckedVectorEstimatorFile(veVariant->substr(4), bucket), *veVariant));
    }
  } else {
    out.emplace(vectorEstimatorFile);
  }
  return out;
}
}  // namespace Supertonic3

namespace Moravin {
std::string synthesizerFile(int frames) { return "synthesizer_f" + std::to_string(frames) + ".mlmodelc"; }

const std::vector<int>& frameBuckets() {
  static const std::vector<int> buckets{256, 384, 512, 640, 768, 896, 1024, 2048};
  return buckets;
}

const FileSet& requiredModels() {
  static const FileSet set = [] {
    FileSet out{std::string(encoderFile)};
    for (int frames : frameBuckets()) out.insert(synthesizerFile(frames));
    return out;
  }();
  return set;
}
}  // namespace Moravin

namespace Varnel {
const FileSet& requiredModels() {
  static const FileSet set = setOf({textFile, acousticFile, vocabFile});
  return set;
}
}  // namespace Varnel

namespace LuxTts {
namespace {
std::string checkedVariantFolder(std::string_view variant) {
  return checkedRelativePath(std::string(variant), variant);
}

// UTF-8 forms of the white space and line breaks trimmed from the value: tab to carriage
// return, NEL, the Unicode space separators and the line and paragraph separators (a
// no-break space pasted from a document is space too).
constexpr std::array<std::string_view, 25> kUnicodeSpaces{
    "\t",     "\n",     "\v",     "\f",     "\r",     " ",      "\u0085", "\u00A0", "\u1680",
    "\u2000", "\u2001", "\u2002", "\u2003", "\u2004", "\u2005", "\u2006", "\u2007", "\u2008",
    "\u2009", "\u200A", "\u2028", "\u2029", "\u202F", "\u205F", "\u3000"};

std::string_view trimmedUnicodeSpace(std::string_view text) {
  bool trimmed = true;
  while (trimmed && !text.empty()) {
    trimmed = false;
    for (std::string_view space : kUnicodeSpaces) {
      if (text.starts_with(space)) {
        text.remove_prefix(space.size());
        trimmed = true;
      }
      if (text.ends_with(space)) {
        text.remove_suffix(space.size());
        trimmed = true;
      }
    }
  }
  return text;
}
}  // namespace

std::optional<std::string> variantOverride() {
  const char* raw = std::getenv(variantEnvironmentVariable);
  if (raw == nullptr) return std::nullopt;
  const std::string_view text = trimmedUnicodeSpace(raw);
  std::string lowered;
  lowered.reserve(text.size());
  for (char c : text) lowered += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (lowered == gpuVariant || lowered == aneVariant) return lowered;
  return std::nullopt;
}

std::string defaultVariant() { return variantOverride().value_or(std::string(gpuVariant)); }

std::string textEncoderFile(std::string_view variant) { return checkedVariantFolder(variant) + "/TextEncoder.mlmodelc"; }

std::string fmDecoderFile(std::string_view variant) { return checkedVariantFolder(variant) + "/FmDecoder.mlmodelc"; }

FileSet requiredFiles(std::optional<std::string_view> variant) {
  const std::string folder = variant ? std::string(*variant) : defaultVariant();
  FileSet out{textEncoderFile(folder), fmDecoderFile(folder)};
  out.emplace(vocoder282File);
  out.emplace(vocoder555File);
  out.emplace(tokensFile);
  out.emplace(configFile);
  return out;
}
}  // namespace LuxTts

namespace MultilingualG2P {
const FileSet& requiredModels() {
  static const FileSet set = setOf({encoderFile, decoderFile});
  return set;
}
}  // namespace MultilingualG2P

namespace G2P {
const FileSet& requiredModels() {
  static const FileSet set = setOf({encoderFile, decoderFile, vocabularyFile});
  return set;
}
}  // namespace G2P

namespace DeveziRir {
const FileSet& requiredCoreMLModels() {
  static const FileSet set = setOf({albert, postAlbert, alignment, prosody, noise, vocoder, tail});
  return set;
}

const FileSet& requiredModels() {
  static const FileSet set = unionOf(requiredCoreMLModels(), {vocab, defaultVoiceFile});
  return set;
}

const FileSet& requiredModelsZh() {
  static const FileSet set = unionOf(requiredCoreMLModels(), {vocab, defaultVoiceFileZh, g2pwModelZh});
  return set;
}

const FileSet& requiredModelsJa() {
  static const FileSet set = unionOf(requiredCoreMLModels(), {vocab, defaultVoiceFileJa});
  return set;
}
}  // namespace DeveziRir

namespace NeuTts {
const FileSet& requiredModels() {
  static const FileSet set = setOf({prefillFile, decodeFile, codecFile});
  return set;
}
}  // namespace NeuTts

namespace Chatterbox {
const FileSet& requiredModels() {
  static const FileSet set = setOf({prefillFile, decodeFile, flowFile, vocoderFile});
  return set;
}

const std::vector<std::string>& auxFiles() {
  static const std::vector<std::string> list{std::string(tablesFile), std::string(defaultVoiceFile),
                                             std::string(tokenizerFile)};
  return list;
}
}  // namespace Chatterbox

namespace ChatterboxNano {
const FileSet& requiredModels() {
  static const FileSet set = setOf({prefillFile, decodeFile, flowFile, vocoderFile});
  return set;
}

const FileSet& requiredModelsExtended() {
  static const FileSet set = setOf({prefillFile, decodeFile, flowFileExtended, vocoderFileExtended});
  return set;
}

const std::vector<std::string>& auxFiles() {
  static const std::vector<std::string> list{std::string(tablesFile), std::string(defaultVoiceFile),
                                             std::string(vocabFile), std::string(mergesFile),
                                             std::string(addedTokensFile)};
  return list;
}
}  // namespace ChatterboxNano

}  // namespace sonveil::ModelNames
