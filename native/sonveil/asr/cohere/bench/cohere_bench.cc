// The Cohere front end on 35 s of audio, and the decode loop's own work per step outside the
// model (input arrays, self mask, feature set, logits copy, penalty, n-gram ban, arg-max and
// the hand-over of the 16 caches) at the last of the 108 positions, with 16-bit float caches and
// the full 16384-entry vocabulary.
#include <benchmark/benchmark.h>

#include <cmath>
#include <map>
#include <string>

#include "platform/coreml/ml_feature_value.h"
#include "sonveil/asr/cohere/cohere_pipeline.h"

using namespace sonveil;
using coreml::DataType;
using coreml::MLDictionaryFeatureProvider;
using coreml::MLFeatureValue;
using coreml::MLMultiArray;

static void FrontEnd35Seconds(benchmark::State& state) {
  const CohereMelSpectrogram mel({16000, 400, 160, 128, 0.0f, 8000.0f, 0.97f, 2.0f, 5.9604645e-8f, 1e-5f});
  std::vector<float> audio(CohereAsrConfig::maxSamples);
  for (std::size_t i = 0; i < audio.size(); ++i) audio[i] = static_cast<float>(0.2 * std::sin(0.05 * static_cast<double>(i)));
  for (auto _ : state) {
    auto output = mel.compute(audio);
    auto padded = CohereMelSpectrogram::padOrTruncate(std::move(output.mel), output.validFrames, 3500);
    benchmark::DoNotOptimize(padded);
  }
}
BENCHMARK(FrontEnd35Seconds)->Unit(benchmark::kMillisecond);

static void DecodeStepOutsideTheModel(benchmark::State& state) {
  const DataType type = DataType::Float16;
  const MLMultiArray::Shape cacheShape{1, 8, 108, 128};
  // What a decoder step returns: logits and 16 new caches.
  std::map<std::string, MLFeatureValue> returned{{"logits", MLFeatureValue(MLMultiArray::make({1, 1, 16384}, type))}};
  std::vector<coreml::MLMultiArrayPtr> keys;
  std::vector<coreml::MLMultiArrayPtr> values;
  for (int i = 0; i < 8; ++i) {
    returned["k_cache_" + std::to_string(i) + "_out"] = MLFeatureValue(MLMultiArray::make(cacheShape, type));
    returned["v_cache_" + std::to_string(i) + "_out"] = MLFeatureValue(MLMultiArray::make(cacheShape, type));
    keys.push_back(MLMultiArray::make(cacheShape, type));
    values.push_back(MLMultiArray::make(cacheShape, type));
  }
  const MLDictionaryFeatureProvider output(returned);
  const auto hidden = MLMultiArray::make({1, 438, 1280}, type);
  const auto cross = CoherePipeline::buildCrossAttentionMask(438, 300, type);
  std::vector<int64_t> history;
  for (int64_t i = 0; i < 107; ++i) history.push_back(100 + i % 37);
  const int64_t step = 107;

  for (auto _ : state) {
    auto index = [](int64_t value) {
      auto array = MLMultiArray::make({1, 1}, DataType::Int32);
      array->data<int32_t>()[0] = static_cast<int32_t>(value);
      return array;
    };
    std::map<std::string, MLFeatureValue> inputs{
        {"input_id", MLFeatureValue(index(42))},
        {"position_id", MLFeatureValue(index(step))},
        {"encoder_hidden_states", MLFeatureValue(hidden)},
        {"cross_attention_mask", MLFeatureValue(cross)},
        {"attention_mask", MLFeatureValue(CoherePipeline::buildSelfAttentionMask(step, true, type))}};
    for (int i = 0; i < 8; ++i) {
      inputs.emplace("k_cache_" + std::to_string(i), MLFeatureValue(keys[i]));
      inputs.emplace("v_cache_" + std::to_string(i), MLFeatureValue(values[i]));
    }
    auto provider = std::make_shared<const MLDictionaryFeatureProvider>(std::move(inputs));
    benchmark::DoNotOptimize(provider);

    std::vector<float> logits = CoherePipeline::copyLogitsFloat32(*output.multiArray("logits"));
    CoherePipeline::applyRepetitionPenalty(logits, history, 1.1f);
    CoherePipeline::applyNoRepeatNgram(logits, history, 3);
    benchmark::DoNotOptimize(std::max_element(logits.begin(), logits.end()));
    for (int i = 0; i < 8; ++i) {
      keys[i] = output.multiArray("k_cache_" + std::to_string(i) + "_out");
      values[i] = output.multiArray("v_cache_" + std::to_string(i) + "_out");
    }
  }
}
BENCHMARK(DecodeStepOutsideTheModel)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
