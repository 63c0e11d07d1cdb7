// Milliseconds per decode step of a synthetic Chatterbox decoder of the real shape (random
// weights, stateful key-value cache), against 40 ms a token (25 tokens per second of audio).
// The multilingual run also times the host work per token (guidance, alignment monitor,
// sampler) on its own.
// Run: sonveil_chatterbox_decode_bench [multilingual|nano] [steps]
#include <stdlib.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/coreml/ml_model.h"
#include "sonveil/tts/chatterbox/chatterbox_alignment_analyzer.h"
#include "sonveil/tts/chatterbox/chatterbox_constants.h"
#include "sonveil/tts/chatterbox/chatterbox_synthesizer.h"
#include "sonveil/tts/common/testing/synthetic_decoder.h"

using namespace sonveil;
using Clock = std::chrono::steady_clock;

namespace {

double since(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

void hostWork(int tokens) {
  using C = ChatterboxConstants;
  SplitMix64 noise(3);
  std::vector<float> pair(2 * C::outputVocabSize);
  for (float& v : pair) v = noise.normal() * 3.0f;
  ChatterboxAlignmentAnalyzer monitor(34, 134, C::stopSpeechToken);
  std::vector<int64_t> generated{C::startSpeechToken};
  std::vector<float> row(C::maxContext);
  SplitMix64 rng(1);
  const auto start = Clock::now();
  for (int k = 0; k < tokens; ++k) {
    for (float& v : row) v = 0.0f;
    row[static_cast<size_t>(34 + k % 100)] = 1.0f;
    std::vector<float> guided = ChatterboxSynthesizer::guide(pair, C::cfgWeight);
    monitor.step(guided, {row}, generated.back());
    generated.push_back(ChatterboxSynthesizer::sample(guided, generated, C::temperature, C::repetitionPenalty, C::minP,
                                                      C::topP, rng));
  }
  std::printf("host work per token (guidance, monitor, sampler): %.3f ms over %d tokens\n",
              since(start) * 1000.0 / tokens, tokens);
}

}  // namespace

int main(int argc, char** argv) {
  const std::string mode = argc > 1 ? argv[1] : "multilingual";
  const int steps = argc > 2 ? std::atoi(argv[2]) : 16;
  testing::DecoderShape shape;  // multilingual: 30 layers, 1024 wide, 16 heads, 1024 positions, guidance pair
  if (mode == "nano") {
    shape = {.batch = 1, .layers = 12, .width = 768, .heads = 12, .kvHeads = 12, .headDim = 64, .context = 1536,
             .mlp = 3072, .vocab = 6563, .alignment = false};
  } else if (mode != "multilingual") {
    std::fprintf(stderr, "usage: %s [multilingual|nano] [steps]\n", argv[0]);
    return 2;
  }
  std::string folder = (std::filesystem::temp_directory_path() / "sonveil-chatterbox-bench-XXXXXX").string();
  if (mkdtemp(folder.data()) == nullptr) return 1;
  const auto bundle = std::filesystem::path(folder) / "Decode.mlmodelc";

  auto start = Clock::now();
  testing::writeSyntheticDecoder(bundle, shape);
  std::printf("%s decoder: %lld layers, %lld wide, %lld positions; written in %.1f s\n", mode.c_str(),
              static_cast<long long>(shape.layers), static_cast<long long>(shape.width),
              static_cast<long long>(shape.context), since(start));
  start = Clock::now();
  auto model = coreml::MLModel::load(bundle);
  auto state = model->makeState();
  std::printf("loaded in %.1f s\n", since(start));

  auto embeds = coreml::MLMultiArray::make({shape.batch, 1, shape.width}, coreml::DataType::Float32);
  for (int64_t i = 0; i < embeds->count(); ++i) embeds->data<float>()[i] = 0.01f * static_cast<float>(i % 17);
  auto curLen = coreml::MLMultiArray::make({1}, coreml::DataType::Int32);
  const coreml::MLDictionaryFeatureProvider inputs({{"inputs_embeds", embeds}, {"cur_len", curLen}});
  curLen->data<int32_t>()[0] = 99;
  model->prediction(inputs, *state);  // warm-up
  start = Clock::now();
  for (int i = 0; i < steps; ++i) {
    curLen->data<int32_t>()[0] = 100 + i;
    model->prediction(inputs, *state);
  }
  const double ms = since(start) * 1000.0 / steps;
  std::printf("decode step: %.1f ms over %d steps (budget 40 ms a token: %s)\n", ms, steps,
              ms <= 40.0 ? "within" : "over");
  if (mode == "multilingual") hostWork(500);
  std::filesystem::remove_all(folder);
  return 0;
}
