#include <stdlib.h>

#include <cctype>
#include <functional>
#include <set>
#include <system_error>

#include "platform/base/error.h"
#include "sonveil/asr/common/parakeet_vocabulary.h"
#include "sonveil/asr/multilingual/multilingual_environment.h"
#include "sonveil/asr/multilingual/multilingual_internal.h"
#include "sonveil/asr/multilingual/streaming_nemotron_multilingual_asr_manager.h"
#include "sonveil/hub/model_loader.h"
#include "sonveil/runtime/prediction_helpers.h"
#include "sonveil/runtime/shared_errors.h"

namespace sonveil {

namespace fs = std::filesystem;
using Lock = std::lock_guard<std::mutex>;

namespace multilingual {

MLMultiArrayPtr zeroFloatArray(const MLMultiArray::Shape& shape) { return MLMultiArray::make(shape, DataType::Float32); }

std::shared_ptr<coreml::MLDictionaryFeatureProvider> predict(const Observer& observer, const std::string& name,
                                                             const coreml::MLModel& model,
                                                             std::map<std::string, MLFeatureValue> inputs,
                                                             const std::optional<coreml::MLPredictionOptions>& options,
                                                             const platform::CancellationToken& cancel,
                                                             coreml::MLState* state) {
  const coreml::MLDictionaryFeatureProvider provider(std::move(inputs));
  if (observer) observer(name, provider);
  cancel.checkCancelled();
  coreml::MLPredictionOptions run = options ? *options : coreml::MLPredictionOptions();
  run.cancellation = cancel;
  return state ? model.prediction(provider, *state, run) : model.prediction(provider, run);
}

}  // namespace multilingual

namespace {

// Names the loopback outputs whose arrays the next prediction takes as inputs.
const std::set<std::string>& loopbackOutputNames() {
  static const std::set<std::string> names{"h_out", "c_out", "cache_channel_out", "cache_time_out", "cache_len_out",
                                           "mel_cache_out"};
  return names;
}

std::string upperCased(std::string text) {
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

}  // namespace

// MARK: - Loading rules

std::shared_ptr<coreml::MLModel> StreamingNemotronMultilingualAsrManager::openOptionalModelBundle(
    const fs::path& folder, const std::string& stem, const coreml::MLModelConfiguration& configuration,
    const AppLogger& logger) {
  return ModelLoader::openCompiledOrInstalledPackage(folder, stem, configuration, &logger);
}

std::shared_ptr<coreml::MLModel> StreamingNemotronMultilingualAsrManager::openModelBundle(
    const fs::path& folder, const std::string& stem, const coreml::MLModelConfiguration& configuration,
    const AppLogger& logger) {
  auto model = openOptionalModelBundle(folder, stem, configuration, logger);
  if (!model) {
    throw ASRError::processingFailed("Could not find " + stem + ".mlmodelc or " + stem + ".mlpackage in " +
                                     folder.string());
  }
  return model;
}

coreml::MLModelConfiguration StreamingNemotronMultilingualAsrManager::computeUnitOverride(
    const std::string& name, const coreml::MLModelConfiguration& base, const AppLogger& logger) {
  const char* value = getenv(name.c_str());
  if (value == nullptr) return base;
  const std::string upper = upperCased(value);
  const std::optional<coreml::MLComputeUnits> units = MultilingualEnvironment::computeUnitsValue(upper);
  if (!units) {
    logger.warning("Unknown value for " + name + ": " + upper + "; ignoring");
    return base;
  }
  logger.info(name + "=" + upper + " \u2192 MLComputeUnits." +
              std::to_string(MultilingualEnvironment::computeUnitsRawValue(*units)));
  // Only the compute units: the base's other settings are not carried over.
  return ModelLoader::configuration(*units);
}

std::optional<coreml::MLPredictionOptions> StreamingNemotronMultilingualAsrManager::makePredictionOptions(
    const coreml::MLModel* model) {
  if (model == nullptr) return std::nullopt;
  coreml::MLPredictionOptions options;
  for (const coreml::MLFeatureDescription& output : model->modelDescription().outputs) {
    if (loopbackOutputNames().count(output.name) || output.kind != "MultiArray" || output.shape.empty()) continue;
    bool fixed = true;
    for (const int64_t dimension : output.shape) fixed = fixed && dimension >= 1;
    if (!fixed) continue;
    try {
      options.outputBackings[output.name] = MLMultiArray::make(output.shape, output.dataType);
    } catch (const std::exception&) {
      // That output gets fresh arrays.
    }
  }
  if (options.outputBackings.empty()) return std::nullopt;
  return options;
}

// MARK: - Loading

void StreamingNemotronMultilingualAsrManager::loadModels(const fs::path& folder,
                                                         const platform::CancellationToken& cancel) {
  Lock lock(mutex_);
  loadLocked(folder, cancel);
}

void StreamingNemotronMultilingualAsrManager::loadLocked(const fs::path& folder, const platform::CancellationToken& cancel) {
  logger_.info("Loading Nemotron multilingual CoreML models from " + folder.string() + "...");
  modelDirectory_ = folder;
  const fs::path metadata = folder / "metadata.json";
  if (!pathExists(metadata)) {
    throw ASRError::processingFailed("metadata.json not found at " + metadata.string() +
                                     ". The multilingual variant requires it for prompt_dictionary and "
                                     "lang_tag_token_ids.");
  }
  NemotronMultilingualStreamingConfig loaded(metadata);
  // Refused before any array or 32-bit input is made from it.
  loaded.validate();
  // Models of an earlier folder never mix with this one's.
  clearModelsLocked();
  models_.batchedK = 8;
  encoderStream_.state.reset();
  config_ = loaded;
  decoderState_.token = static_cast<int32_t>(config_.blankIdx);
  currentPromptId_ = static_cast<int32_t>(config_.defaultPromptId);
  logger_.info("Loaded multilingual config: " + std::to_string(config_.chunkMs) + "ms chunks, vocab=" +
               std::to_string(config_.vocabSize) + ", " + std::to_string(config_.numPrompts) +
               " prompts, default=" + std::to_string(config_.defaultPromptId));

  melExtractor_ = NemotronMelExtractor::standard(static_cast<int>(config_.melFeatures));
  prefetchMelExtractor_ = NemotronMelExtractor::standard(static_cast<int>(config_.melFeatures));

  cancel.checkCancelled();
  models_.encoder.model =
      openModelBundle(folder, "encoder", computeUnitOverride("SONVEIL_ENCODER_CU", mlConfiguration_, logger_), logger_);
  if (models_.encoderIsStateful()) {
    encoderStream_.state = models_.encoder->makeState();
    logger_.info("Loaded stateful encoder (MLState cache) \u2014 using ANE-resident cache path");
  }

  auto loadOptional = [&](const std::string& stem, const coreml::MLModelConfiguration& configuration,
                          MultilingualModel& field, const char* announcement) {
    cancel.checkCancelled();
    field.model = openOptionalModelBundle(folder, stem, configuration, logger_);
    if (field.model && announcement != nullptr) logger_.info(announcement);
  };
  loadOptional("decoder", computeUnitOverride("SONVEIL_DECODER_CU", mlConfiguration_, logger_), models_.decoder,
               nullptr);
  loadOptional("joint", computeUnitOverride("SONVEIL_JOINT_CU", mlConfiguration_, logger_), models_.joint, nullptr);
  loadOptional("decoder_joint_argmax", computeUnitOverride("SONVEIL_DECODERJOINT_CU", mlConfiguration_, logger_),
               models_.decoderJointArgmax, "Loaded decoder_joint_argmax \u2014 using triple-fusion inner-loop path");
  if (!models_.decoderJointArgmax) {
    loadOptional("decoder_joint_noencproj", mlConfiguration_, models_.decoderJointNoEncProj,
                 "Loaded decoder_joint_noencproj \u2014 using B3+B1 inner-loop path");
  }
  if (!models_.decoderJointArgmax && !models_.decoderJointNoEncProj) {
    loadOptional("decoder_joint", mlConfiguration_, models_.decoderJoint,
                 "Loaded decoder_joint \u2014 using merged inner-loop path");
  }
  loadOptional("joint_noencproj_batched", computeUnitOverride("SONVEIL_JOINT_BATCHED_CU", mlConfiguration_, logger_),
               models_.jointNoEncProjBatched, "Loaded joint_noencproj_batched \u2014 smart speculative-blank path available");

  if (const std::optional<int64_t> k = models_.declaredBatchWidth()) {
    models_.batchedK = *k;
    logger_.info("Smart-spec K = " + std::to_string(models_.batchedK) +
                 " (from joint_noencproj_batched encoder_proj input shape)");
  }
  const char* speculative = getenv("SONVEIL_ENABLE_SMART_SPECULATIVE");
  if (!MultilingualEnvironment::speculativeEnabledValue(speculative)) {
    logger_.info(std::string("Smart-spec: explicitly disabled via SONVEIL_ENABLE_SMART_SPECULATIVE=") + speculative);
  } else if (!models_.jointNoEncProjBatched) {
    const std::string line = "Smart-spec: assets missing (joint_noencproj_batched.mlpackage); falling back to legacy inner loop";
    if (speculative != nullptr) {
      logger_.warning(line);
    } else {
      logger_.info(line);
    }
  } else {
    logger_.info("Smart-spec: enabled (default-on; assets present; K=" + std::to_string(models_.batchedK) + ")");
  }

  models_.tokenizer =
      std::make_shared<const NemotronMultilingualTokenizer>(folder / "tokenizer.json", config_.langTagTokenIds);
  rebuildVocabularyBias();
  resetStatesLocked();

  prepareStepResources();

  warmupModels(cancel);
  logger_.info("Nemotron multilingual models loaded successfully (" + std::to_string(config_.chunkMs) + "ms chunks).");
}

void StreamingNemotronMultilingualAsrManager::prepareStepResources() {
  models_.forEachModel(
      [&](const char*, MultilingualModel& model) { model.options = makePredictionOptions(model.model.get()); });
  // A buffer that cannot be made is left as it was; the steps then make their own arrays.
  auto buffer = [](const MLMultiArray::Shape& shape, DataType type) -> MLMultiArrayPtr {
    try {
      return MLMultiArray::make(shape, type);
    } catch (const std::exception&) {
      return nullptr;
    }
  };
  stepBuffers_.encoderStep = buffer({1, config_.encoderDim, 1}, DataType::Float32);
  stepBuffers_.encoderProjStep = buffer({1, 1, projectionWidth}, DataType::Float32);
  if (auto token = buffer({1, 1}, DataType::Int32)) stepBuffers_.tokenInput = token;
  if (auto length = buffer({1}, DataType::Int32)) {
    length->data<int32_t>()[0] = 1;
    stepBuffers_.tokenLength = length;
  }
}

// MARK: - Warm-up

void StreamingNemotronMultilingualAsrManager::warmupModels(const platform::CancellationToken& cancel) {
  const EncoderCacheManager::Caches& caches = encoderStream_.caches;
  if (!models_.encoder || !caches.complete() || !decoderState_.h || !decoderState_.c) return;
  auto attempt = [](const std::function<void()>& run) {
    try {
      run();
    } catch (const std::exception&) {
      // A warm-up run that fails changes nothing; the real chunk reports its own errors.
    }
  };
  attempt([&] {
    auto mel = MLMultiArray::make({1, config_.melFeatures, config_.totalMelFrames}, DataType::Float32);
    predict("encoder", *models_.encoder,
            {{"mel", MLFeatureValue(mel)},
             {"mel_length", MLFeatureValue(multilingual::int32Array({1}, static_cast<int32_t>(config_.totalMelFrames)))},
             {"cache_channel", MLFeatureValue(caches.channel)},
             {"cache_time", MLFeatureValue(caches.time)},
             {"cache_len", MLFeatureValue(caches.len)},
             {"prompt_id", MLFeatureValue(multilingual::int32Array({1}, currentPromptId_))}},
            std::nullopt, cancel);
  });
  MLMultiArrayPtr token, tokenLength, frame;
  try {
    token = multilingual::int32Array({1, 1}, static_cast<int32_t>(config_.blankIdx));
    tokenLength = multilingual::int32Array({1}, 1);
    frame = multilingual::zeroFloatArray({1, config_.encoderDim, 1});
  } catch (const std::exception&) {
    return;
  }
  const std::map<std::string, MLFeatureValue> decoderInputs{{"token", MLFeatureValue(token)},
                                                            {"token_length", MLFeatureValue(tokenLength)},
                                                            {"h_in", MLFeatureValue(decoderState_.h)},
                                                            {"c_in", MLFeatureValue(decoderState_.c)}};
  auto withFrame = [&] {
    auto inputs = decoderInputs;
    inputs["encoder"] = MLFeatureValue(frame);
    return inputs;
  };
  if (models_.decoderJointArgmax) {
    attempt([&] { predict("decoder_joint_argmax", *models_.decoderJointArgmax, withFrame(), std::nullopt, cancel); });
  } else if (models_.decoderJoint) {
    attempt([&] { predict("decoder_joint", *models_.decoderJoint, withFrame(), std::nullopt, cancel); });
  } else if (models_.hasBarePath()) {
    attempt([&] { predict("decoder", *models_.decoder, decoderInputs, std::nullopt, cancel); });
    attempt([&] {
      predict("joint", *models_.joint,
              {{"encoder", MLFeatureValue(frame)},
               {"decoder", MLFeatureValue(multilingual::zeroFloatArray({1, projectionWidth, 1}))}},
              std::nullopt, cancel);
    });
  }
  if (models_.jointNoEncProjBatched) {
    attempt([&] {
      predict("joint_noencproj_batched", *models_.jointNoEncProjBatched,
              {{"encoder_proj", MLFeatureValue(multilingual::zeroFloatArray({1, models_.batchedK, projectionWidth}))},
               {"decoder", MLFeatureValue(multilingual::zeroFloatArray({1, projectionWidth, 1}))}},
              models_.jointNoEncProjBatched.options, cancel);
    });
  }
  logger_.info("Model warm-up complete");
}

}  // namespace sonveil
