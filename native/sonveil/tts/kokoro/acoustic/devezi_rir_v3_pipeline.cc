#include "sonveil/tts/kokoro/acoustic/devezi_rir_v3_pipeline.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <set>
#include <system_error>

#include "sonveil/hub/model_loader.h"
#include "sonveil/runtime/timing_text.h"
#include "sonveil/tts/kokoro/acoustic/devezi_rir_arrays.h"
#include "sonveil/tts/kokoro/acoustic/devezi_rir_v3_error.h"

namespace sonveil {
namespace fs = std::filesystem;

namespace {

using V3Arrays = DeveziRirV3Arrays;
using Array = coreml::MLMultiArrayPtr;
using Inputs = std::map<std::string, Array>;
using Outputs = std::shared_ptr<coreml::MLDictionaryFeatureProvider>;
using coreml::DataType;
using coreml::MLComputeUnits;

constexpr std::int64_t kHiddenSize = 768;
constexpr std::int32_t kVocabularySize = 178;
constexpr int kSpectrumRows = 22;

std::shared_ptr<coreml::MLModel> openModel(const fs::path& folder, const std::string& name, MLComputeUnits units,
                                           bool lowPrecision) {
  coreml::MLModelConfiguration configuration;
  configuration.computeUnits = units;
  configuration.allowLowPrecisionAccumulationOnGPU = lowPrecision;
  auto model = ModelLoader::openCompiledOrInstalledPackage(folder, name, configuration);
  if (!model) throw DeveziRirV3Error::missingModel(name);
  return model;
}

std::optional<std::int64_t> smallestBucket(const std::vector<std::int64_t>& buckets, std::int64_t length) {
  const auto it = std::lower_bound(buckets.begin(), buckets.end(), length);
  if (it == buckets.end()) return std::nullopt;
  return *it;
}


const coreml::MLMultiArray& required(const Outputs& outputs, const std::string& name) {
  const Array array = outputs->multiArray(name);
  if (!array) throw DeveziRirV3Error::missingOutput(name);
  return *array;
}

Array v3HalfCopy(const coreml::MLMultiArray& source) { return V3Arrays::float16Array(source.shape(), source); }
Array v3SingleCopy(const coreml::MLMultiArray& source) { return V3Arrays::float32Array(source.shape(), source); }

Array filled(const coreml::MLMultiArray::Shape& shape, DataType type, float value) {
  std::int64_t n = 1;
  for (std::int64_t d : shape) n *= d;
  const std::vector<float> values(static_cast<std::size_t>(n), value);
  return type == DataType::Float16 ? V3Arrays::float16Array(shape, values) : V3Arrays::float32Array(shape, values);
}

// Ones for the first `ones` positions, zeros after.
Array mask(const coreml::MLMultiArray::Shape& shape, std::int64_t ones, DataType type) {
  std::vector<float> values(static_cast<std::size_t>(shape.back()), 0.0f);
  std::fill_n(values.begin(), ones, 1.0f);
  return type == DataType::Float16 ? V3Arrays::float16Array(shape, values) : V3Arrays::float32Array(shape, values);
}

DeveziRirV3Error unexpectedSize(const std::string& output) {
  return DeveziRirV3Error::invalidInput("Unexpected size of model output '" + output + "'");
}

// One timed model call; inputs are converted to the element types the model declares.
class ModelCaller {
 public:
  ModelCaller(const std::map<std::string, std::shared_ptr<coreml::MLModel>>& models,
              std::map<std::string, double>& timings, const platform::CancellationToken& cancel)
      : models_(models), timings_(timings), cancel_(cancel) {}

  Outputs operator()(const std::string& key, Inputs inputs) {
    const auto it = models_.find(key);
    if (it == models_.end()) throw DeveziRirV3Error::missingModel(key);
    const coreml::MLModel& model = *it->second;
    const auto start = std::chrono::steady_clock::now();
    std::map<std::string, coreml::MLFeatureValue> features;
    for (auto& [name, array] : inputs) {
      const coreml::MLFeatureDescription* declared = model.modelDescription().input(name);
      if (declared && declared->kind == "MultiArray" && declared->dataType != array->dataType()) {
        if (declared->dataType == DataType::Float16) array = v3HalfCopy(*array);
        if (declared->dataType == DataType::Float32) array = v3SingleCopy(*array);
      }
      features.emplace(name, coreml::MLFeatureValue(array));
    }
    cancel_.checkCancelled();
    const coreml::MLDictionaryFeatureProvider provider(std::move(features));
    Outputs outputs = model.prediction(provider);
    timings_[key] = millisecondsSince(start);
    return outputs;
  }

