// Milliseconds per decode step of a synthetic NeuTTS language model of the real cache shape
// (28 layers, 4 key-value heads of 128 over 2048 positions, random weights; the token enters as
// an embedding row), and the time to seed its state from float32 prefill caches (58.7 million
// float-to-half conversions). Run: sonveil_neutts_decode_bench [steps]
#include <stdlib.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>

#include "platform/coreml/ml_model.h"
#include "sonveil/tts/common/testing/synthetic_decoder.h"
#include "sonveil/tts/neutts/neutts_constants.h"
#include "sonveil/tts/neutts/neutts_synthesizer.h"

using namespace sonveil;
using Clock = std::chrono::steady_clock;

namespace {
double since(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }
}  // namespace

int main(int argc, char** argv) {
  const int steps = argc > 1 ? std::atoi(argv[1]) : 16;
  using C = NeuTtsConstants;
  const testing::DecoderShape shape{.batch = 1, .layers = C::layerCount, .width = 1024, .heads = 8,
                                    .kvHeads = C::kvHeads, .headDim = C::headDim, .context = C::maxContext,
                                    .mlp = 3072, .vocab = 8192, .alignment = false};
  std::string folder = (std::filesystem::temp_directory_path() / "sonveil-neutts-bench-XXXXXX").string();
  if (mkdtemp(folder.data()) == nullptr) return 1;
  const auto bundle = std::filesystem::path(folder) / "Decode.mlmodelc";
  auto start = Clock::now();
  testing::writeSyntheticDecoder(bundle, shape);
  auto model = coreml::MLModel::load(bundle);
  auto state = model->makeState();
  std::printf("decoder of %lld layers written and loaded in %.1f s\n", static_cast<long long>(shape.layers), since(start));

  const int64_t total = C::layerCount * C::layerElements;
  auto kvK = coreml::MLMultiArray::make({total}, coreml::DataType::Float32);
  auto kvV = coreml::MLMultiArray::make({total}, coreml::DataType::Float32);
  for (int64_t i = 0; i < total; ++i) {
    kvK->data<float>()[i] = static_cast<float>(i % 101) * 0.01f;
    kvV->data<float>()[i] = -static_cast<float>(i % 97) * 0.01f;
  }
  NeuTtsSynthesizer::seedState(*state, *kvK, *kvV);  // warm-up
  constexpr int kSeeds = 5;
  start = Clock::now();
  for (int i = 0; i < kSeeds; ++i) NeuTtsSynthesizer::seedState(*state, *kvK, *kvV);
  std::printf("state seeding: %.1f ms (%lld float-to-half conversions)\n", since(start) * 1000.0 / kSeeds,
              static_cast<long long>(2 * total));

  auto embeds = coreml::MLMultiArray::make({1, 1, shape.width}, coreml::DataType::Float32);
  auto curLen = coreml::MLMultiArray::make({1}, coreml::DataType::Int32);
  const coreml::MLDictionaryFeatureProvider inputs({{"inputs_embeds", embeds}, {"cur_len", curLen}});
  curLen->data<int32_t>()[0] = 99;
  model->prediction(inputs, *state);
  start = Clock::now();
  for (int i = 0; i < steps; ++i) {
    curLen->data<int32_t>()[0] = 100 + i;
    model->prediction(inputs, *state);
  }
  std::printf("decode step: %.1f ms over %d steps\n", since(start) * 1000.0 / steps, steps);
  std::filesystem::remove_all(folder);
  return 0;
}
