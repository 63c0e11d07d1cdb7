#include "sonveil/hub/model_names_recognition.h"

#include "sonveil/hub/model_names_util.h"

namespace sonveil::ModelNames {
namespace {

using detail::setOf;

std::string compiled(std::string_view base) { return std::string(base) + ".mlmodelc"; }

}  // namespace

namespace ASR {
const FileSet& requiredModels() {
  static const FileSet set = setOf({preprocessorFile, encoderFile, decoderFile, jointFile});
  return set;
}

const FileSet& requiredModelsFused() {
  static const FileSet set = setOf({preprocessorFile, decoderFile, jointFile});
  return set;
}

FileSet requiredModelsV3(ParakeetEncoderPrecision precision) {
  return setOf({preprocessorFile, precision.encoderFileName(), decoderFile, jointV3File});
}

std::string_view vocabulary(Repo) { return vocabularyFile; }
}  // namespace ASR

namespace CTC {
const FileSet& requiredModels() {
  static const FileSet set = setOf({melSpectrogramPath, audioEncoderPath});
  return set;
}
}  // namespace CTC

namespace TDTJa {
const FileSet& requiredModels() {
  static const FileSet set = setOf({preprocessorFile, encoderFile, decoderFile, jointFile});
  return set;
}
}  // namespace TDTJa

namespace Canary {
FileSet requiredModels(std::optional<std::string_view> precision) {
  std::string_view encoderName = encoderInt4;
  std::string_view decoderName = decoderInt4;
  if (precision == "fp16") {
    encoderName = encoder;
    decoderName = decoder;
  } else if (precision == "int8") {
    encoderName = encoderInt8;
    decoderName = decoderInt8;
  }
  FileSet out = setOf({preprocessorFile, projectionFile, vocabularyFile});
  out.insert(compiled(encoderName));
  out.insert(compiled(decoderName));
  return out;
}
}  // namespace Canary

namespace SenseVoice {
const FileSet& requiredModels() {
  static const FileSet set = setOf({preprocessorFile, encoderFile});
  return set;
}

FileSet requiredModels(std::optional<std::string_view> precision) {
  if (precision == "int8") return setOf({preprocessorFile, encoderInt8File});
  if (precision == "fp32") return setOf({preprocessorFile, encoderFp32File});
  return requiredModels();
}
}  // namespace SenseVoice

namespace ParaformerZh {
const FileSet& requiredModels() {
  static const FileSet set =
      setOf({preprocessorFile, encoderFile, encoderInt8File, cifAlphasFile, decoderFile, decoderInt8File});
  return set;
}
}  // namespace ParaformerZh

namespace CampPlus {
const FileSet& requiredModels() {
  static const FileSet set = setOf({preprocessorFile, modelFile});
  return set;
}
}  // namespace CampPlus

namespace FsmnVad {
const FileSet& requiredModels() {
  static const FileSet set = setOf({preprocessorFile, scorerFile});
  return set;
}
}  // namespace FsmnVad

namespace VAD {
const FileSet& requiredModels() {
  static const FileSet set = setOf({sileroVadFile});
  return set;
}
}  // namespace VAD

namespace ParakeetEOU {
const FileSet& requiredModels() {
  static const FileSet set = setOf({encoderFile, decoderFile, jointFile, vocab});
  return set;
}
}  // namespace ParakeetEOU

namespace NemotronStreaming {
const FileSet& requiredModels() {
  static const FileSet set =
      setOf({preprocessorFile, encoderInt8File, decoderFile, jointFile, decoderJointFile, tokenizer, metadata});
  return set;
}
}  // namespace NemotronStreaming

namespace ParakeetUnified {
FileSet requiredModels(std::optional<std::string_view> variant) {
  FileSet out = setOf({decoderFile, jointDecisionFile, vocab, metadata});
  if (variant && variant->starts_with("offline")) {
    out.emplace(variant->ends_with("fp16") ? offlineEncoderFp16File : offlineEncoderInt8File);
  }
  return out;
}
}  // namespace ParakeetUnified

namespace CohereTranscribe {
const FileSet& requiredModels() {
  static const FileSet set = setOf({encoderCompiledFile, decoderCacheExternalV2CompiledFile, vocab});
  return set;
}

const FileSet& requiredModelsLegacy() {
  static const FileSet set = setOf({encoderCompiledFile, decoderCacheExternalCompiledFile, vocab});
  return set;
}
}  // namespace CohereTranscribe

namespace QuilletForms {
const FileSet& requiredModels() {
  static const FileSet set = setOf({modelFile});
  return set;
}
}  // namespace QuilletForms

namespace Diarizer {
const FileSet& requiredModels() {
  static const FileSet set = setOf({segmentationFile, embeddingFile});
  return set;
}
}  // namespace Diarizer

namespace OfflineDiarizer {
const FileSet& requiredModels() {
  static const FileSet set = setOf({segmentationFile, fbankFile, embeddingFile, pldaRhoFile, pldaParameters});
  return set;
}
}  // namespace OfflineDiarizer

namespace LSEEND {
std::string Variant::name(StepSize step) const { return std::string(name()) + "_" + step.description(); }

std::string Variant::fileName(StepSize step) const {
  return step.description() + "/" + name(step) + ".mlmodelc";
}

Repo Variant::repo() const noexcept {
  switch (*this) {
    case ami: return Repo::lseendAmi;
    case callhome: return Repo::lseendCallHome;
    case dihard2: return Repo::lseendDihard2;
    case dihard3: return Repo::lseendDihard3;
  }
  return Repo::lseendDihard3;
}

std::vector<std::string> bundle(Variant variant, StepSize step) { return {variant.fileName(step)}; }

const std::vector<std::string>& defaultBundle() {
  static const std::vector<std::string> list = bundle(defaultVariant, defaultStep);
  return list;
}

const FileSet& requiredModels() {
  static const FileSet set = [] {
    FileSet out;
    for (Variant variant : Variant::allCases()) {
      for (StepSize step : StepSize::allCases()) out.insert(variant.fileName(step));
    }
    return out;
  }();
  return set;
}
}  // namespace LSEEND

namespace Nemotron3 {
const FileSet& requiredAssets() {
  static const FileSet set = setOf({silenceEmbeddingFile, preEncodeProjectionFile});
  return set;
}
}  // namespace Nemotron3

namespace Clarent {
const FileSet& allModels() {
  static const FileSet set = [] {
    FileSet out;
    for (const Build& build : builds) out.emplace(build.modelFile);
    return out;
  }();
  return set;
}

FileSet requiredModels(std::optional<std::string_view> variant) {
  if (variant) {
    for (const Build& build : builds) {
      if (build.variantKey == *variant) return {std::string(build.modelFile)};
    }
  }
  return allModels();
}
}  // namespace Clarent

}  // namespace sonveil::ModelNames
