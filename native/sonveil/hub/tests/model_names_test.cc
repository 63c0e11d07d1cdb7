#include "sonveil/hub/model_names.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>


namespace sonveil {
namespace {
namespace model_names_test {

using Files = std::set<std::string>;
using ModelNames::getRequiredModelNames;

const Files kV3Int8{"Preprocessor.mlmodelc", "Encoder.mlmodelc", "Decoder.mlmodelc", "JointDecisionv3.mlmodelc"};
const Files kV3Int4{"Preprocessor.mlmodelc", "EncoderInt4.mlmodelc", "Decoder.mlmodelc", "JointDecisionv3.mlmodelc"};
const Files kV3Int8V2{"Preprocessor.mlmodelc", "Encoder_v2.mlmodelc", "Decoder.mlmodelc", "JointDecisionv3.mlmodelc"};
const Files kCtc{"MelSpectrogram.mlmodelc", "AudioEncoder.mlmodelc"};
const Files kClarentAll{"clarent-v1.3-4.8M-16ms.mlmodelc", "clarent-v1.3-4.8M-256ms.mlmodelc",
                        "clarent-v1.2-1.3M-16ms.mlmodelc", "clarent-v1.2-1.3M-256ms.mlmodelc"};
const Files kEou{"streaming_encoder.mlmodelc", "decoder.mlmodelc", "joint_decision.mlmodelc", "vocab.json"};
const Files kNemotronStreaming{"preprocessor.mlmodelc", "encoder/encoder_int8.mlmodelc", "decoder.mlmodelc",
                               "joint.mlmodelc",        "decoder_joint.mlmodelc",        "tokenizer.json",
                               "metadata.json"};
const Files kUnifiedBase{"parakeet_unified_decoder.mlmodelc", "parakeet_unified_joint_decision_single_step.mlmodelc",
                         "vocab.json", "metadata.json"};
const Files kChunkedDiarizer{"pyannote_segmentation.mlmodelc", "wespeaker_v2.mlmodelc"};
const Files kOfflineDiarizer{"Segmentation.mlmodelc", "FBank.mlmodelc", "Embedding.mlmodelc", "PldaRho.mlmodelc",
                             "plda-parameters.json"};
const Files kKokoroStages{"KokoroAlbert.mlmodelc",   "KokoroPostAlbert.mlmodelc", "KokoroAlignment.mlmodelc",
                          "KokoroProsody_v2.mlmodelc", "KokoroNoise_v2.mlmodelc", "KokoroVocoder.mlmodelc",
                          "KokoroTail_v2.mlmodelc"};
const Files kSortformerFp16{"v3/fp16/Sortformer_v2.mlmodelc",
                            "v3/fp16/Sortformer_v2.1.mlmodelc",
                            "v3/fp16/SortformerNvidiaLow_v2.mlmodelc",
                            "v3/fp16/SortformerNvidiaLow_v2.1.mlmodelc",
                            "v3/fp16/SortformerNvidiaHigh_v2.mlmodelc",
                            "v3/fp16/SortformerNvidiaHigh_v2.1.mlmodelc",
                            "v3/fp16/SortformerEfficient_v2.1.mlmodelc"};
const Files kStyleBase{"text_encoder_fp16.mlmodelc",      "bert_fp16.mlmodelc",
                       "ref_encoder_fp16.mlmodelc",       "fused_diffusion_sampler_fp16.mlmodelc",
                       "duration_predictor_fp16.mlmodelc", "fused_f0n_har_source.mlmodelc",
                       "decoder_pre_fp16.mlmodelc",       "decoder_upsample_fp16.mlmodelc"};
const Files kSupertonicShared{"TextEncoder.mlmodelc", "DurationPredictor.mlmodelc", "Vocoder.mlmodelc", "tts.json",
                              "unicode_indexer.json"};
const Files kMoravin{"encoder.mlmodelc",          "synthesizer_f256.mlmodelc", "synthesizer_f384.mlmodelc",
                     "synthesizer_f512.mlmodelc", "synthesizer_f640.mlmodelc", "synthesizer_f768.mlmodelc",
                     "synthesizer_f896.mlmodelc", "synthesizer_f1024.mlmodelc", "synthesizer_f2048.mlmodelc"};
const Files kVarnel{"VarnelText.mlmodelc", "VarnelAcoustic.mlmodelc", "vocab.json"};
const Files kNanoStandard{"T3Nano-Prefill-T512-M1536-fp16.mlmodelc", "T3Nano-Decode-M1536-fp16-stateful.mlmodelc",
                          "FlowMean-N500-fp16.mlmodelc", "HiFT-T1000-fp16.mlmodelc"};
const Files kNanoExtended{"T3Nano-Prefill-T512-M1536-fp16.mlmodelc", "T3Nano-Decode-M1536-fp16-stateful.mlmodelc",
                          "FlowMean-N1000-fp16.mlmodelc", "HiFT-T2000-fp16.mlmodelc"};

Files plus(Files base, std::initializer_list<std::string> more) {
  base.insert(more.begin(), more.end());
  return base;
}

Files lseendAll() {
  Files out;
  for (std::string tag : {"ami", "ch", "dih2", "dih3"}) {
    for (int step = 1; step <= 5; ++step) {
      const std::string ms = std::to_string(step * 100) + "ms";
      out.insert(ms + "/ls_eend_" + tag + "_" + ms + ".mlmodelc");
    }
  }
  return out;
}

// Clears SONVEIL_LUXTTS_VARIANT for the scope (restoring it afterwards) or sets it.
class ScopedLuxVariant {
 public:
  explicit ScopedLuxVariant(const char* value) {
    if (const char* old = std::getenv("SONVEIL_LUXTTS_VARIANT")) saved_ = old;
    if (value) {
      setenv("SONVEIL_LUXTTS_VARIANT", value, 1);
    } else {
      unsetenv("SONVEIL_LUXTTS_VARIANT");
    }
  }
  ~ScopedLuxVariant() {
    if (saved_) {
      setenv("SONVEIL_LUXTTS_VARIANT", saved_->c_str(), 1);
    } else {
      unsetenv("SONVEIL_LUXTTS_VARIANT");
    }
  }

