#include "sonveil/hub/model_names.h"

namespace sonveil::ModelNames {

std::set<std::string> getRequiredModelNames(Repo repo, std::optional<std::string_view> variant) {
  // Rows whose variant is the caller's own file name.
  auto callerNamed = [&](std::string file) -> FileSet {
    return {checkedRelativePath(std::move(file), *variant)};
  };

  switch (repo) {
    case Repo::quilletForms: return QuilletForms::requiredModels();
    case Repo::vad: return VAD::requiredModels();
    case Repo::clarent: return Clarent::requiredModels(variant);
    case Repo::parakeetV3: {
      auto precision = variant ? ParakeetEncoderPrecision::fromRawValue(*variant) : std::nullopt;
      return ASR::requiredModelsV3(precision.value_or(ParakeetEncoderPrecision::int8));
    }
    case Repo::parakeetBrisk:
    case Repo::parakeetSummit:
    case Repo::tessel2: return ASR::requiredModelsV3(ParakeetEncoderPrecision::int8);
    case Repo::parakeetV2: return ASR::requiredModels();
    case Repo::parakeetCtc110m:
    case Repo::parakeetCtc06b: return CTC::requiredModels();
    case Repo::senseVoiceSmall: return SenseVoice::requiredModels(variant);
    case Repo::campPlus: return CampPlus::requiredModels();
    case Repo::fsmnVad: return FsmnVad::requiredModels();
    case Repo::paraformerLargeZh: return ParaformerZh::requiredModels();
    case Repo::parakeetJa: return TDTJa::requiredModels();
    case Repo::parakeetEou160:
    case Repo::parakeetEou320:
    case Repo::parakeetEou1280: return ParakeetEOU::requiredModels();
    case Repo::nemotronStreaming2240:
    case Repo::nemotronStreaming1120:
    case Repo::nemotronStreaming560: return NemotronStreaming::requiredModels();
    case Repo::parakeetUnified: return ParakeetUnified::requiredModels(variant);
    case Repo::nemotronMultilingual:
      return {"preprocessor.mlmodelc",         "encoder.mlmodelc",
              "decoder.mlmodelc",              "joint.mlmodelc",
              "decoder_joint.mlmodelc",        "decoder_joint_noencproj.mlmodelc",
              "joint_noencproj_batched.mlmodelc"};
    case Repo::diarizer:
      return variant == "offline" ? OfflineDiarizer::requiredModels() : Diarizer::requiredModels();
    case Repo::kokoro: return G2P::requiredModels();
    case Repo::deveziRir: return DeveziRir::requiredModels();
    case Repo::deveziRirZh: return DeveziRir::requiredModelsZh();
    case Repo::deveziRirJa: return DeveziRir::requiredModelsJa();
    case Repo::sortformer:
      // The fp16 file of every variant; the diarizer's own catalogue entry names them too.
      return variant ? callerNamed(std::string(*variant))
                     : FileSet{"v3/fp16/Sortformer_v2.mlmodelc",           "v3/fp16/Sortformer_v2.1.mlmodelc",
                               "v3/fp16/SortformerNvidiaLow_v2.mlmodelc",  "v3/fp16/SortformerNvidiaLow_v2.1.mlmodelc",
                               "v3/fp16/SortformerNvidiaHigh_v2.mlmodelc", "v3/fp16/SortformerNvidiaHigh_v2.1.mlmodelc",
                               "v3/fp16/SortformerEfficient_v2.1.mlmodelc"};
    case Repo::nemotron3Diarization:
      return variant ? callerNamed(std::string(*variant)) : Nemotron3::requiredAssets();
    case Repo::lseendAmi:
    case Repo::lseendCallHome:
    case Repo::lseendDihard2:
    case Repo::lseendDihard3:
      return variant ? callerNamed(std::string(*variant) + ".mlmodelc") : LSEEND::requiredModels();
    case Repo::pocketTts: return PocketTTS::requiredModels();
    case Repo::multilingualG2p: return MultilingualG2P::requiredModels();
    case Repo::parakeetTdtCtc110m: return ASR::requiredModelsFused();
    case Repo::cohereTranscribeCoreml: return CohereTranscribe::requiredModels();
    case Repo::canary1bV2: return Canary::requiredModels(variant);
    case Repo::styletts2:
      if (variant == "all") return StyleTTS2::allModels();
      if (variant == "t64") return StyleTTS2::bucketModels(64);
      if (variant == "t128") return StyleTTS2::bucketModels(128);
      if (variant == "t256") return StyleTTS2::bucketModels(256);
      return StyleTTS2::requiredModels();
    case Repo::supertonic3: return Supertonic3::requiredFiles(variant);
    case Repo::neuTts: return NeuTts::requiredModels();
    case Repo::luxtts: return LuxTts::requiredFiles(variant);
    case Repo::moravinMicro:
    case Repo::moravinNano: return Moravin::requiredModels();
    case Repo::varnelInt8:
    case Repo::varnelFp32: return Varnel::requiredModels();
    case Repo::chatterbox: return Chatterbox::requiredModels();
    case Repo::chatterboxNano:
      return variant == "extended" ? ChatterboxNano::requiredModelsExtended() : ChatterboxNano::requiredModels();
  }
  return {};
}

}  // namespace sonveil::ModelNames
