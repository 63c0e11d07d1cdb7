#include "sonveil/asr/multilingual/multilingual_model_files.h"

#include <stdlib.h>

#include <cctype>
#include <set>
#include <system_error>

#include "platform/base/error.h"
#include "sonveil/asr/common/parakeet_vocabulary.h"
#include "sonveil/asr/multilingual/multilingual_environment.h"
#include "sonveil/asr/multilingual/multilingual_model_set.h"
#include "sonveil/hub/model_loader.h"
#include "sonveil/runtime/shared_errors.h"

namespace sonveil {

namespace fs = std::filesystem;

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

// MARK: - Bundles

fs::path MultilingualModelFiles::locateModelBundle(const fs::path& folder, const std::string& compiled,
                                                   const std::string& uncompiled, const AppLogger& logger) {
  if (pathExists(folder / compiled)) return folder / compiled;
  const fs::path package = folder / uncompiled;
  if (!pathExists(package)) {
    throw ASRError::processingFailed("Could not find " + compiled + " or " + uncompiled + " in " + folder.string());
  }
  const fs::path cache = folder / (fs::path(compiled).stem().string() + ".mlmodelc");
  if (pathExists(cache)) return cache;
  logger.info("Compiling " + uncompiled + " to .mlmodelc (first run only)...");
  const fs::path temporary = coreml::MLModel::compileModel(package);
  try {
    fs::remove_all(cache);
    fs::rename(temporary, cache);
  } catch (const std::exception& error) {
    logger.warning("Could not cache compiled model next to .mlpackage (" + platform::describe(error) +
                   "); using temp path.");
    return temporary;
  }
  return cache;
}

std::optional<fs::path> MultilingualModelFiles::locateOptionalModelBundle(const fs::path& folder,
                                                                          const std::string& compiled,
                                                                          const std::string& uncompiled,
                                                                          const AppLogger& logger) {
  if (!pathExists(folder / compiled) && !pathExists(folder / uncompiled)) return std::nullopt;
  return locateModelBundle(folder, compiled, uncompiled, logger);
}

std::shared_ptr<coreml::MLModel> MultilingualModelFiles::openOptionalModelBundle(
    const fs::path& folder, const std::string& stem, const coreml::MLModelConfiguration& configuration,
    const AppLogger& logger) {
  return ModelLoader::openCompiledOrInstalledPackage(folder, stem, configuration, &logger);
}

std::shared_ptr<coreml::MLModel> MultilingualModelFiles::openModelBundle(const fs::path& folder, const std::string& stem,
                                                                         const coreml::MLModelConfiguration& configuration,
                                                                         const AppLogger& logger) {
  auto model = openOptionalModelBundle(folder, stem, configuration, logger);
  if (!model) {
    throw ASRError::processingFailed("Could not find " + stem + ".mlmodelc or " + stem + ".mlpackage in " +
                                     folder.string());
  }
  return model;
}

coreml::MLModelConfiguration MultilingualModelFiles::computeUnitOverride(const std::string& name,
                                                                         const coreml::MLModelConfiguration& base,
                                                                         const AppLogger& logger) {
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

std::optional<coreml::MLPredictionOptions> MultilingualModelFiles::makePredictionOptions(const coreml::MLModel* model) {
  if (model == nullptr) return std::nullopt;
  coreml::MLPredictionOptions options;
  for (const coreml::MLFeatureDescription& output : model->modelDescription().outputs) {
    if (loopbackOutputNames().count(output.name) || output.kind != "MultiArray" || output.shape.empty()) continue;
    bool fixed = true;
    for (const int64_t dimension : output.shape) fixed = fixed && dimension >= 1;
    if (!fixed) continue;
    try {
      options.outputBackings[output.name] = coreml::MLMultiArray::make(output.shape, output.dataType);
    } catch (const std::exception&) {
      // That output gets fresh arrays.
    }
  }
  if (options.outputBackings.empty()) return std::nullopt;
  return options;
}

// MARK: - A variant folder

NemotronMultilingualStreamingConfig MultilingualModelFiles::readConfig(const fs::path& folder, const AppLogger& logger) {
  const fs::path metadata = folder / "metadata.json";
  if (!pathExists(metadata)) {
    throw ASRError::processingFailed("metadata.json not found at " + metadata.string() +
                                     ". The multilingual variant requires it for prompt_dictionary and "
                                     "lang_tag_token_ids.");
  }
  NemotronMultilingualStreamingConfig config(metadata);
  // Refused before any array or 32-bit input is made from it.
  config.validate();
  logger.info("Loaded multilingual config: " + std::to_string(config.chunkMs) + "ms chunks, vocab=" +
              std::to_string(config.vocabSize) + ", " + std::to_string(config.numPrompts) +
              " prompts, default=" + std::to_string(config.defaultPromptId));
  return config;
}

void MultilingualModelFiles::loadModels(SharedNemotronMultilingualModels& into, const fs::path& folder,
                                        const AppLogger& logger, const platform::CancellationToken& cancel) {
  const coreml::MLModelConfiguration& base = into.mlConfiguration;
  cancel.checkCancelled();
  into.encoder = openModelBundle(folder, "encoder", computeUnitOverride("SONVEIL_ENCODER_CU", base, logger), logger);
  into.encoderIsStateful = !into.encoder->modelDescription().states.empty();
  if (into.encoderIsStateful) {
    logger.info("Loaded stateful encoder (MLState cache) \u2014 using ANE-resident cache path");
  }

  auto loadOptional = [&](const std::string& stem, const coreml::MLModelConfiguration& configuration,
                          std::shared_ptr<coreml::MLModel>& field, const char* announcement) {
    cancel.checkCancelled();
    field = openOptionalModelBundle(folder, stem, configuration, logger);
    if (field && announcement != nullptr) logger.info(announcement);
  };
  loadOptional("decoder", computeUnitOverride("SONVEIL_DECODER_CU", base, logger), into.decoder, nullptr);
  loadOptional("joint", computeUnitOverride("SONVEIL_JOINT_CU", base, logger), into.joint, nullptr);
  loadOptional("decoder_joint_argmax", computeUnitOverride("SONVEIL_DECODERJOINT_CU", base, logger),
               into.decoderJointArgmax, "Loaded decoder_joint_argmax \u2014 using triple-fusion inner-loop path");
  if (!into.decoderJointArgmax) {
    loadOptional("decoder_joint_noencproj", base, into.decoderJointNoEncProj,
                 "Loaded decoder_joint_noencproj \u2014 using B3+B1 inner-loop path");
  }
  if (!into.decoderJointArgmax && !into.decoderJointNoEncProj) {
    loadOptional("decoder_joint", base, into.decoderJoint, "Loaded decoder_joint \u2014 using merged inner-loop path");
  }
  loadOptional("joint_noencproj_batched", computeUnitOverride("SONVEIL_JOINT_BATCHED_CU", base, logger),
               into.jointNoEncProjBatched, "Loaded joint_noencproj_batched \u2014 smart speculative-blank path available");

  const std::optional<int64_t> k = MultilingualModelSet::declaredBatchWidth(into.jointNoEncProjBatched.get());
  if (k) logger.info("Smart-spec K = " + std::to_string(*k) + " (from joint_noencproj_batched encoder_proj input shape)");
  const char* speculative = getenv("SONVEIL_ENABLE_SMART_SPECULATIVE");
  if (!MultilingualEnvironment::speculativeEnabledValue(speculative)) {
    logger.info(std::string("Smart-spec: explicitly disabled via SONVEIL_ENABLE_SMART_SPECULATIVE=") + speculative);
  } else if (!into.jointNoEncProjBatched) {
    const std::string line = "Smart-spec: assets missing (joint_noencproj_batched.mlpackage); falling back to legacy inner loop";
    if (speculative != nullptr) {
      logger.warning(line);
    } else {
      logger.info(line);
    }
  } else {
    logger.info("Smart-spec: enabled (default-on; assets present; K=" + std::to_string(k.value_or(8)) + ")");
  }

  into.tokenizer =
      std::make_shared<const NemotronMultilingualTokenizer>(folder / "tokenizer.json", into.config.langTagTokenIds);
}

SharedNemotronMultilingualModels MultilingualModelFiles::loadVariant(const std::filesystem::path& folder,
                                                                    const coreml::MLModelConfiguration& configuration,
                                                                    const AppLogger& logger,
                                                                    const platform::CancellationToken& cancel) {
  SharedNemotronMultilingualModels models;
  models.config = readConfig(folder, logger);
  models.mlConfiguration = configuration;
  loadModels(models, folder, logger, cancel);
  return models;
}

}  // namespace sonveil
