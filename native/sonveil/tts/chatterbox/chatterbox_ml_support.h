#pragma once

#include <cstdint>
#include <exception>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/concurrency/cancellation.h"
#include "platform/coreml/ml_feature_value.h"
#include "platform/coreml/ml_model.h"
#include "platform/coreml/ml_multi_array.h"
#include "platform/coreml/ml_state.h"
#include "sonveil/hub/download_progress.h"
#include "sonveil/hub/repo.h"
#include "sonveil/runtime/app_logger.h"
#include "sonveil/tts/chatterbox/chatterbox_tables.h"
#include "sonveil/tts/common/split_mix64.h"

namespace sonveil {

// What both engines' model sets hold besides their tokenizer and tables: the four compiled
// stages, the default voice and the folder they were read from.
struct ChatterboxStages {
  std::shared_ptr<coreml::MLModel> prefill;
  std::shared_ptr<coreml::MLModel> decode;  // stateful; a fresh state per synthesis
  std::shared_ptr<coreml::MLModel> flow;
  std::shared_ptr<coreml::MLModel> vocoder;
  std::shared_ptr<const ChatterboxTables::Voice> voice;
  std::filesystem::path repoDir;
};

// One synthesis of either engine: the samples and what each stage took.
struct ChatterboxRun {
  std::vector<float> samples;  // 24 kHz mono
  int64_t speechTokenCount = 0;
  double prefillSeconds = 0;
  double decodeSeconds = 0;
  int64_t decodeSteps = 0;
  double flowSeconds = 0;
  double vocoderSeconds = 0;
};

// Helpers both Chatterbox engines share: the recovering auxiliary-file load, reading model
// outputs as dense float lists, and seeding a stateful decoder's key-value cache.
class ChatterboxMLSupport {
 public:
  // Runs `load`; on a failure that a fresh copy could cure (not offline, not a cancellation)
  // deletes the auxiliary files, runs `refetch` and `load` once more.
  template <typename Load>
  static auto loadAuxWithRecovery(const std::filesystem::path& repoDir, const std::vector<std::string>& auxFiles,
                                  const AppLogger& logger, const std::function<void()>& refetch, Load&& load)
      -> decltype(load()) {
    try {
      return load();
    } catch (...) {
      prepareRefetch(std::current_exception(), repoDir, auxFiles, logger);
    }
    refetch();
    return load();
  }

  // Rethrows `error` when offline mode or a cancellation forbids the re-fetch; otherwise logs
  // and deletes the auxiliary files. Part of loadAuxWithRecovery.
  static void prepareRefetch(const std::exception_ptr& error, const std::filesystem::path& repoDir,
                             const std::vector<std::string>& auxFiles, const AppLogger& logger);

  // A 16- or 32-bit float array as a dense row-major list, whatever its leading strides.
  static std::vector<float> floatBuffer(const coreml::MLMultiArray& array);

  // Copies layer i of the prefill key and value caches into the state buffers "kv_k_<i>" and
  // "kv_v_<i>" as half floats. Every buffer must exist and hold `layerElements` halves, and
  // both caches `layerCount` x `layerElements` values; otherwise processingFailed names it.
  static void seedState(coreml::MLState& state, const coreml::MLMultiArray& kvK, const coreml::MLMultiArray& kvV,
                        int64_t layerCount, int64_t layerElements);

  // The platform's numeric code of an array element type (65552 for 16-bit float ...).
  static int64_t dataTypeCode(coreml::DataType type);

  // Output `name` of a prediction read with floatBuffer; processingFailed(missing) when it is
  // absent or no array, and a size message when it holds fewer than `minCount` values.
  static std::vector<float> readOutput(const coreml::MLDictionaryFeatureProvider& outputs, const std::string& name,
                                       int64_t minCount, const std::string& missing);

  // The synthesis cache root + "Models", created when missing.
  static std::filesystem::path defaultModelsRoot();

  // Fetches each missing auxiliary file in order and writes it atomically.
  static void fetchMissingAuxFiles(const std::filesystem::path& repoDir, Repo repo,
                                   const std::vector<std::string>& auxFiles, const std::string& descriptionPrefix,
                                   const AppLogger& logger, const platform::CancellationToken& cancel);

  // A compiled model opened for CPU and GPU.
  static std::shared_ptr<coreml::MLModel> loadModel(const std::filesystem::path& bundle);
  // Opens the four bundles of stages.repoDir with loadModel, checking `cancel` before and after.
  static void openStages(ChatterboxStages& stages, std::string_view prefill, std::string_view decode,
                         std::string_view flow, std::string_view vocoder, const platform::CancellationToken& cancel);

  // The flow stage of both engines: the voice's prompt tokens and then `speechTokens` into a
  // `tokenBucket`-long input, seeded noise "z" over the used frames; returns the "mel" rows
  // (80 x 2 * tokenBucket).
  static std::vector<float> runFlow(const coreml::MLModel& flow, const ChatterboxTables::Voice& voice,
                                    const std::vector<int64_t>& speechTokens, int64_t tokenBucket, SplitMix64& rng);
  // The vocoder stage: the mel after the prompt's frames, eight seeded phases and seeded noise;
  // returns melFrames x 480 samples (fewer when the vocoder gives fewer) with the start ramp.
  static std::vector<float> runVocoder(const coreml::MLModel& vocoder, const std::vector<float>& mel,
                                       int64_t promptFrames, int64_t melFrames, int64_t frameBucket, SplitMix64& rng);

  // The end both engines share: counts `speech`, then flow and vocoder over it after the voice's
  // prompt, timed into `run`, with a cancellation check before each.
  static void renderSpeech(const ChatterboxStages& stages, const std::vector<int64_t>& speech, int64_t flowBucket,
                           int64_t melBucket, SplitMix64& rng, ChatterboxRun& run,
                           const platform::CancellationToken& cancel);

  // Silences the first 480 samples and fades the next 480 in along a half cosine.
  static void applyStartRamp(std::vector<float>& samples);
};

}  // namespace sonveil
