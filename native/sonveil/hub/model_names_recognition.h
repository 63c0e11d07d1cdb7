#pragma once

// File names and required sets of the recognition, diarization, voice activity and
// enhancement models. Every name is relative to the local folder of the catalogue row that
// holds it; a name with a folder part lies in a sub-folder. Sets are built once, on first
// use, and never change.

#include <array>
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "sonveil/hub/model_names_error.h"
#include "sonveil/hub/repo.h"
#include "sonveil/runtime/raw_value_case.h"

namespace sonveil {

// Encoder build of the Parakeet TDT v3 recognizer.
class ParakeetEncoderPrecision : public CaseEnum<ParakeetEncoderPrecision> {
 public:
  enum class Case : std::uint8_t { int8, int8V2, int4 };
  using enum Case;
  using CaseEnum::CaseEnum;
  constexpr operator Case() const noexcept { return caseValue(); }

  static constexpr RawValueRow<Case, std::string_view> cases[] = {{int8, "int8"}, {int8V2, "int8-v2"}, {int4, "int4"}};

  constexpr std::string_view encoderFileName() const noexcept {
    switch (*this) {
      case int8: return "Encoder.mlmodelc";
      case int8V2: return "Encoder_v2.mlmodelc";
      case int4: return "EncoderInt4.mlmodelc";
    }
    return {};
  }
};

namespace ModelNames {

using FileSet = std::set<std::string>;

// Parakeet TDT recognizers.
namespace ASR {
inline constexpr std::string_view preprocessor = "Preprocessor";
inline constexpr std::string_view preprocessorFile = "Preprocessor.mlmodelc";
inline constexpr std::string_view encoder = "Encoder";
inline constexpr std::string_view encoderFile = "Encoder.mlmodelc";
inline constexpr std::string_view decoder = "Decoder";
inline constexpr std::string_view decoderFile = "Decoder.mlmodelc";
inline constexpr std::string_view joint = "JointDecision";
inline constexpr std::string_view jointFile = "JointDecision.mlmodelc";
inline constexpr std::string_view jointV3File = "JointDecisionv3.mlmodelc";
inline constexpr std::string_view encoderV2File = "Encoder_v2.mlmodelc";
inline constexpr std::string_view encoderInt4File = "EncoderInt4.mlmodelc";
inline constexpr std::string_view ctcHead = "CtcHead";
inline constexpr std::string_view ctcHeadFile = "CtcHead.mlmodelc";
inline constexpr std::string_view vocabularyFile = "parakeet_vocab.json";

const FileSet& requiredModels();
// The fused TDT-CTC build has no separate encoder.
const FileSet& requiredModelsFused();
FileSet requiredModelsV3(ParakeetEncoderPrecision precision);
// The vocabulary file of a recognizer repository (the same name for every row).
std::string_view vocabulary(Repo repo);
}  // namespace ASR

// CTC models of custom-vocabulary boosting.
namespace CTC {
inline constexpr std::string_view melSpectrogram = "MelSpectrogram";
inline constexpr std::string_view audioEncoder = "AudioEncoder";
inline constexpr std::string_view melSpectrogramPath = "MelSpectrogram.mlmodelc";
inline constexpr std::string_view audioEncoderPath = "AudioEncoder.mlmodelc";
inline constexpr std::string_view vocabularyPath = "vocab.json";
const FileSet& requiredModels();
}  // namespace CTC

// Japanese Parakeet TDT recognizer.
namespace TDTJa {
inline constexpr std::string_view preprocessor = "Preprocessor";
inline constexpr std::string_view encoder = "Encoder";
inline constexpr std::string_view decoder = "Decoderv2";
inline constexpr std::string_view joint = "Jointerv2";
inline constexpr std::string_view preprocessorFile = "Preprocessor.mlmodelc";
inline constexpr std::string_view encoderFile = "Encoder.mlmodelc";
inline constexpr std::string_view decoderFile = "Decoderv2.mlmodelc";
inline constexpr std::string_view jointFile = "Jointerv2.mlmodelc";
inline constexpr std::string_view vocabularyFile = "vocab.json";
const FileSet& requiredModels();
}  // namespace TDTJa

namespace Canary {
inline constexpr std::string_view preprocessor = "Preprocessor";
inline constexpr std::string_view projection = "Projection";
inline constexpr std::string_view encoder = "Encoder";
inline constexpr std::string_view encoderInt4 = "EncoderInt4";
inline constexpr std::string_view encoderInt8 = "EncoderInt8";
inline constexpr std::string_view decoder = "Decoder";
inline constexpr std::string_view decoderInt4 = "DecoderInt4";
inline constexpr std::string_view decoderInt8 = "DecoderInt8";
inline constexpr std::string_view preprocessorFile = "Preprocessor.mlmodelc";
inline constexpr std::string_view projectionFile = "Projection.mlmodelc";
inline constexpr std::string_view vocabularyFile = "vocab.json";
// Exactly "fp16" or "int8" picks that build; any other text or none the int4 one.
FileSet requiredModels(std::optional<std::string_view> precision);
}  // namespace Canary

namespace SenseVoice {
inline constexpr std::string_view preprocessor = "SenseVoicePreprocessor";
inline constexpr std::string_view encoder = "SenseVoiceSmall";
inline constexpr std::string_view encoderInt8 = "SenseVoiceSmall_int8";
inline constexpr std::string_view encoderFp32 = "SenseVoiceSmall_fp32";
inline constexpr std::string_view preprocessorFile = "SenseVoicePreprocessor.mlmodelc";
inline constexpr std::string_view encoderFile = "SenseVoiceSmall.mlmodelc";
inline constexpr std::string_view encoderInt8File = "SenseVoiceSmall_int8.mlmodelc";
inline constexpr std::string_view encoderFp32File = "SenseVoiceSmall_fp32.mlmodelc";
inline constexpr std::string_view vocabularyFile = "vocab.json";
const FileSet& requiredModels();
// Exactly "int8" or "fp32" picks that encoder; any other text or none the default one.
FileSet requiredModels(std::optional<std::string_view> precision);
}  // namespace SenseVoice

// Mandarin Paraformer.
namespace ParaformerZh {
inline constexpr std::string_view preprocessor = "ParaformerPreprocessor";
inline constexpr std::string_view encoder = "ParaformerEncoder";
inline constexpr std::string_view encoderInt8 = "ParaformerEncoder_int8";
inline constexpr std::string_view cifAlphas = "ParaformerCifAlphas";
inline constexpr std::string_view decoder = "ParaformerDecoder";
inline constexpr std::string_view decoderInt8 = "ParaformerDecoder_int8";
inline constexpr std::string_view preprocessorFile = "ParaformerPreprocessor.mlmodelc";
inline constexpr std::string_view encoderFile = "ParaformerEncoder.mlmodelc";
inline constexpr std::string_view encoderInt8File = "ParaformerEncoder_int8.mlmodelc";
inline constexpr std::string_view cifAlphasFile = "ParaformerCifAlphas.mlmodelc";
inline constexpr std::string_view decoderFile = "ParaformerDecoder.mlmodelc";
inline constexpr std::string_view decoderInt8File = "ParaformerDecoder_int8.mlmodelc";
inline constexpr std::string_view vocabularyFile = "vocab.json";
// Both precisions: the engine picks one at load time.
const FileSet& requiredModels();
}  // namespace ParaformerZh

// CAM++ speaker embedding.
namespace CampPlus {
inline constexpr std::string_view preprocessor = "CamPlusPreprocessor";
inline constexpr std::string_view model = "CamPlusPlus";
inline constexpr std::string_view preprocessorFile = "CamPlusPreprocessor.mlmodelc";
inline constexpr std::string_view modelFile = "CamPlusPlus.mlmodelc";
const FileSet& requiredModels();
}  // namespace CampPlus

namespace FsmnVad {
inline constexpr std::string_view preprocessor = "FsmnVadPreprocessor";
inline constexpr std::string_view scorer = "FsmnVad";
inline constexpr std::string_view preprocessorFile = "FsmnVadPreprocessor.mlmodelc";
inline constexpr std::string_view scorerFile = "FsmnVad.mlmodelc";
const FileSet& requiredModels();
}  // namespace FsmnVad

// Silero voice activity model.
namespace VAD {
inline constexpr std::string_view sileroVad = "silero-vad-unified-256ms-v6.2.1";
inline constexpr std::string_view sileroVadFile = "silero-vad-unified-256ms-v6.2.1.mlmodelc";
const FileSet& requiredModels();
}  // namespace VAD

// End-of-utterance streaming recognizer.
namespace ParakeetEOU {
inline constexpr std::string_view encoder = "streaming_encoder";
inline constexpr std::string_view decoder = "decoder";
inline constexpr std::string_view joint = "joint_decision";
inline constexpr std::string_view vocab = "vocab.json";
inline constexpr std::string_view encoderFile = "streaming_encoder.mlmodelc";
inline constexpr std::string_view decoderFile = "decoder.mlmodelc";
inline constexpr std::string_view jointFile = "joint_decision.mlmodelc";
const FileSet& requiredModels();
}  // namespace ParakeetEOU

// English Nemotron streaming recognizer.
namespace NemotronStreaming {
inline constexpr std::string_view preprocessor = "preprocessor";
inline constexpr std::string_view preprocessorFile = "preprocessor.mlmodelc";
inline constexpr std::string_view encoder = "encoder";
inline constexpr std::string_view encoderFile = "encoder.mlmodelc";
inline constexpr std::string_view encoderInt8File = "encoder/encoder_int8.mlmodelc";
inline constexpr std::string_view decoder = "decoder";
inline constexpr std::string_view decoderFile = "decoder.mlmodelc";
inline constexpr std::string_view joint = "joint";
inline constexpr std::string_view jointFile = "joint.mlmodelc";
inline constexpr std::string_view decoderJointFile = "decoder_joint.mlmodelc";
inline constexpr std::string_view tokenizer = "tokenizer.json";
inline constexpr std::string_view metadata = "metadata.json";
const FileSet& requiredModels();
}  // namespace NemotronStreaming

// Multilingual Nemotron streaming recognizer; its row's required set is in
// getRequiredModelNames, because the engine picks its decode path from the files present.
namespace NemotronMultilingualStreaming {
inline constexpr std::string_view preprocessor = "preprocessor";
inline constexpr std::string_view encoder = "encoder";
inline constexpr std::string_view decoder = "decoder";
inline constexpr std::string_view joint = "joint";
inline constexpr std::string_view tokenizer = "tokenizer.json";
inline constexpr std::string_view metadata = "metadata.json";
inline constexpr std::string_view preprocessorFile = "preprocessor.mlmodelc";
inline constexpr std::string_view encoderFile = "encoder.mlmodelc";
inline constexpr std::string_view decoderFile = "decoder.mlmodelc";
inline constexpr std::string_view jointFile = "joint.mlmodelc";
inline constexpr std::string_view preprocessorPackage = "preprocessor.mlpackage";
inline constexpr std::string_view encoderPackage = "encoder.mlpackage";
inline constexpr std::string_view decoderPackage = "decoder.mlpackage";
inline constexpr std::string_view jointPackage = "joint.mlpackage";
}  // namespace NemotronMultilingualStreaming

namespace ParakeetUnified {
inline constexpr std::string_view streamingEncoderInt8File =
    "parakeet_unified_encoder_streaming_70_13_13_int8.mlmodelc";
inline constexpr std::string_view streamingEncoderFp16File = "parakeet_unified_encoder_streaming_70_13_13.mlmodelc";
inline constexpr std::string_view offlineEncoderInt8File = "parakeet_unified_encoder_int8.mlmodelc";
inline constexpr std::string_view offlineEncoderFp16File = "parakeet_unified_encoder.mlmodelc";
inline constexpr std::string_view decoderFile = "parakeet_unified_decoder.mlmodelc";
inline constexpr std::string_view jointDecisionFile = "parakeet_unified_joint_decision_single_step.mlmodelc";
inline constexpr std::string_view vocab = "vocab.json";
inline constexpr std::string_view metadata = "metadata.json";

// Decoder, joint and text files; a variant starting with "offline" adds one offline encoder
// (fp16 when it ends with "fp16", else int8). The streaming engine names its encoder itself.
FileSet requiredModels(std::optional<std::string_view> variant);
}  // namespace ParakeetUnified

namespace CohereTranscribe {
inline constexpr std::string_view encoder = "cohere_encoder";
inline constexpr std::string_view decoderCacheExternal = "cohere_decoder_cache_external";
inline constexpr std::string_view decoderCacheExternalV2 = "cohere_decoder_cache_external_v2";
inline constexpr std::string_view vocab = "vocab.json";
inline constexpr std::string_view encoderCompiledFile = "cohere_encoder.mlmodelc";
inline constexpr std::string_view decoderCacheExternalCompiledFile = "cohere_decoder_cache_external.mlmodelc";
inline constexpr std::string_view decoderCacheExternalV2CompiledFile = "cohere_decoder_cache_external_v2.mlmodelc";
const FileSet& requiredModels();
const FileSet& requiredModelsLegacy();
}  // namespace CohereTranscribe

// Form-option scorer.
namespace QuilletForms {
inline constexpr std::string_view model = "quillet_forms_fp16_options32";
inline constexpr std::string_view modelFile = "quillet_forms_fp16_options32.mlmodelc";
const FileSet& requiredModels();
}  // namespace QuilletForms

// Chunked diarizer.
namespace Diarizer {
inline constexpr std::string_view segmentation = "pyannote_segmentation";
inline constexpr std::string_view embedding = "wespeaker_v2";
inline constexpr std::string_view segmentationFile = "pyannote_segmentation.mlmodelc";
inline constexpr std::string_view embeddingFile = "wespeaker_v2.mlmodelc";
const FileSet& requiredModels();
}  // namespace Diarizer

namespace OfflineDiarizer {
inline constexpr std::string_view segmentation = "Segmentation";
inline constexpr std::string_view fbank = "FBank";
inline constexpr std::string_view embedding = "Embedding";
inline constexpr std::string_view pldaRho = "PldaRho";
inline constexpr std::string_view segmentationFile = "Segmentation.mlmodelc";
inline constexpr std::string_view fbankFile = "FBank.mlmodelc";
inline constexpr std::string_view embeddingFile = "Embedding.mlmodelc";
inline constexpr std::string_view pldaRhoFile = "PldaRho.mlmodelc";
inline constexpr std::string_view segmentationPath = segmentationFile;
inline constexpr std::string_view fbankPath = fbankFile;
inline constexpr std::string_view embeddingPath = embeddingFile;
inline constexpr std::string_view pldaRhoPath = pldaRhoFile;
inline constexpr std::string_view pldaParameters = "plda-parameters.json";
const FileSet& requiredModels();
}  // namespace OfflineDiarizer

// LS-EEND streaming diarizer: one model per dataset variant and step size, stored as
// "<step>/<variant>_<step>.mlmodelc".
namespace LSEEND {

class StepSize : public CaseEnum<StepSize> {
 public:
  enum class Case : std::uint8_t { step100ms = 1, step200ms = 2, step300ms = 3, step400ms = 4, step500ms = 5 };
  using enum Case;
  using CaseEnum::CaseEnum;
  constexpr operator Case() const noexcept { return caseValue(); }

