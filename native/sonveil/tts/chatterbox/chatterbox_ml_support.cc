#include "sonveil/tts/chatterbox/chatterbox_ml_support.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>

#include "platform/base/error.h"
#include "platform/coreml/data_type.h"
#include "sonveil/hub/asset_downloader.h"
#include "sonveil/hub/hf_client.h"
#include "sonveil/hub/model_cache.h"
#include "sonveil/hub/model_loader.h"
#include "sonveil/hub/model_registry.h"
#include "sonveil/hub/retry_policy.h"
#include "sonveil/runtime/timing_text.h"
#include "sonveil/tts/chatterbox/chatterbox_error.h"
#include "sonveil/tts/common/named_prediction.h"
#include "sonveil/tts/common/shape_text.h"
#include "sonveil/tts/common/split_mix64.h"

namespace sonveil {
namespace {

using coreml::DataType;
using coreml::MLMultiArray;

// The error as a developer would print it: the case form of our errors, what() otherwise.
std::string defaultForm(const std::exception_ptr& error) {
  try {
    std::rethrow_exception(error);
  } catch (const platform::Error& e) {
    return e.fullForm();
  } catch (const std::exception& e) {
    return e.what();
  } catch (...) {
    return "unknown error";
  }
}

// Checks what floatBuffer needs: unit innermost stride and a float element type.
void checkReadable(const MLMultiArray& array) {
  const auto& strides = array.strides();
  if (strides.empty() || strides.back() != 1 || array.shape().empty()) {
    throw ChatterboxError::processingFailed("innermost stride " + shapeText(strides) + " unsupported");
  }
  if (array.dataType() != DataType::Float16 && array.dataType() != DataType::Float32) {
    throw ChatterboxError::processingFailed("unexpected MLMultiArray dataType " +
                                            std::to_string(ChatterboxMLSupport::dataTypeCode(array.dataType())));
  }
}

// Storage offset of dense row r (rows run over every dimension but the last).
int64_t rowOffset(const MLMultiArray& array, int64_t r) {
  const auto& shape = array.shape();
  const auto& strides = array.strides();
  int64_t offset = 0;
  for (size_t d = shape.size() - 1; d-- > 0;) {
    const int64_t dim = std::max<int64_t>(shape[d], 1);
    offset += (r % dim) * strides[d];
    r /= dim;
  }
  return offset;
}

// Copies the dense elements [first, first + count) of a float array into `out` as halves.
void copyAsHalves(const MLMultiArray& array, int64_t first, int64_t count, uint16_t* out) {
  const int64_t last = std::max<int64_t>(array.shape().back(), 1);
  while (count > 0) {
    const int64_t row = first / last;
    const int64_t column = first % last;
    const int64_t n = std::min(count, last - column);
    const int64_t offset = rowOffset(array, row) + column;
    if (array.dataType() == DataType::Float16) {
      std::memcpy(out, array.data<uint16_t>() + offset, static_cast<size_t>(n) * 2);
    } else {
      coreml::convertFloatToHalf(array.data<float>() + offset, out, static_cast<size_t>(n));
    }
    out += n;
    first += n;
    count -= n;
  }
}

}  // namespace

void ChatterboxMLSupport::prepareRefetch(const std::exception_ptr& error, const std::filesystem::path& repoDir,
                                         const std::vector<std::string>& auxFiles, const AppLogger& logger) {
  if (HFClient::offlineMode()) {
    logger.warning("Offline mode: aux assets failed to load and re-fetch blocked. " +
                   platform::describe(error, "unknown error"));
    std::rethrow_exception(error);
  }
  if (RetryPolicy::isCancellation(error)) std::rethrow_exception(error);
  logger.warning("Aux assets failed to load (" + defaultForm(error) + "); re-fetching");
  for (const auto& path : auxFiles) {
    std::error_code ignored;
    std::filesystem::remove(repoDir / path, ignored);
  }
}

std::vector<float> ChatterboxMLSupport::floatBuffer(const MLMultiArray& array) {
  checkReadable(array);
  const int64_t count = array.count();
  const int64_t last = std::max<int64_t>(array.shape().back(), 1);
  std::vector<float> out(static_cast<size_t>(count));
  const int64_t rows = count / last;
  for (int64_t r = 0; r < rows; ++r) {
    const int64_t offset = rowOffset(array, r);
    float* destination = out.data() + r * last;
    if (array.dataType() == DataType::Float16) {
      coreml::convertHalfToFloat(array.data<uint16_t>() + offset, destination, static_cast<size_t>(last));
    } else {
      std::memcpy(destination, array.data<float>() + offset, static_cast<size_t>(last) * sizeof(float));
    }
  }
  return out;
}

void ChatterboxMLSupport::seedState(coreml::MLState& state, const MLMultiArray& kvK, const MLMultiArray& kvV,
                                    int64_t layerCount, int64_t layerElements) {
  checkReadable(kvK);
  checkReadable(kvV);
  const int64_t needed = layerCount * layerElements;
  for (auto [name, cache] : {std::pair{"kv_k", &kvK}, std::pair{"kv_v", &kvV}}) {
    if (cache->count() != needed) {
      throw ChatterboxError::processingFailed("prefill output '" + std::string(name) + "' holds " +
                                              std::to_string(cache->count()) + " values, expected " +
                                              std::to_string(needed));
    }
  }
  const auto names = state.names();
  for (int64_t layer = 0; layer < layerCount; ++layer) {
    for (auto entry : {std::pair{"kv_k_", &kvK}, std::pair{"kv_v_", &kvV}}) {
      const auto* prefix = entry.first;
      auto* cache = entry.second;
      const std::string name = prefix + std::to_string(layer);
      if (std::find(names.begin(), names.end(), name) == names.end()) {
        throw ChatterboxError::processingFailed("decode state buffer '" + name + "' missing");
      }
      state.withMultiArray(name, [&](MLMultiArray& buffer) {
        if (buffer.dataType() != DataType::Float16 || buffer.count() != layerElements || !buffer.isContiguous()) {
          throw ChatterboxError::processingFailed("decode state buffer '" + name + "' does not hold " +
                                                  std::to_string(layerElements) + " half floats");
        }
        copyAsHalves(*cache, layer * layerElements, layerElements, buffer.data<uint16_t>());
      });
    }
  }
}

int64_t ChatterboxMLSupport::dataTypeCode(DataType type) { return coreml::dataTypeCode(type); }

std::vector<float> ChatterboxMLSupport::readOutput(const coreml::MLDictionaryFeatureProvider& outputs,
                                                   const std::string& name, int64_t minCount,
                                                   const std::string& missing) {
  coreml::MLMultiArrayPtr array = outputs.multiArray(name);
  if (!array) throw ChatterboxError::processingFailed(missing);
  std::vector<float> values = floatBuffer(*array);
  if (static_cast<int64_t>(values.size()) < minCount) {
    throw ChatterboxError::processingFailed("output '" + name + "' holds " + std::to_string(values.size()) +
                                            " values, expected at least " + std::to_string(minCount));
  }
  return values;
}

std::filesystem::path ChatterboxMLSupport::defaultModelsRoot() {
  return ModelLoader::synthesisModelsRoot(std::nullopt);
}

void ChatterboxMLSupport::fetchMissingAuxFiles(const std::filesystem::path& repoDir, Repo repo,
                                               const std::vector<std::string>& auxFiles,
                                               const std::string& descriptionPrefix, const AppLogger& logger,
                                               const platform::CancellationToken& cancel) {
  for (const auto& path : auxFiles) {
    const std::filesystem::path destination = repoDir / path;
    std::error_code ec;
    if (std::filesystem::exists(std::filesystem::symlink_status(destination, ec))) continue;
    std::filesystem::create_directories(destination.parent_path());
    const std::string url = ModelRegistry::resolveModel(repo.remotePath(), path, "main");
    const std::string data = AssetDownloader::fetchData(url, descriptionPrefix + path, HFClient::session(), logger, cancel);
    ModelCache::writeAtomically(destination, data);
  }
}

std::shared_ptr<coreml::MLModel> ChatterboxMLSupport::loadModel(const std::filesystem::path& bundle) {
  return ModelLoader::open(bundle, ModelLoader::configuration(coreml::MLComputeUnits::cpuAndGPU));
}

void ChatterboxMLSupport::openStages(ChatterboxStages& stages, std::string_view prefill, std::string_view decode,
                                     std::string_view flow, std::string_view vocoder,
                                     const platform::CancellationToken& cancel) {
  const auto& dir = stages.repoDir;
  cancel.checkCancelled();
  stages.prefill = loadModel(dir / std::string(prefill));
  stages.decode = loadModel(dir / std::string(decode));
  stages.flow = loadModel(dir / std::string(flow));
  stages.vocoder = loadModel(dir / std::string(vocoder));
  cancel.checkCancelled();
}

void ChatterboxMLSupport::renderSpeech(const ChatterboxStages& stages, const std::vector<int64_t>& speech,
                                       int64_t flowBucket, int64_t melBucket, SplitMix64& rng, ChatterboxRun& run,
                                       const platform::CancellationToken& cancel) {
  const auto s = static_cast<int64_t>(speech.size());
  const auto p = static_cast<int64_t>(stages.voice->promptTokens.size());
  run.speechTokenCount = s;
  cancel.checkCancelled();

  auto flowStart = std::chrono::steady_clock::now();
  const std::vector<float> mel = runFlow(*stages.flow, *stages.voice, speech, flowBucket, rng);
  run.flowSeconds = secondsSince(flowStart);
  cancel.checkCancelled();

  auto vocoderStart = std::chrono::steady_clock::now();
  run.samples = runVocoder(*stages.vocoder, mel, 2 * p, 2 * s, melBucket, rng);
  run.vocoderSeconds = secondsSince(vocoderStart);
}

std::vector<float> ChatterboxMLSupport::runFlow(const coreml::MLModel& flow, const ChatterboxTables::Voice& voice,
                                                const std::vector<int64_t>& speechTokens, int64_t tokenBucket,
                                                SplitMix64& rng) {
  const auto p = static_cast<int64_t>(voice.promptTokens.size());
  const int64_t T = p + static_cast<int64_t>(speechTokens.size());
  const int64_t frames = 2 * tokenBucket;

  auto tokens = MLMultiArray::make({1, tokenBucket}, DataType::Int32);
  int32_t* tp = tokens->data<int32_t>();
  std::copy(voice.promptTokens.begin(), voice.promptTokens.end(), tp);
  for (size_t i = 0; i < speechTokens.size(); ++i) tp[p + static_cast<int64_t>(i)] = static_cast<int32_t>(speechTokens[i]);
  auto promptFeat = MLMultiArray::make({1, frames, 80}, DataType::Float32);
  std::copy(voice.promptFeat.values.begin(), voice.promptFeat.values.end(), promptFeat->data<float>());
  auto embedding = MLMultiArray::make({1, 192}, DataType::Float32);
  std::copy(voice.embedding.begin(), voice.embedding.end(), embedding->data<float>());
  auto z = MLMultiArray::make({1, 80, frames}, DataType::Float32);
  for (int64_t row = 0; row < 80; ++row) {
    float* zr = z->data<float>() + row * frames;
    for (int64_t i = 0; i < 2 * T; ++i) zr[i] = rng.normal();
  }
  auto out = flow.prediction(coreml::MLDictionaryFeatureProvider({{"tokens", tokens},
                                                                  {"token_len", int32Scalar(T)},
                                                                  {"prompt_len", int32Scalar(p)},
                                                                  {"prompt_feat", promptFeat},
                                                                  {"embedding", embedding},
                                                                  {"z", z}}));
  return readOutput(*out, "mel", 80 * frames, "flow output missing");
}

std::vector<float> ChatterboxMLSupport::runVocoder(const coreml::MLModel& vocoder, const std::vector<float>& mel,
                                                   int64_t promptFrames, int64_t melFrames, int64_t frameBucket,
                                                   SplitMix64& rng) {
  // The flow mel rows are as long as the vocoder's: 2 x the token bucket.
  auto melIn = MLMultiArray::make({1, 80, frameBucket}, DataType::Float32);
  for (int64_t row = 0; row < 80; ++row) {
    const float* source = mel.data() + row * frameBucket + promptFrames;
    std::copy(source, source + melFrames, melIn->data<float>() + row * frameBucket);
  }
  auto phase = MLMultiArray::make({1, 9, 1}, DataType::Float32);
  for (int64_t h = 1; h < 9; ++h) phase->data<float>()[h] = rng.phase();
  auto noise = MLMultiArray::make({1, 9, frameBucket * 480}, DataType::Float32);
  float* np = noise->data<float>();
  for (int64_t i = 0, count = noise->count(); i < count; ++i) np[i] = rng.normal();

  auto out = vocoder.prediction(coreml::MLDictionaryFeatureProvider({{"mel", melIn}, {"phase_vec", phase}, {"noise", noise}}));
  std::vector<float> audio = readOutput(*out, "audio", 0, "vocoder output missing");
  const auto keep = static_cast<size_t>(melFrames * 480);
  if (audio.size() > keep) audio.resize(keep);
  applyStartRamp(audio);
  return audio;
}

void ChatterboxMLSupport::applyStartRamp(std::vector<float>& samples) {
  constexpr size_t kRamp = 480;
  const size_t silent = std::min(samples.size(), kRamp);
  std::fill(samples.begin(), samples.begin() + static_cast<std::ptrdiff_t>(silent), 0.0f);
  for (size_t k = 0; k < kRamp && kRamp + k < samples.size(); ++k) {
    const float angle = static_cast<float>(k) * SplitMix64::kPi / -479.0f + SplitMix64::kPi;
    samples[kRamp + k] *= (std::cos(angle) + 1.0f) * 0.5f;
  }
}

}  // namespace sonveil