 private:
  const std::map<std::string, std::shared_ptr<coreml::MLModel>>& models_;
  std::map<std::string, double>& timings_;
  const platform::CancellationToken& cancel_;
};

}  // namespace

std::vector<std::int64_t> DeveziRirV3Pipeline::discoverBuckets(const fs::path& folder, const std::string& prefix) {
  std::set<std::int64_t> buckets;
  for (const auto& entry : fs::directory_iterator(folder)) {
    const fs::path& path = entry.path();
    const std::string extension = path.extension().string();
    if (extension != ".mlpackage" && extension != ".mlmodelc") continue;
    if (!path.filename().string().starts_with(prefix)) continue;
    const std::string rest = path.stem().string().substr(std::min(prefix.size(), path.stem().string().size()));
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(rest.data(), rest.data() + rest.size(), value);
    if (rest.empty() || error != std::errc() || end != rest.data() + rest.size()) continue;
    buckets.insert(value);
  }
  return {buckets.begin(), buckets.end()};
}

DeveziRirV3Pipeline::DeveziRirV3Pipeline(const fs::path& baseDirectory, const fs::path& fastDirectory,
                                         const fs::path& decoderDirectory)
    : source_(fastDirectory / "native-source.json") {
  albertBuckets_ = discoverBuckets(fastDirectory, "KokoroAlbert_");
  decoderBuckets_ = discoverBuckets(decoderDirectory, "KokoroDecoderPre_");
  if (albertBuckets_.empty() || decoderBuckets_.empty()) throw DeveziRirV3Error::missingModel("Static buckets");

  struct Spec {
    std::string key;
    fs::path folder;
    std::string file;
    MLComputeUnits units;
    bool lowPrecision;
  };
  const MLComputeUnits ane = MLComputeUnits::cpuAndNeuralEngine;
  const MLComputeUnits gpu = MLComputeUnits::cpuAndGPU;
  std::vector<Spec> specs;
  for (const auto& [key, units] : std::vector<std::pair<std::string, MLComputeUnits>>{
           {"Albert", ane}, {"PostAlbert", ane}, {"Alignment", ane}, {"Prosody", ane},
           {"Noise", gpu}, {"Vocoder", ane}, {"Tail", gpu}}) {
    const bool v2 = key == "Noise" || key == "Prosody" || key == "Tail";
    specs.push_back({key, baseDirectory, "Kokoro" + key + (v2 ? "_v2" : ""), units, true});
  }
  for (std::int64_t b : albertBuckets_) {
    specs.push_back({"Albert_" + std::to_string(b), fastDirectory, "KokoroAlbert_" + std::to_string(b), ane, false});
  }
  for (std::int64_t d : decoderBuckets_) {
    specs.push_back(
        {"Decoder_" + std::to_string(d), decoderDirectory, "KokoroDecoderPre_" + std::to_string(d), ane, false});
  }
  specs.push_back({"SourceGenerator", fastDirectory, "KokoroSourceGenerator", gpu, false});
  for (const Spec& spec : specs) models_[spec.key] = openModel(spec.folder, spec.file, spec.units, spec.lowPrecision);
}

std::shared_ptr<coreml::MLModel> DeveziRirV3Pipeline::model(const std::string& key) const {
  const auto it = models_.find(key);
  return it == models_.end() ? nullptr : it->second;
}

coreml::MLMultiArrayPtr DeveziRirV3Pipeline::resizeTime(const coreml::MLMultiArray& array, std::int64_t length) {
  const auto& shape = array.shape();
  const std::size_t rank = shape.size();
  if ((rank != 2 && rank != 3) || shape[0] != 1 || array.dataType() != DataType::Float16 || length <= 0) {
    throw DeveziRirV3Error::invalidInput("Invalid resize shape");
  }
  coreml::MLMultiArray::Shape resized = shape;
  resized.back() = length;
  Array out = coreml::MLMultiArray::make(resized, DataType::Float16);
  const std::int64_t channels = rank == 3 ? shape[1] : 1;
  const std::int64_t channelStride = rank == 3 ? array.strides()[1] : 0;
  const std::int64_t timeStride = array.strides().back();
  const std::int64_t kept = std::min(shape.back(), length);
  const auto* source = array.data<std::uint16_t>();
  auto* target = out->data<std::uint16_t>();
  for (std::int64_t c = 0; c < channels; ++c) {
    for (std::int64_t t = 0; t < kept; ++t) target[c * length + t] = source[c * channelStride + t * timeStride];
  }
  return out;
}

DeveziRirV3Pipeline::Result DeveziRirV3Pipeline::synthesize(std::span<const std::int32_t> inputIds,
                                                            std::span<const float> style, float speed,
                                                            const platform::CancellationToken& cancel) {
  const bool idsValid = inputIds.size() >= 2 && inputIds.size() <= 512 &&
                        std::all_of(inputIds.begin(), inputIds.end(), [](std::int32_t id) {
                          return static_cast<std::uint32_t>(id) < static_cast<std::uint32_t>(kVocabularySize);
                        });
  const bool styleValid =
      style.size() == 256 && std::all_of(style.begin(), style.end(), [](float v) { return std::isfinite(v); });
  const bool speedValid = std::isfinite(speed) && speed > 0 && speed >= 5.9604645e-8f && speed <= 65504.0f;
  if (!idsValid || !styleValid || !speedValid) {
    throw DeveziRirV3Error::invalidInput("Expected 2...512 valid tokens, finite 256-value style and positive speed");
  }
  std::lock_guard guard(lock_);
  return run(inputIds, style, speed, cancel);
}

DeveziRirV3Pipeline::Result DeveziRirV3Pipeline::run(std::span<const std::int32_t> inputIds,
                                                     std::span<const float> style, float speed,
                                                     const platform::CancellationToken& cancel) {
  Result result;
  ModelCaller call(models_, result.timings, cancel);
  const std::int64_t tokens = static_cast<std::int64_t>(inputIds.size());
  const Array ids = V3Arrays::int32Array({1, tokens}, inputIds);
  const Array attention = V3Arrays::int32Array({1, tokens}, std::vector<std::int32_t>(inputIds.size(), 1));
  const Array styleS = V3Arrays::float16Array({1, 128}, style.subspan(128, 128));
  const Array styleTimbre = V3Arrays::float16Array({1, 128}, style.subspan(0, 128));
  const Array speedArray = V3Arrays::float16Array({1}, std::span<const float>(&speed, 1));

  // Text encoder, padded up to the smallest bucket that fits.
  Array bertDur;
  if (const auto bucket = smallestBucket(albertBuckets_, tokens)) {
    std::vector<std::int32_t> padded(inputIds.begin(), inputIds.end());
    padded.resize(static_cast<std::size_t>(*bucket), 0);
    std::vector<std::int32_t> paddedMask(static_cast<std::size_t>(*bucket), 0);
    std::fill_n(paddedMask.begin(), tokens, 1);
    const Outputs out = call("Albert_" + std::to_string(*bucket),
                             {{"input_ids", V3Arrays::int32Array({1, *bucket}, padded)},
                              {"attention_mask", V3Arrays::int32Array({1, *bucket}, paddedMask)}});
    std::vector<float> values = V3Arrays::readFloats(required(out, "bert_dur"));
    if (static_cast<std::int64_t>(values.size()) < tokens * kHiddenSize) throw unexpectedSize("bert_dur");
    values.resize(static_cast<std::size_t>(tokens * kHiddenSize));
    bertDur = V3Arrays::float16Array({1, tokens, kHiddenSize}, values);
  } else {
    const Outputs out = call("Albert", {{"input_ids", ids}, {"attention_mask", attention}});
    bertDur = v3HalfCopy(required(out, "bert_dur"));
  }

  // Durations.
  const Outputs post = call("PostAlbert", {{"bert_dur", bertDur},
                                           {"input_ids", ids},
                                           {"attention_mask", attention},
                                           {"style_s", styleS},
                                           {"speed", speedArray}});
  const std::vector<float> raw = V3Arrays::readFloats(required(post, "duration"));
  for (float v : raw) {
    if (!std::isfinite(v) || v < 0 || v > maxFrames) throw DeveziRirV3Error::invalidInput("Invalid predicted durations");
  }
  std::int64_t frames = 0;
  for (float v : raw) {
    result.predictedDurations.push_back(std::max<std::int32_t>(1, static_cast<std::int32_t>(std::round(v))));
    frames += result.predictedDurations.back();
  }
  if (raw.empty() || frames < 2 || frames > maxFrames) {
    throw DeveziRirV3Error::invalidInput("Audio exceeds 2000-frame limit");
  }
  if (static_cast<std::int64_t>(raw.size()) != tokens) throw unexpectedSize("duration");
  result.acousticFrames = frames;

  // Alignment and prosody.
  const Outputs alignment = call("Alignment", {{"pred_dur", V3Arrays::int32Array({1, tokens}, result.predictedDurations)},
                                               {"d", v3HalfCopy(required(post, "d"))},
                                               {"t_en", v3HalfCopy(required(post, "t_en"))}});
  const Array asr = v3HalfCopy(required(alignment, "asr"));
  const Array en = v3HalfCopy(required(alignment, "en"));
  const Outputs prosody = call("Prosody", {{"en", en}, {"style_s", styleS}});
  const coreml::MLMultiArray& f0 = required(prosody, "F0");
  const Array f0Half = v3HalfCopy(f0);
  const Array nHalf = v3HalfCopy(required(prosody, "N"));

  Array xPre;
  if (const auto bucket = smallestBucket(decoderBuckets_, frames)) {
    result.usedFastVocoder = true;
    const auto sourceStart = std::chrono::steady_clock::now();
    const std::vector<float> f0Values = V3Arrays::readFloats(f0);
    if (static_cast<std::int64_t>(f0Values.size()) != 2 * frames) throw unexpectedSize("F0");
    const std::vector<float> spectrum = source_.spectrum(source_.waveform(f0Values));
    const Array har = V3Arrays::float32Array({1, kSpectrumRows, frames * 120 + 1}, spectrum);
    result.timings["NativeSource"] = millisecondsSince(sourceStart);

    const std::int64_t d = *bucket;
    const Outputs decoder = call("Decoder_" + std::to_string(d), {{"asr", resizeTime(*asr, d)},
                                                                   {"F0_curve", resizeTime(*f0Half, 2 * d)},
                                                                   {"N_pred", resizeTime(*nHalf, 2 * d)},
                                                                   {"style_timbre", styleTimbre},
                                                                   {"mask", mask({1, 1, d}, frames, DataType::Float16)}});
    const Array features = resizeTime(required(decoder, "features"), 2 * frames);

    const auto& declared = models_.at("SourceGenerator")->modelDescription();
    Inputs inputs;
    if (declared.input("ref_s")) {
      inputs = {{"x_pre", features},
                {"har", har},
                {"ref_s", V3Arrays::float32Array({1, 256}, style)},
                {"mask", filled({1, 1, 2 * frames}, DataType::Float32, 1)},
                {"mask_x10", filled({1, 1, 20 * frames}, DataType::Float32, 1)},
                {"mask_x60", filled({1, 1, 120 * frames + 1}, DataType::Float32, 1)}};
    } else {
      inputs = {{"features", features}, {"har", har}, {"style_timbre", styleTimbre}};
    }
    if (const auto* weights = declared.input("weights_x10")) {
      const bool channelFirst = weights->shape.size() >= 2 && weights->shape[1] == 1;
      const std::int64_t x10 = 20 * frames, x60 = 120 * frames + 1;
      const float weight = 1.0f / 1024;
      inputs["weights_x10"] = filled(channelFirst ? coreml::MLMultiArray::Shape{1, 1, x10}
                                                  : coreml::MLMultiArray::Shape{1, x10, 1},
                                     DataType::Float16, weight);
      inputs["weights_x60"] = filled(channelFirst ? coreml::MLMultiArray::Shape{1, 1, x60}
                                                  : coreml::MLMultiArray::Shape{1, x60, 1},
                                     DataType::Float16, weight);
    }
    const Outputs generated = call("SourceGenerator", std::move(inputs));
    Array samples = generated->multiArray("audio");
    if (!samples) samples = generated->multiArray("waveform");
    if (samples) {
      result.samples = V3Arrays::readFloats(*samples);
    } else {
      xPre = generated->multiArray("x_pre");  // a generator without the tail built in
      if (!xPre) throw DeveziRirV3Error::missingOutput("x_pre");
    }
  } else {
    const Outputs noise = call("Noise", {{"F0_curve", v3SingleCopy(f0)},
                                         {"style_timbre", V3Arrays::float32Array({1, 128}, style.subspan(0, 128))}});
    const Array source0 = v3HalfCopy(required(noise, "x_source_0"));
    const Array source1 = v3HalfCopy(required(noise, "x_source_1"));
    const Outputs vocoder = call("Vocoder", {{"asr", asr},
                                             {"F0_curve", f0Half},
                                             {"N_pred", nHalf},
                                             {"style_timbre", styleTimbre},
                                             {"x_source_0", source0},
                                             {"x_source_1", source1}});
    xPre = vocoder->multiArray("x_pre");
    if (!xPre) throw DeveziRirV3Error::missingOutput("x_pre");
  }
  if (xPre) {
    const Outputs tail = call("Tail", {{"x_pre", v3SingleCopy(*xPre)}});
    result.samples = V3Arrays::readFloats(required(tail, "audio"));
  }

  const bool audioValid = static_cast<std::int64_t>(result.samples.size()) == samplesPerFrame * frames &&
                          std::all_of(result.samples.begin(), result.samples.end(),
                                      [](float v) { return std::isfinite(v); });
  if (!audioValid) throw DeveziRirV3Error::invalidInput("Invalid audio output");
  return result;
}

}  // namespace sonveil