  static constexpr RawValueRow<Case, int> cases[] = {
      {step100ms, 1}, {step200ms, 2}, {step300ms, 3}, {step400ms, 4}, {step500ms, 5}};

  // "100ms" to "500ms".
  std::string description() const { return std::to_string(rawValue() * 100) + "ms"; }
};

class Variant : public CaseEnum<Variant> {
 public:
  enum class Case : std::uint8_t { ami, callhome, dihard2, dihard3 };
  using enum Case;
  using CaseEnum::CaseEnum;
  constexpr operator Case() const noexcept { return caseValue(); }

  static constexpr Case cases[] = {ami, callhome, dihard2, dihard3};

  // "ls_eend_ami", "ls_eend_ch", "ls_eend_dih2", "ls_eend_dih3".
  constexpr std::string_view name() const noexcept {
    switch (*this) {
      case ami: return "ls_eend_ami";
      case callhome: return "ls_eend_ch";
      case dihard2: return "ls_eend_dih2";
      case dihard3: return "ls_eend_dih3";
    }
    return {};
  }
  constexpr std::string_view description() const noexcept { return name(); }

  // "ls_eend_ch_300ms".
  std::string name(StepSize step) const;
  // "300ms/ls_eend_ch_300ms.mlmodelc": the step folder comes first.
  std::string fileName(StepSize step) const;
  // The catalogue row that serves this dataset variant.
  Repo repo() const noexcept;
};

inline constexpr Variant defaultVariant = Variant::dihard3;
inline constexpr StepSize defaultStep = StepSize::step100ms;

std::vector<std::string> bundle(Variant variant, StepSize step);
const std::vector<std::string>& defaultBundle();
// Every variant at every step (20 files).
const FileSet& requiredModels();
}  // namespace LSEEND

// Nemotron 3 end-to-end diarizer assets.
namespace Nemotron3 {
inline constexpr std::string_view silenceEmbeddingFile = "learnable_sil_emb.bin";
inline constexpr std::string_view preEncodeProjectionFile = "pre_encode_proj_t.bin";
// Version label of the weights this build expects, and the marker file in the model folder
// that records the installed version.
inline constexpr std::string_view weightsVersion = "ga-2026-09-23";
inline constexpr std::string_view weightsVersionFile = ".sonveil-nemotron3-weights";
const FileSet& requiredAssets();
}  // namespace Nemotron3

// Clarent voice quality enhancement.
namespace Clarent {
// One build the repository holds: its variant key and its model file.
struct Build {
  std::string_view variantKey;
  std::string_view modelFile;
};
inline constexpr std::array<Build, 4> builds{{
    {"v1.3-16ms", "clarent-v1.3-4.8M-16ms.mlmodelc"},
    {"v1.3-256ms", "clarent-v1.3-4.8M-256ms.mlmodelc"},
    {"v1.2-16ms", "clarent-v1.2-1.3M-16ms.mlmodelc"},
    {"v1.2-256ms", "clarent-v1.2-1.3M-256ms.mlmodelc"},
}};
const FileSet& allModels();
// The one file whose variant key equals the text exactly; none or no match gives all four.
FileSet requiredModels(std::optional<std::string_view> variant);
}  // namespace Clarent

}  // namespace ModelNames
}  // namespace sonveil
