#include "sonveil/vad/vad_manager.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstring>
#include <map>

#include "platform/base/paths.h"
#include "sonveil/hub/model_loader.h"
#include "sonveil/hub/model_names.h"
#include "sonveil/hub/repo.h"
#include "sonveil/runtime/ml_multi_array_extensions.h"
#include "sonveil/runtime/timing_text.h"
#include "sonveil/vad/streaming_detection.h"

namespace sonveil {

namespace {

constexpr std::int64_t kStateLength = 128;
constexpr std::int64_t kAudioInputLength = VadState::contextLength + VadManager::chunkSize;

std::string lowercased(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

// The first `count` values of an output as floats; shorter outputs are outside the model
// contract and are refused rather than read past their end.
std::vector<float> leadingValues(const coreml::MLMultiArray& array, std::int64_t count,
                                 const std::string& what) {
  if (array.count() < count) {
    throw VadError::modelProcessingFailed(what + " holds " + std::to_string(array.count()) +
                                          " values, expected at least " + std::to_string(count));
  }
  return leadingFloats(array, count);
}

// Pooled arrays may pad their rows, so values go row by row through the strides: logical
// elements offset.. of a Float32 array whose innermost stride is 1.
void copyInto(coreml::MLMultiArray& array, std::span<const float> values, std::int64_t offset,
              std::int64_t limit) {
  std::int64_t n = std::min<std::int64_t>(static_cast<std::int64_t>(values.size()), limit);
  n = std::min(n, array.count() - offset);
  if (n <= 0 || array.shape().empty()) return;
  const std::int64_t rowLength = array.shape().back();
  float* data = array.data<float>();
  for (std::int64_t done = 0; done < n;) {
    const std::int64_t index = offset + done;
    const std::int64_t run = std::min(n - done, rowLength - index % rowLength);
    std::memcpy(data + array.storageOffset(index), values.data() + done,
                static_cast<std::size_t>(run) * sizeof(float));
    done += run;
  }
}

// Clears the whole storage, padding included.
void zero(coreml::MLMultiArray& array) {
  std::memset(array.dataPointer(), 0,
              static_cast<std::size_t>(array.storageCapacity()) * sizeof(float));
}

}  // namespace

coreml::MLMultiArrayPtr findMultiArrayFeature(const coreml::MLFeatureProvider& result,
                                              const std::vector<std::string>& wanted) {
  for (const std::string& name : wanted) {
    if (auto value = result.featureValue(name)) {
      if (auto array = value->multiArrayValue()) return array;
    }
  }
  const std::set<std::string> names = result.featureNames();
  for (const std::string& name : wanted) {
    const std::string needle = lowercased(name);
    for (const std::string& candidate : names) {
      if (lowercased(candidate).find(needle) == std::string::npos) continue;
      if (auto value = result.featureValue(candidate)) {
        if (auto array = value->multiArrayValue()) return array;
      }
      break;  // only the first containing name counts
    }
  }
  return nullptr;
}

VadManager::VadManager(const VadConfig& config, std::shared_ptr<coreml::MLModel> vadModel)
    : config_(config), model_(std::move(vadModel)) {
  if (model_) logger_.info("VAD initialized with provided model");
}

namespace {

std::shared_ptr<VadManager> createLoaded(const VadConfig& config,
                                         const std::optional<std::filesystem::path>& base,
                                         const ProgressHandler& progressHandler,
                                         const AppLogger& logger) {
  const auto started = std::chrono::steady_clock::now();
  auto manager = std::make_shared<VadManager>(config, nullptr);
  manager->loadUnifiedModel(base, progressHandler);
  logger.info("VAD system initialized in " + decimalText(secondsSince(started), 2) + "s");
  return manager;
}

}  // namespace

std::shared_ptr<VadManager> VadManager::create(const VadConfig& config,
                                               const ProgressHandler& progressHandler) {
  return createLoaded(config, std::nullopt, progressHandler, AppLogger("VadManager"));
}

std::shared_ptr<VadManager> VadManager::create(const VadConfig& config,
                                               const std::filesystem::path& modelDirectory,
                                               const ProgressHandler& progressHandler) {
  return createLoaded(config, modelDirectory, progressHandler, AppLogger("VadManager"));
}

bool VadManager::isAvailable() const {
  std::lock_guard lock(mutex_);
  return model_ != nullptr;
}

std::filesystem::path VadManager::getDefaultBaseDirectory() {
  return platform::applicationSupportDirectory() / "Sonveil";
}

void VadManager::loadUnifiedModel(const std::optional<std::filesystem::path>& baseDirectory,
                                  const ProgressHandler& progressHandler) {
  const std::filesystem::path base = baseDirectory ? *baseDirectory : getDefaultBaseDirectory();
  const std::string fileName(ModelNames::VAD::sileroVadFile);
  // Loading runs without the lock: other operations may go on meanwhile.
  auto model = ModelLoader::loadOne(Repo::vad, fileName, base / "Models", config_.computeUnits, std::nullopt,
                                    progressHandler);
  if (!model) {
    logger_.error("Failed to load VAD model from downloaded models");
    throw VadError::modelLoadingFailed();
  }
  {
    std::lock_guard lock(mutex_);
    model_ = std::move(model);
  }
  logger_.info("VAD model loaded successfully");
}

std::vector<VadResult> VadManager::process(const std::filesystem::path& file) {
  const std::vector<float> samples = audioConverter_.resampleAudioFile(file);
  return processAudioSamples(samples);
}

std::vector<VadResult> VadManager::process(const AudioPCMBuffer& buffer) {
  const std::vector<float> samples =
      audioConverter_.isTargetFormat(buffer.format())
          ? audioConverter_.extractFloatArray(buffer)
          : audioConverter_.convertBuffer(buffer, audioConverter_.targetFormat());
  return processAudioSamples(samples);
}

std::vector<VadResult> VadManager::process(std::span<const float> samples) {
  return processAudioSamples(samples);
}

VadResult VadManager::processChunk(std::span<const float> chunk,
                                   const std::optional<VadState>& inputState) {
  std::lock_guard lock(mutex_);
  return processChunkLocked(chunk, inputState);
}

VadResult VadManager::processChunkLocked(std::span<const float> chunk,
                                         const std::optional<VadState>& inputState) {
  if (!model_) throw VadError::notInitialized();
  const auto started = std::chrono::steady_clock::now();
  const VadState state = inputState ? *inputState : VadState::initial();

  // A whole chunk is read where it lies; a short one is padded with its last sample.
  const auto length = static_cast<std::size_t>(chunkSize);
  std::vector<float> padded;
  std::span<const float> prepared = chunk.first(std::min(chunk.size(), length));
  if (chunk.size() < length) {
    padded.assign(length, chunk.empty() ? 0.0f : chunk.back());
    std::copy(chunk.begin(), chunk.end(), padded.begin());
    prepared = padded;
  }
  std::vector<float> nextContext(prepared.end() - VadState::contextLength, prepared.end());

  UnifiedModelOutput output = processUnifiedModelLocked(prepared, state, *model_);

  VadResult result;
  result.probability = output.probability;
  result.isVoiceActive = output.probability >= config_.defaultThreshold;
  result.processingTime = secondsSince(started);
  result.outputState = VadState{std::move(output.hiddenState), std::move(output.cellState),
                                std::move(nextContext)};
  return result;
}

VadManager::UnifiedModelOutput VadManager::processUnifiedModel(std::span<const float> chunk,
                                                               const VadState& state,
                                                               const coreml::MLModel& model) {
  std::lock_guard lock(mutex_);
  return processUnifiedModelLocked(chunk, state, model);
}

VadManager::UnifiedModelOutput VadManager::processUnifiedModelLocked(
    std::span<const float> chunk, const VadState& state, const coreml::MLModel& model) {
  try {
    // The pool hands back the same arrays for every chunk (calls are serialized by the lock).
    const auto audioInput = memoryOptimizer_.getPooledBuffer(
        "vad_audio_input", {1, kAudioInputLength}, coreml::DataType::Float32);
    const auto hiddenInput = memoryOptimizer_.getPooledBuffer(
        "vad_hidden_state", {1, kStateLength}, coreml::DataType::Float32);
    const auto cellInput = memoryOptimizer_.getPooledBuffer(
        "vad_cell_state", {1, kStateLength}, coreml::DataType::Float32);
    // What the copies leave out is zero; whole values cover every element the model reads (the
    // arrays' padding is not read).
    const auto whole = [](std::size_t size, std::int64_t wanted) { return size >= static_cast<std::size_t>(wanted); };
    if (!whole(state.context.size(), VadState::contextLength) || !whole(chunk.size(), chunkSize)) zero(*audioInput);
    copyInto(*audioInput, state.context, 0, VadState::contextLength);
    copyInto(*audioInput, chunk, VadState::contextLength, chunkSize);
    if (!whole(state.hiddenState.size(), kStateLength)) zero(*hiddenInput);
    copyInto(*hiddenInput, state.hiddenState, 0, kStateLength);
    if (!whole(state.cellState.size(), kStateLength)) zero(*cellInput);
    copyInto(*cellInput, state.cellState, 0, kStateLength);

    const coreml::MLDictionaryFeatureProvider input({{"audio_input", audioInput},
                                                     {"hidden_state", hiddenInput},
                                                     {"cell_state", cellInput}});
    const auto prediction = model.prediction(input);

    const auto probability = findMultiArrayFeature(*prediction, {"vad_output"});
    if (!probability) {
      logger_.error("No vad output found");
      throw VadError::modelProcessingFailed("No VAD output");
    }
    const auto hidden = findMultiArrayFeature(*prediction, {"new_hidden_state"});
    if (!hidden) {
      logger_.error("No new hidden state output found");
      throw VadError::modelProcessingFailed("No new hidden state output");
    }
    const auto cell = findMultiArrayFeature(*prediction, {"new_cell_state"});
    if (!cell) {
      logger_.error("No new cell state output found");
      throw VadError::modelProcessingFailed("No new cell state output");
    }
    UnifiedModelOutput output;
    output.probability = leadingValues(*probability, 1, "vad_output")[0];
    output.hiddenState = leadingValues(*hidden, kStateLength, "new_hidden_state");
    output.cellState = leadingValues(*cell, kStateLength, "new_cell_state");
    return output;
  } catch (const VadError& e) {
    logger_.error("Model processing failed: " + platform::fullFormOf(e));
    throw;
  } catch (const std::exception& e) {
    logger_.error("Model processing failed: " + platform::fullFormOf(e));
    throw VadError::modelProcessingFailed(platform::describe(e));
  }
}

std::vector<VadResult> VadManager::processAudioSamples(std::span<const float> samples) {
  std::lock_guard lock(mutex_);
  return processAudioSamplesLocked(samples);
}

std::vector<VadResult> VadManager::processAudioSamplesLocked(std::span<const float> samples) {
  std::vector<VadResult> results;
  results.reserve((samples.size() + chunkSize - 1) / chunkSize);
  VadState state = VadState::initial();
  for (std::size_t start = 0; start < samples.size(); start += chunkSize) {
    const std::size_t length = std::min<std::size_t>(chunkSize, samples.size() - start);
    VadResult result = processChunkLocked(samples.subspan(start, length), state);
    state = result.outputState;
    results.push_back(std::move(result));
  }
  return results;
}

VadStreamResult VadManager::processStreamingChunk(std::span<const float> chunk,
                                                  const VadStreamState& state,
                                                  const VadSegmentationConfig& config,
                                                  bool returnSeconds, int timeResolution) {
  std::lock_guard lock(mutex_);
  const VadResult scored = processChunkLocked(chunk, state.modelState);
  return sonveil::streamingStateMachine(scored.probability,
                                        static_cast<std::int64_t>(chunk.size()),
                                        scored.outputState, state, config,
                                        config_.defaultThreshold, returnSeconds, timeResolution);
}

VadStreamResult VadManager::streamingStateMachine(float probability,
                                                  std::int64_t chunkSampleCount,
                                                  const VadState& modelState,
                                                  const VadStreamState& state,
                                                  const VadSegmentationConfig& config,
                                                  bool returnSeconds, int timeResolution) const {
  return sonveil::streamingStateMachine(probability, chunkSampleCount, modelState, state, config,
                                        config_.defaultThreshold, returnSeconds, timeResolution);
}

std::vector<VadSegment> VadManager::segmentSpeech(std::span<const float> samples,
                                                  const VadSegmentationConfig& config) {
  const std::vector<VadResult> results = processAudioSamples(samples);
  return segmentSpeech(results, static_cast<std::int64_t>(samples.size()), config);
}

std::vector<VadSegment> VadManager::segmentSpeech(const std::vector<VadResult>& results,
                                                  std::int64_t totalSamples,
                                                  const VadSegmentationConfig& config) const {
  std::vector<float> probabilities;
  probabilities.reserve(results.size());
  for (const VadResult& r : results) probabilities.push_back(r.probability);
  return segmentsFromProbabilities(probabilities, totalSamples, config, config_.defaultThreshold);
}

std::vector<std::vector<float>> VadManager::segmentSpeechAudio(
    std::span<const float> samples, const VadSegmentationConfig& config) {
  return sliceSegments(samples, segmentSpeech(samples, config));
}

std::vector<SpeechSampleRange> VadManager::detectSpeechSampleRanges(
    std::span<const float> probabilities, std::int64_t audioLengthSamples, float threshold,
    const VadSegmentationConfig& config) const {
  return sonveil::detectSpeechSampleRanges(probabilities, audioLengthSamples, threshold, config);
}

}  // namespace sonveil