 private:
  std::optional<std::string> saved_;
};

struct RequiredCase {
  Repo repo;
  std::optional<std::string> variant;
  Files expected;
};

void expectRequired(const std::vector<RequiredCase>& cases) {
  for (const RequiredCase& c : cases) {
    EXPECT_EQ(getRequiredModelNames(c.repo, c.variant), c.expected)
        << c.repo.caseName() << " variant " << (c.variant ? "\"" + *c.variant + "\"" : std::string("none"));
  }
}

TEST(RequiredModelNamesTest, RecognitionAndDiarizationRows) {
  expectRequired({
      {Repo::quilletForms, std::nullopt, {"quillet_forms_fp16_options32.mlmodelc"}},
      {Repo::quilletForms, "anything", {"quillet_forms_fp16_options32.mlmodelc"}},
      {Repo::vad, std::nullopt, {"silero-vad-unified-256ms-v6.2.1.mlmodelc"}},
      {Repo::vad, "", {"silero-vad-unified-256ms-v6.2.1.mlmodelc"}},
      {Repo::clarent, std::nullopt, kClarentAll},
      {Repo::clarent, "v1.3", kClarentAll},
      {Repo::clarent, "v1.2-256ms", {"clarent-v1.2-1.3M-256ms.mlmodelc"}},
      {Repo::clarent, "v1.3-16ms", {"clarent-v1.3-4.8M-16ms.mlmodelc"}},
      {Repo::clarent, "V1.3-16ms", kClarentAll},
      {Repo::parakeetV3, std::nullopt, kV3Int8},
      {Repo::parakeetV3, "int8", kV3Int8},
      {Repo::parakeetV3, "int8-v2", kV3Int8V2},
      {Repo::parakeetV3, "int4", kV3Int4},
      {Repo::parakeetV3, "INT4", kV3Int8},
      {Repo::parakeetV3, "", kV3Int8},
      {Repo::parakeetBrisk, "int4", kV3Int8},
      {Repo::parakeetSummit, std::nullopt, kV3Int8},
      {Repo::tessel2, "int4", kV3Int8},
      {Repo::parakeetV2, "int4",
       {"Preprocessor.mlmodelc", "Encoder.mlmodelc", "Decoder.mlmodelc", "JointDecision.mlmodelc"}},
      {Repo::parakeetCtc110m, std::nullopt, kCtc},
      {Repo::parakeetCtc06b, "x", kCtc},
      {Repo::senseVoiceSmall, std::nullopt, {"SenseVoicePreprocessor.mlmodelc", "SenseVoiceSmall.mlmodelc"}},
      {Repo::senseVoiceSmall, "int8", {"SenseVoicePreprocessor.mlmodelc", "SenseVoiceSmall_int8.mlmodelc"}},
      {Repo::senseVoiceSmall, "fp32", {"SenseVoicePreprocessor.mlmodelc", "SenseVoiceSmall_fp32.mlmodelc"}},
      {Repo::senseVoiceSmall, "Int8", {"SenseVoicePreprocessor.mlmodelc", "SenseVoiceSmall.mlmodelc"}},
      {Repo::senseVoiceSmall, "fp16", {"SenseVoicePreprocessor.mlmodelc", "SenseVoiceSmall.mlmodelc"}},
      {Repo::campPlus, std::nullopt, {"CamPlusPreprocessor.mlmodelc", "CamPlusPlus.mlmodelc"}},
      {Repo::fsmnVad, std::nullopt, {"FsmnVadPreprocessor.mlmodelc", "FsmnVad.mlmodelc"}},
      {Repo::paraformerLargeZh,
       std::nullopt,
       {"ParaformerPreprocessor.mlmodelc", "ParaformerEncoder.mlmodelc", "ParaformerEncoder_int8.mlmodelc",
        "ParaformerCifAlphas.mlmodelc", "ParaformerDecoder.mlmodelc", "ParaformerDecoder_int8.mlmodelc"}},
      {Repo::parakeetJa,
       std::nullopt,
       {"Preprocessor.mlmodelc", "Encoder.mlmodelc", "Decoderv2.mlmodelc", "Jointerv2.mlmodelc"}},
      {Repo::parakeetEou160, std::nullopt, kEou},
      {Repo::parakeetEou320, "x", kEou},
      {Repo::parakeetEou1280, std::nullopt, kEou},
      {Repo::nemotronStreaming2240, std::nullopt, kNemotronStreaming},
      {Repo::nemotronStreaming1120, std::nullopt, kNemotronStreaming},
      {Repo::nemotronStreaming560, "x", kNemotronStreaming},
      {Repo::parakeetUnified, std::nullopt, kUnifiedBase},
      {Repo::parakeetUnified, "streaming", kUnifiedBase},
      {Repo::parakeetUnified, "offline", plus(kUnifiedBase, {"parakeet_unified_encoder_int8.mlmodelc"})},
      {Repo::parakeetUnified, "offline_int8", plus(kUnifiedBase, {"parakeet_unified_encoder_int8.mlmodelc"})},
      {Repo::parakeetUnified, "offline-fp16", plus(kUnifiedBase, {"parakeet_unified_encoder.mlmodelc"})},
      {Repo::parakeetUnified, "Offline-fp16", kUnifiedBase},
      {Repo::nemotronMultilingual,
       "x",
       {"preprocessor.mlmodelc", "encoder.mlmodelc", "decoder.mlmodelc", "joint.mlmodelc", "decoder_joint.mlmodelc",
        "decoder_joint_noencproj.mlmodelc", "joint_noencproj_batched.mlmodelc"}},
      {Repo::diarizer, std::nullopt, kChunkedDiarizer},
      {Repo::diarizer, "offline", kOfflineDiarizer},
      {Repo::diarizer, "Offline", kChunkedDiarizer},
      {Repo::diarizer, "offline ", kChunkedDiarizer},
      {Repo::sortformer, std::nullopt, kSortformerFp16},
      {Repo::sortformer, "v3/palettized/SortformerNvidiaLow_v2.mlmodelc", {"v3/palettized/SortformerNvidiaLow_v2.mlmodelc"}},
      {Repo::nemotron3Diarization, std::nullopt, {"learnable_sil_emb.bin", "pre_encode_proj_t.bin"}},
      {Repo::nemotron3Diarization, "weights/custom.bin", {"weights/custom.bin"}},
      {Repo::lseendAmi, std::nullopt, lseendAll()},
      {Repo::lseendCallHome, std::nullopt, lseendAll()},
      {Repo::lseendDihard2, "200ms/ls_eend_dih2_200ms", {"200ms/ls_eend_dih2_200ms.mlmodelc"}},
      {Repo::lseendDihard3, "", {".mlmodelc"}},
      {Repo::parakeetTdtCtc110m, "int4", {"Preprocessor.mlmodelc", "Decoder.mlmodelc", "JointDecision.mlmodelc"}},
      {Repo::cohereTranscribeCoreml,
       std::nullopt,
       {"cohere_encoder.mlmodelc", "cohere_decoder_cache_external_v2.mlmodelc", "vocab.json"}},
  });
}

TEST(RequiredModelNamesTest, CanaryPrecisionFromVariant) {
  const Files shared{"Preprocessor.mlmodelc", "Projection.mlmodelc", "vocab.json"};
  const Files int4 = plus(shared, {"EncoderInt4.mlmodelc", "DecoderInt4.mlmodelc"});
  expectRequired({
      {Repo::canary1bV2, std::nullopt, int4},
      {Repo::canary1bV2, "int4", int4},
      {Repo::canary1bV2, "fp16", plus(shared, {"Encoder.mlmodelc", "Decoder.mlmodelc"})},
      {Repo::canary1bV2, "int8", plus(shared, {"EncoderInt8.mlmodelc", "DecoderInt8.mlmodelc"})},
      {Repo::canary1bV2, "FP16", int4},
      {Repo::canary1bV2, "q4", int4},
  });
}

TEST(RequiredModelNamesTest, SynthesisRows) {
  ScopedLuxVariant noOverride(nullptr);
  const Files luxCommon{"vocoder/Vocoder282.mlmodelc", "vocoder/Vocoder555.mlmodelc", "tokens.txt", "config.json"};
  expectRequired({
      {Repo::kokoro, std::nullopt, {"G2PEncoder.mlmodelc", "G2PDecoder.mlmodelc", "g2p_vocab.json"}},
      {Repo::kokoro, "ANE", {"G2PEncoder.mlmodelc", "G2PDecoder.mlmodelc", "g2p_vocab.json"}},
      {Repo::deveziRir, std::nullopt, plus(kKokoroStages, {"vocab.json", "af_heart.bin"})},
      {Repo::deveziRirZh, "x", plus(kKokoroStages, {"vocab.json", "voices/zf_001.bin", "g2pw/g2pw.mlmodelc"})},
      {Repo::deveziRirJa, std::nullopt, plus(kKokoroStages, {"vocab.json", "voices/jf_alpha.bin"})},
      {Repo::pocketTts,
       "int8",
       {"cond_prefill.mlmodelc", "flowlm_step.mlmodelc", "flow_decoder_fused.mlmodelc", "mimi_decoder.mlmodelc",
        "constants_bin"}},
      {Repo::multilingualG2p, std::nullopt, {"MultilingualG2PEncoder.mlmodelc", "MultilingualG2PDecoder.mlmodelc"}},
      {Repo::styletts2, std::nullopt, kStyleBase},
      {Repo::styletts2, "t32", kStyleBase},
      {Repo::styletts2, "T64", kStyleBase},
      {Repo::styletts2, "t64", {"bert_fp16_t64.mlmodelc", "fused_diffusion_sampler_fp16_t64.mlmodelc"}},
      {Repo::styletts2, "t128", {"bert_fp16_t128.mlmodelc", "fused_diffusion_sampler_fp16_t128.mlmodelc"}},
      {Repo::styletts2, "t256", {"bert_fp16_t256.mlmodelc", "fused_diffusion_sampler_fp16_t256.mlmodelc"}},
      {Repo::styletts2,
       "all",
       plus(kStyleBase, {"bert_fp16_t64.mlmodelc", "bert_fp16_t128.mlmodelc", "bert_fp16_t256.mlmodelc",
                         "fused_diffusion_sampler_fp16_t64.mlmodelc", "fused_diffusion_sampler_fp16_t128.mlmodelc",
                         "fused_diffusion_sampler_fp16_t256.mlmodelc"})},
      {Repo::supertonic3, std::nullopt, plus(kSupertonicShared, {"VectorEstimator.mlmodelc"})},
      {Repo::supertonic3, "ane", plus(kSupertonicShared, {"VectorEstimator.mlmodelc"})},
      {Repo::supertonic3, "dyn-int8", plus(kSupertonicShared, {"VectorEstimatorVariants/VectorEstimator_int8.mlmodelc"})},
      {Repo::supertonic3, "dyn-", plus(kSupertonicShared, {"VectorEstimatorVariants/VectorEstimator_.mlmodelc"})},
      {Repo::supertonic3,
       "ane-int4",
       plus(kSupertonicShared, {"VectorEstimatorVariants/VectorEstimator_L128_int4.mlmodelc",
                                "VectorEstimatorVariants/VectorEstimator_L256_int4.mlmodelc",
                                "VectorEstimatorVariants/VectorEstimator_L512_int4.mlmodelc"})},
      {Repo::neuTts,
       std::nullopt,
       {"LM-Prefill-T768-M2048-fp16.mlmodelc", "LM-Decode-M2048-fp16-stateful.mlmodelc",
        "NeuCodec-Decoder-fp16.mlmodelc"}},
      {Repo::luxtts, std::nullopt, plus(luxCommon, {"gpu/TextEncoder.mlmodelc", "gpu/FmDecoder.mlmodelc"})},
      {Repo::luxtts, "ane", plus(luxCommon, {"ane/TextEncoder.mlmodelc", "ane/FmDecoder.mlmodelc"})},
      {Repo::luxtts, "cpu", plus(luxCommon, {"cpu/TextEncoder.mlmodelc", "cpu/FmDecoder.mlmodelc"})},
      {Repo::moravinMicro, std::nullopt, kMoravin},
      {Repo::moravinNano, "x", kMoravin},
      {Repo::varnelInt8, std::nullopt, kVarnel},
      {Repo::varnelFp32, "int8", kVarnel},
      {Repo::chatterbox,
       std::nullopt,
       {"T3-Prefill-T256-M1024-fp16.mlmodelc", "T3-Decode-M1024-fp16-stateful.mlmodelc", "Flow-N500-fp16.mlmodelc",
        "HiFT-T1000-fp16.mlmodelc"}},
      {Repo::chatterboxNano, std::nullopt, kNanoStandard},
      {Repo::chatterboxNano, "standard", kNanoStandard},
      {Repo::chatterboxNano, "Extended", kNanoStandard},
      {Repo::chatterboxNano, "extended", kNanoExtended},
  });
}

TEST(RequiredModelNamesTest, LuxTtsRowFollowsTheEnvironmentOnlyWithoutAVariant) {
  const Files luxCommon{"vocoder/Vocoder282.mlmodelc", "vocoder/Vocoder555.mlmodelc", "tokens.txt", "config.json"};
  ScopedLuxVariant ane(" ANE\n");
  EXPECT_EQ(getRequiredModelNames(Repo::luxtts),
            plus(luxCommon, {"ane/TextEncoder.mlmodelc", "ane/FmDecoder.mlmodelc"}));
  EXPECT_EQ(getRequiredModelNames(Repo::luxtts, "gpu"),
            plus(luxCommon, {"gpu/TextEncoder.mlmodelc", "gpu/FmDecoder.mlmodelc"}));
}

TEST(RequiredModelNamesTest, EveryRowAnswersWithoutAVariant) {
  ScopedLuxVariant noOverride(nullptr);
  for (Repo repo : Repo::allCases()) {
    EXPECT_FALSE(getRequiredModelNames(repo).empty()) << repo.caseName();
    for (const std::string& file : getRequiredModelNames(repo)) {
      EXPECT_NO_THROW(ModelNames::checkedRelativePath(file, "")) << repo.caseName() << ": " << file;
    }
  }
}

TEST(RequiredModelNamesTest, VariantsThatWouldLeaveTheModelFolderAreRejected) {
  struct Case {
    Repo repo;
    std::string variant;
    std::string reason;
  };
  const std::vector<Case> cases{
      {Repo::sortformer, "/etc/passwd", "absolute paths are not allowed"},
      {Repo::sortformer, "../other/model.mlmodelc", "\"..\" path components are not allowed"},
      {Repo::sortformer, "v3//model.mlmodelc", "empty path components are not allowed"},
      {Repo::sortformer, "", "empty path components are not allowed"},
      {Repo::sortformer, "v3/fp16/", "empty path components are not allowed"},
      {Repo::nemotron3Diarization, "weights/../../../.ssh/id", "\"..\" path components are not allowed"},
      {Repo::nemotron3Diarization, "..", "\"..\" path components are not allowed"},
      {Repo::lseendAmi, "/tmp/model", "absolute paths are not allowed"},
      {Repo::lseendCallHome, "../../x", "\"..\" path components are not allowed"},
      {Repo::luxtts, "../gpu", "\"..\" path components are not allowed"},
      {Repo::luxtts, "/gpu", "absolute paths are not allowed"},
      {Repo::luxtts, "", "empty path components are not allowed"},
      {Repo::luxtts, "gpu/", "empty path components are not allowed"},
      {Repo::supertonic3, "dyn-/../../../x", "\"..\" path components are not allowed"},
      {Repo::supertonic3, "ane-//x", "empty path components are not allowed"},
  };
  for (const Case& c : cases) {
    try {
      getRequiredModelNames(c.repo, c.variant);
      ADD_FAILURE() << c.repo.caseName() << " accepted \"" << c.variant << "\"";
    } catch (const ModelNamesError& e) {
      EXPECT_EQ(e.errorCase(), ModelNamesError::Case::unsafeVariant);
      EXPECT_EQ(e.variant(), c.variant);
      EXPECT_EQ(e.description(), "Model variant \"" + c.variant + "\" cannot name a model file: " + c.reason)
          << c.repo.caseName();
    }
  }
  // A folder part that stays inside the model folder is fine.
  EXPECT_EQ(getRequiredModelNames(Repo::luxtts, "gpu/v2"),
            (Files{"gpu/v2/TextEncoder.mlmodelc", "gpu/v2/FmDecoder.mlmodelc", "vocoder/Vocoder282.mlmodelc",
                   "vocoder/Vocoder555.mlmodelc", "tokens.txt", "config.json"}));
}

TEST(RequiredModelNamesTest, ConcurrentFirstUseGivesTheSameSets) {
  ScopedLuxVariant noOverride(nullptr);
  std::vector<std::vector<Files>> results(8);
  std::vector<std::thread> threads;
  for (auto& out : results) {
    threads.emplace_back([&out] {
      for (Repo repo : Repo::allCases()) out.push_back(getRequiredModelNames(repo));
    });
  }
  for (auto& t : threads) t.join();
  for (const auto& out : results) EXPECT_EQ(out, results.front());
}

// ---- Recognition and diarization families ----

TEST(ModelNamesRecognitionTest, TextRawValuesMatchExactly) {
  EXPECT_EQ(ParakeetEncoderPrecision::fromRawValue("int8-v2"), ParakeetEncoderPrecision::int8V2);
  EXPECT_EQ(ParakeetEncoderPrecision(ParakeetEncoderPrecision::int8V2).encoderFileName(), "Encoder_v2.mlmodelc");
  EXPECT_EQ(ParakeetEncoderPrecision::fromRawValue("INT8"), std::nullopt);
  // Every raw value maps back to its own case.
  for (auto p : ParakeetEncoderPrecision::allCases()) EXPECT_EQ(ParakeetEncoderPrecision::fromRawValue(p.rawValue()), p);
}

TEST(ModelNamesRecognitionTest, LseendNamesPutTheStepFolderFirst) {
  namespace L = ModelNames::LSEEND;
  EXPECT_EQ(L::Variant(L::Variant::callhome).fileName(L::StepSize::step500ms), "500ms/ls_eend_ch_500ms.mlmodelc");
  EXPECT_EQ(L::Variant(L::Variant::callhome).name(L::StepSize::step300ms), "ls_eend_ch_300ms");
  EXPECT_EQ(L::defaultBundle(), std::vector<std::string>{"100ms/ls_eend_dih3_100ms.mlmodelc"});
  EXPECT_EQ(L::bundle(L::Variant::ami, L::StepSize::step200ms),
            std::vector<std::string>{"200ms/ls_eend_ami_200ms.mlmodelc"});
  EXPECT_EQ(L::StepSize::fromRawValue(0), std::nullopt);
  EXPECT_EQ(L::StepSize::fromRawValue(6), std::nullopt);
  EXPECT_EQ(L::StepSize::fromRawValue(3), L::StepSize::step300ms);
  EXPECT_EQ(L::StepSize(L::StepSize::step400ms).description(), "400ms");
  EXPECT_EQ(L::requiredModels().size(), 20u);
  // Each dataset variant lives in its own catalogue row, whose folder ends in the dataset tag.
  const std::vector<std::pair<L::Variant, Repo>> rows{{L::Variant::ami, Repo::lseendAmi},
                                                       {L::Variant::callhome, Repo::lseendCallHome},
                                                       {L::Variant::dihard2, Repo::lseendDihard2},
                                                       {L::Variant::dihard3, Repo::lseendDihard3}};
  for (const auto& [variant, repo] : rows) EXPECT_EQ(variant.repo(), repo) << variant.name();
}

TEST(ModelNamesRecognitionTest, ClarentNamesAndKeys) {
  namespace C = ModelNames::Clarent;
  EXPECT_EQ(C::allModels(), kClarentAll);
  EXPECT_EQ(C::requiredModels(std::nullopt), kClarentAll);
}

TEST(ModelNamesRecognitionTest, VadFileIsTheOneTheModelFolderHolds) {
  EXPECT_EQ(ModelNames::VAD::sileroVadFile, "silero-vad-unified-256ms-v6.2.1.mlmodelc");
  EXPECT_EQ(ModelNames::ASR::vocabulary(Repo::parakeetV3), "parakeet_vocab.json");
  EXPECT_EQ(ModelNames::CohereTranscribe::requiredModelsLegacy(),
            (Files{"cohere_encoder.mlmodelc", "cohere_decoder_cache_external.mlmodelc", "vocab.json"}));
}

// ---- Synthesis families ----

TEST(ModelNamesSynthesisTest, StyleTtsBuckets) {
  namespace S = ModelNames::StyleTTS2;
  EXPECT_TRUE(S::bucketModels(100).empty());
  EXPECT_TRUE(S::bucketModels(0).empty());
  EXPECT_EQ(S::bucketModels(128), (Files{"bert_fp16_t128.mlmodelc", "fused_diffusion_sampler_fp16_t128.mlmodelc"}));
  EXPECT_EQ(S::allModels().size(), 14u);
}

TEST(ModelNamesSynthesisTest, SupertonicVectorEstimatorNames) {
  namespace S = ModelNames::Supertonic3;
  EXPECT_EQ(S::vectorEstimatorName("int8", 256), "VectorEstimator_L256_int8");
  EXPECT_EQ(S::vectorEstimatorName("int8", std::nullopt), "VectorEstimator_int8");
  EXPECT_EQ(S::vectorEstimatorName(std::nullopt, std::nullopt), "VectorEstimator");
  EXPECT_EQ(S::vectorEstimatorFileFor("int8", 256), "VectorEstimatorVariants/VectorEstimator_L256_int8.mlmodelc");
  EXPECT_EQ(S::vectorEstimatorFileFor(std::nullopt, 128), "VectorEstimatorVariants/VectorEstimator_L128.mlmodelc");
  EXPECT_EQ(S::vectorEstimatorFileFor(std::nullopt, std::nullopt), "VectorEstimator.mlmodelc");
  EXPECT_EQ(S::requiredFiles(std::string_view("ane-int4")).size(), 8u);
  EXPECT_EQ(S::requiredFiles(), (Files{"TextEncoder.mlmodelc", "DurationPredictor.mlmodelc",
                                       "VectorEstimator.mlmodelc", "Vocoder.mlmodelc", "tts.json",
                                       "unicode_indexer.json"}));
}

TEST(ModelNamesSynthesisTest, MoravinSynthesizersFollowTheFrameBuckets) {
  EXPECT_EQ(ModelNames::Moravin::synthesizerFile(640), "synthesizer_f640.mlmodelc");
  EXPECT_EQ(ModelNames::Moravin::frameBuckets(), (std::vector<int>{256, 384, 512, 640, 768, 896, 1024, 2048}));
  EXPECT_EQ(ModelNames::Moravin::requiredModels(), kMoravin);
}

TEST(ModelNamesSynthesisTest, LuxTtsVariantOverride) {
  namespace L = ModelNames::LuxTts;
  struct Row {
    const char* environment;  // nullptr: unset
    std::optional<std::string> override;
    std::string defaultVariant;
  };
  for (const Row& row : std::vector<Row>{
           {nullptr, std::nullopt, "gpu"},
           {" ANE\n", "ane", "ane"},
           {"\tGpu \r\n", "gpu", "gpu"},
           {"ane", "ane", "ane"},
           {"cpu", std::nullopt, "gpu"},
           {"", std::nullopt, "gpu"},
           {"a ne", std::nullopt, "gpu"},
           // Unicode white space and line breaks around the value are trimmed as well.
           {"\u00A0ane\u2028", "ane", "ane"},
           {"\u3000GPU\u0085", "gpu", "gpu"},
           {"\v\fane\u2003", "ane", "ane"},
           {"a\u00A0ne", std::nullopt, "gpu"},
           {"\u200Bane", std::nullopt, "gpu"},  // a zero-width space is not white space
       }) {
    ScopedLuxVariant env(row.environment);
    EXPECT_EQ(L::variantOverride(), row.override) << (row.environment ? row.environment : "(unset)");
    EXPECT_EQ(L::defaultVariant(), row.defaultVariant) << (row.environment ? row.environment : "(unset)");
  }
  EXPECT_EQ(L::textEncoderFile("ane"), "ane/TextEncoder.mlmodelc");
  EXPECT_EQ(L::fmDecoderFile("gpu"), "gpu/FmDecoder.mlmodelc");
  EXPECT_THROW(L::fmDecoderFile(".."), ModelNamesError);
}

TEST(ModelNamesSynthesisTest, ChatterboxAuxiliaryFilesKeepTheirOrder) {
  EXPECT_EQ(ModelNames::Chatterbox::auxFiles(),
            (std::vector<std::string>{"tables/tables.safetensors", "tables/voice-default.safetensors",
                                      "tokenizer/grapheme_mtl_merged_expanded_v1.json"}));
  EXPECT_EQ(ModelNames::ChatterboxNano::auxFiles(),
            (std::vector<std::string>{"tables/tables.safetensors", "tables/voice-default.safetensors",
                                      "tokenizer/vocab.json", "tokenizer/merges.txt", "tokenizer/added_tokens.json"}));
}

}  // namespace model_names_test
}  // namespace
}  // namespace sonveil
