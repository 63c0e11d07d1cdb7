#pragma once

// File names and required sets of the synthesis and grapheme-to-phoneme models. Same
// conventions as model_names_recognition.h: names are relative to the row's local folder.

#include <array>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "sonveil/hub/model_names_error.h"

namespace sonveil::ModelNames {

using FileSet = std::set<std::string>;

namespace PocketTTS {
inline constexpr std::string_view condStep = "cond_step";
inline constexpr std::string_view condStepFile = "cond_step.mlmodelc";
inline constexpr std::string_view condPrefill = "cond_prefill";
inline constexpr std::string_view condPrefillFile = "cond_prefill.mlmodelc";
inline constexpr std::string_view flowlmStep = "flowlm_step";
inline constexpr std::string_view flowlmStepFile = "flowlm_step.mlmodelc";
inline constexpr std::string_view flowlmStepV2 = "flowlm_stepv2";
inline constexpr std::string_view flowlmStepV2File = "flowlm_stepv2.mlmodelc";
inline constexpr std::string_view flowDecoder = "flow_decoder";
inline constexpr std::string_view flowDecoderFile = "flow_decoder.mlmodelc";
inline constexpr std::string_view flowDecoderFused = "flow_decoder_fused";
inline constexpr std::string_view flowDecoderFusedFile = "flow_decoder_fused.mlmodelc";
inline constexpr std::string_view flowlmStepAne = "flowlm_step_ane";
inline constexpr std::string_view flowlmStepAneFile = "flowlm_step_ane.mlmodelc";
inline constexpr std::string_view condPrefillAne = "cond_prefill_ane";
inline constexpr std::string_view condPrefillAneFile = "cond_prefill_ane.mlmodelc";
inline constexpr std::string_view pocketState = "pocket_state";
inline constexpr std::string_view pocketStateFile = "pocket_state.mlmodelc";
inline constexpr std::string_view mimiDecoder = "mimi_decoder";
inline constexpr std::string_view mimiDecoderFile = "mimi_decoder.mlmodelc";
inline constexpr std::string_view mimiEncoder = "mimi_encoderv2";
inline constexpr std::string_view mimiEncoderFile = "mimi_encoderv2.mlmodelc";
inline constexpr std::string_view mimiEncoderV3 = "mimi_encoderv3";
inline constexpr std::string_view mimiEncoderV3File = "mimi_encoderv3.mlmodelc";
// A folder of raw constant tables.
inline constexpr std::string_view constantsBinDir = "constants_bin";
inline constexpr std::string_view speakerProjWeightFile = "speaker_proj_weight.bin";
inline constexpr std::string_view encoderRecoverPinvFile = "encoder_recover_pinv.bin";

// Function names inside the stateful model "pocket_state".
namespace StateFunction {
inline constexpr std::string_view writeState = "write_state";
inline constexpr std::string_view prefill = "prefill";
inline constexpr std::string_view generate = "generate";
}  // namespace StateFunction

// fp16 on the GPU.
const FileSet& requiredModels();
}  // namespace PocketTTS

namespace StyleTTS2 {
inline constexpr std::string_view textEncoder = "text_encoder_fp16";
inline constexpr std::string_view textEncoderFile = "text_encoder_fp16.mlmodelc";
inline constexpr std::string_view bert = "bert_fp16";
inline constexpr std::string_view bertFile = "bert_fp16.mlmodelc";
inline constexpr std::string_view bertT64File = "bert_fp16_t64.mlmodelc";
inline constexpr std::string_view bertT128File = "bert_fp16_t128.mlmodelc";
inline constexpr std::string_view bertT256File = "bert_fp16_t256.mlmodelc";
inline constexpr std::string_view refEncoder = "ref_encoder_fp16";
inline constexpr std::string_view refEncoderFile = "ref_encoder_fp16.mlmodelc";
inline constexpr std::string_view fusedDiffusionSampler = "fused_diffusion_sampler_fp16";
inline constexpr std::string_view fusedDiffusionSamplerFile = "fused_diffusion_sampler_fp16.mlmodelc";
inline constexpr std::string_view fusedDiffusionSamplerT64File = "fused_diffusion_sampler_fp16_t64.mlmodelc";
inline constexpr std::string_view fusedDiffusionSamplerT128File = "fused_diffusion_sampler_fp16_t128.mlmodelc";
inline constexpr std::string_view fusedDiffusionSamplerT256File = "fused_diffusion_sampler_fp16_t256.mlmodelc";
inline constexpr std::string_view durationPredictor = "duration_predictor_fp16";
inline constexpr std::string_view durationPredictorFile = "duration_predictor_fp16.mlmodelc";
inline constexpr std::string_view fusedF0nHarSource = "fused_f0n_har_source";
inline constexpr std::string_view fusedF0nHarSourceFile = "fused_f0n_har_source.mlmodelc";
inline constexpr std::string_view decoderPre = "decoder_pre_fp16";
inline constexpr std::string_view decoderPreFile = "decoder_pre_fp16.mlmodelc";
inline constexpr std::string_view decoderUpsample = "decoder_upsample_fp16";
inline constexpr std::string_view decoderUpsampleFile = "decoder_upsample_fp16.mlmodelc";

// The eight unbucketed models.
const FileSet& requiredModels();
// The unbucketed models and the BERT and sampler buckets of 64, 128 and 256 tokens.
const FileSet& allModels();
// The two bucket files of exactly 64, 128 or 256 tokens; empty for any other count.
FileSet bucketModels(int tokens);
}  // namespace StyleTTS2

namespace Supertonic3 {
inline constexpr std::string_view textEncoder = "TextEncoder";
inline constexpr std::string_view textEncoderFile = "TextEncoder.mlmodelc";
inline constexpr std::string_view durationPredictor = "DurationPredictor";
inline constexpr std::string_view durationPredictorFile = "DurationPredictor.mlmodelc";
inline constexpr std::string_view vectorEstimator = "VectorEstimator";
inline constexpr std::string_view vectorEstimatorFile = "VectorEstimator.mlmodelc";
inline constexpr std::string_view vocoder = "Vocoder";
inline constexpr std::string_view vocoderFile = "Vocoder.mlmodelc";
inline constexpr std::string_view configFile = "tts.json";
inline constexpr std::string_view unicodeIndexerFile = "unicode_indexer.json";
inline constexpr std::string_view variantsSubdir = "VectorEstimatorVariants";
inline constexpr std::array<int, 3> aneBuckets{128, 256, 512};

const FileSet& requiredModels();
// requiredModels with the two companion files.
const FileSet& requiredFiles();
const FileSet& sharedModelFiles();
const FileSet& companionFiles();

// "VectorEstimator", then "_L<bucket>" and "_<suffix>" when given.
std::string vectorEstimatorName(std::optional<std::string_view> precisionSuffix, std::optional<int> bucket);
// "VectorEstimator.mlmodelc" with neither; else "VectorEstimatorVariants/<name>.mlmodelc".
// Throws ModelNamesError when the suffix would make the name leave the model folder.
std::string vectorEstimatorFileFor(std::optional<std::string_view> precisionSuffix, std::optional<int> bucket);
// Shared models and companions plus the vector estimator(s) of the variant: "dyn-<S>" one
// dynamic-shape build, "ane-<S>" one build per Neural Engine bucket, anything else the
// default build. Throws ModelNamesError for a suffix that would leave the model folder.
FileSet requiredFiles(std::optional<std::string_view> veVariant);
}  // namespace Supertonic3

namespace Moravin {
inline constexpr std::string_view encoderFile = "encoder.mlmodelc";
// "synthesizer_f<frames>.mlmodelc".
std::string synthesizerFile(int frames);
// The frame counts the repository ships one synthesizer for, ascending.
const std::vector<int>& frameBuckets();
// The encoder and one synthesizer per frame bucket.
const FileSet& requiredModels();
}  // namespace Moravin

namespace Varnel {
inline constexpr std::string_view textFile = "VarnelText.mlmodelc";
inline constexpr std::string_view acousticFile = "VarnelAcoustic.mlmodelc";
inline constexpr std::string_view vocabFile = "vocab.json";
const FileSet& requiredModels();
}  // namespace Varnel

namespace LuxTts {
inline constexpr std::string_view gpuVariant = "gpu";
inline constexpr std::string_view aneVariant = "ane";
inline constexpr std::string_view tokensFile = "tokens.txt";
inline constexpr std::string_view configFile = "config.json";
inline constexpr std::string_view vocoder282File = "vocoder/Vocoder282.mlmodelc";
inline constexpr std::string_view vocoder555File = "vocoder/Vocoder555.mlmodelc";
// Environment variable that picks the build ("gpu" or "ane", any case, surrounding space ignored).
inline constexpr const char* variantEnvironmentVariable = "SONVEIL_LUXTTS_VARIANT";

// Read from the environment at every call; none when unset or not "gpu"/"ane".
std::optional<std::string> variantOverride();
// variantOverride(), else "gpu".
std::string defaultVariant();
// "<variant>/TextEncoder.mlmodelc" and "<variant>/FmDecoder.mlmodelc". The variant is a
// folder name; throws ModelNamesError when it would leave the model folder.
std::string textEncoderFile(std::string_view variant);
std::string fmDecoderFile(std::string_view variant);
// The variant's two models, both vocoders, tokens and config; defaultVariant() when none.
FileSet requiredFiles(std::optional<std::string_view> variant);
}  // namespace LuxTts

// Byte-level multilingual G2P.
namespace MultilingualG2P {
inline constexpr std::string_view encoder = "MultilingualG2PEncoder";
inline constexpr std::string_view decoder = "MultilingualG2PDecoder";
inline constexpr std::string_view encoderFile = "MultilingualG2PEncoder.mlmodelc";
inline constexpr std::string_view decoderFile = "MultilingualG2PDecoder.mlmodelc";
const FileSet& requiredModels();
}  // namespace MultilingualG2P

// English G2P at the root of the Kokoro repository.
namespace G2P {
inline constexpr std::string_view encoder = "G2PEncoder";
inline constexpr std::string_view decoder = "G2PDecoder";
inline constexpr std::string_view vocabulary = "g2p_vocab";
inline constexpr std::string_view encoderFile = "G2PEncoder.mlmodelc";
inline constexpr std::string_view decoderFile = "G2PDecoder.mlmodelc";
inline constexpr std::string_view vocabularyFile = "g2p_vocab.json";
const FileSet& requiredModels();
}  // namespace G2P

// Kokoro split into Neural Engine stages; the plain members are compiled file names already.
namespace DeveziRir {
inline constexpr std::string_view albert = "KokoroAlbert.mlmodelc";
inline constexpr std::string_view postAlbert = "KokoroPostAlbert.mlmodelc";
inline constexpr std::string_view alignment = "KokoroAlignment.mlmodelc";
inline constexpr std::string_view prosody = "KokoroProsody_v2.mlmodelc";
inline constexpr std::string_view noise = "KokoroNoise_v2.mlmodelc";
inline constexpr std::string_view vocoder = "KokoroVocoder.mlmodelc";
inline constexpr std::string_view tail = "KokoroTail_v2.mlmodelc";
inline constexpr std::string_view vocab = "vocab.json";
inline constexpr std::string_view defaultVoiceFile = "af_heart.bin";
inline constexpr std::string_view defaultVoiceFileZh = "voices/zf_001.bin";
inline constexpr std::string_view defaultVoiceFileJa = "voices/jf_alpha.bin";
inline constexpr std::string_view g2pwModelZh = "g2pw/g2pw.mlmodelc";
const FileSet& requiredCoreMLModels();
const FileSet& requiredModels();
const FileSet& requiredModelsZh();
const FileSet& requiredModelsJa();
}  // namespace DeveziRir

namespace NeuTts {
inline constexpr std::string_view prefillFile = "LM-Prefill-T768-M2048-fp16.mlmodelc";
inline constexpr std::string_view decodeFile = "LM-Decode-M2048-fp16-stateful.mlmodelc";
inline constexpr std::string_view codecFile = "NeuCodec-Decoder-fp16.mlmodelc";
inline constexpr std::string_view tokenizerFile = "tokenizer.json";
// The three models; the tokenizer is fetched on its own.
const FileSet& requiredModels();
}  // namespace NeuTts

// Chatterbox multilingual.
namespace Chatterbox {
inline constexpr std::string_view prefillFile = "T3-Prefill-T256-M1024-fp16.mlmodelc";
inline constexpr std::string_view decodeFile = "T3-Decode-M1024-fp16-stateful.mlmodelc";
inline constexpr std::string_view flowFile = "Flow-N500-fp16.mlmodelc";
inline constexpr std::string_view vocoderFile = "HiFT-T1000-fp16.mlmodelc";
inline constexpr std::string_view tablesFile = "tables/tables.safetensors";
inline constexpr std::string_view defaultVoiceFile = "tables/voice-default.safetensors";
inline constexpr std::string_view tokenizerFile = "tokenizer/grapheme_mtl_merged_expanded_v1.json";
const FileSet& requiredModels();
// Tables, default voice and tokenizer, in this order.
const std::vector<std::string>& auxFiles();
}  // namespace Chatterbox

namespace ChatterboxNano {
inline constexpr std::string_view prefillFile = "T3Nano-Prefill-T512-M1536-fp16.mlmodelc";
inline constexpr std::string_view decodeFile = "T3Nano-Decode-M1536-fp16-stateful.mlmodelc";
inline constexpr std::string_view flowFile = "FlowMean-N500-fp16.mlmodelc";
inline constexpr std::string_view vocoderFile = "HiFT-T1000-fp16.mlmodelc";
inline constexpr std::string_view flowFileExtended = "FlowMean-N1000-fp16.mlmodelc";
inline constexpr std::string_view vocoderFileExtended = "HiFT-T2000-fp16.mlmodelc";
inline constexpr std::string_view tablesFile = "tables/tables.safetensors";
inline constexpr std::string_view defaultVoiceFile = "tables/voice-default.safetensors";
inline constexpr std::string_view vocabFile = "tokenizer/vocab.json";
inline constexpr std::string_view mergesFile = "tokenizer/merges.txt";
inline constexpr std::string_view addedTokensFile = "tokenizer/added_tokens.json";
// The standard-capacity models.
const FileSet& requiredModels();
// The extended capacity swaps in the longer flow and vocoder models.
const FileSet& requiredModelsExtended();
// Tables, default voice, vocabulary, merges and added tokens, in this order.
const std::vector<std::string>& auxFiles();
}  // namespace ChatterboxNano

}  // namespace sonveil::ModelNames
