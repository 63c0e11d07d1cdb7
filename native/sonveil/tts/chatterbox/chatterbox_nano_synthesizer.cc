#include "sonveil/tts/chatterbox/chatterbox_nano_synthesizer.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>
#include <numeric>
#include <set>

#include "platform/coreml/ml_feature_value.h"
#include "sonveil/runtime/timing_text.h"
#include "sonveil/tts/chatterbox/chatterbox_error.h"
#include "sonveil/tts/chatterbox/chatterbox_ml_support.h"
#include "sonveil/tts/chatterbox/chatterbox_nano_constants.h"
#include "sonveil/tts/common/named_prediction.h"

namespace sonveil {
namespace {

using NanoC = ChatterboxNanoConstants;
using coreml::DataType;
using coreml::MLMultiArray;
using Clock = std::chrono::steady_clock;

constexpr float kRemoved = -std::numeric_limits<float>::infinity();


// exp(logit - max) for every logit above -infinity, 0 otherwise; NaN never counts as the max.
std::vector<float> weights(const std::vector<float>& logits, float& sum) {
  float m = kRemoved;
  for (float l : logits) {
    if (l > m) m = l;
  }
  std::vector<float> e(logits.size(), 0.0f);
  sum = 0;
  for (size_t i = 0; i < logits.size(); ++i) {
    if (logits[i] > kRemoved) e[i] = std::exp(logits[i] - m);
    sum += e[i];
  }
  return e;
}

}  // namespace

int64_t ChatterboxNanoSynthesizer::sample(std::vector<float>& logits, const std::vector<int64_t>& generated,
                                          float temperature, int64_t topK, float topP, float repetitionPenalty,
                                          SplitMix64& rng) {
  const auto n = static_cast<int64_t>(logits.size());
  if (temperature > 0 && temperature != 1.0f) {
    const float scale = 1.0f / temperature;
    for (float& l : logits) l *= scale;
  }

  if (topK >= 1 && topK < n) {
    std::vector<float> sorted = logits;
    // NaN sorts last, so it never becomes the threshold of a real ranking.
    auto key = [](float v) { return std::isnan(v) ? kRemoved : v; };
    std::nth_element(sorted.begin(), sorted.begin() + (topK - 1), sorted.end(),
                     [&](float a, float b) { return key(a) > key(b); });
    const float threshold = sorted[static_cast<size_t>(topK - 1)];
    for (float& l : logits) {
      if (l < threshold) l = kRemoved;
    }
  }

  if (topP < 1.0f) {
    float sum = 0;
    const std::vector<float> e = weights(logits, sum);
    std::vector<int64_t> order(logits.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(),
                     [&](int64_t a, int64_t b) { return e[static_cast<size_t>(a)] > e[static_cast<size_t>(b)]; });
    float c = 0;
    for (size_t j = 0; j < order.size(); ++j) {
      c = c + e[static_cast<size_t>(order[j])] / sum;
      if (c >= topP) {
        for (size_t later = j + 1; later < order.size(); ++later) logits[static_cast<size_t>(order[later])] = kRemoved;
        break;
      }
    }
  }

  if (repetitionPenalty != 1.0f) {
    for (int64_t t : std::set<int64_t>(generated.begin(), generated.end())) {
      float& l = logits[static_cast<size_t>(t)];
      if (!std::isfinite(l)) continue;  // removed tokens stay removed
      l = l >= 0 ? l / repetitionPenalty : l * repetitionPenalty;
    }
  }

  float sum = 0;
  const std::vector<float> e = weights(logits, sum);
  const float u = static_cast<float>(rng.uniform());
  return drawByWeights(e, sum * u);
}

coreml::MLMultiArrayPtr ChatterboxNanoSynthesizer::buildPrefillEmbeds(const std::vector<int64_t>& textIds) const {
  const auto& tables = *models_.tables;
  const auto& voice = *models_.voice;
  constexpr int64_t W = NanoC::hiddenSize;
  auto embeds = MLMultiArray::make({1, NanoC::prefillLength, W}, DataType::Float32);
  float* row = embeds->data<float>();
  std::copy(voice.condEmb.values.begin(), voice.condEmb.values.end(), row);
  row += voice.condEmb.rows * W;
  for (int64_t id : textIds) {
    std::copy(tables.textEmb.row(id), tables.textEmb.row(id) + W, row);
    row += W;
  }
  std::copy(tables.speechEmb.row(NanoC::startSpeechToken), tables.speechEmb.row(NanoC::startSpeechToken) + W, row);
  return embeds;
}

void ChatterboxNanoSynthesizer::fillStepEmbeds(MLMultiArray& embeds, int64_t token) const {
  const float* source = models_.tables->speechEmb.row(token);
  std::copy(source, source + NanoC::hiddenSize, embeds.data<float>());
}

ChatterboxNanoSynthesizer::Result ChatterboxNanoSynthesizer::synthesize(std::string_view text, float temperature,
                                                                        int64_t topK, float topP,
                                                                        float repetitionPenalty, uint64_t seed,
                                                                        const platform::CancellationToken& cancel) const {
  const std::vector<int64_t> textIds = models_.tokenizer->encode(ChatterboxNanoTokenizer::puncNorm(text));
  const auto n = static_cast<int64_t>(textIds.size());
  const int64_t R = models_.voice->condEmb.rows;
  const int64_t L = R + n + 1;
  if (L > NanoC::prefillLength) throw ChatterboxError::textTooLong(n, NanoC::prefillLength - 1 - R);
  cancel.checkCancelled();

  Result result;
  const auto prefillStart = Clock::now();
  auto prefillOut = models_.prefill->prediction(coreml::MLDictionaryFeatureProvider(
      {{"inputs_embeds", buildPrefillEmbeds(textIds)}, {"input_len", int32Scalar(L)}}));
  if (!prefillOut->multiArray("logits") || !prefillOut->multiArray("kv_k") || !prefillOut->multiArray("kv_v")) {
    throw ChatterboxError::processingFailed("prefill outputs missing");
  }
  std::vector<float> logits =
      ChatterboxMLSupport::readOutput(*prefillOut, "logits", NanoC::outputVocabSize, "prefill outputs missing");
  result.prefillSeconds = secondsSince(prefillStart);

  auto state = models_.decode->makeState();
  ChatterboxMLSupport::seedState(*state, *prefillOut->multiArray("kv_k"), *prefillOut->multiArray("kv_v"),
                                 NanoC::layerCount, NanoC::layerElements);
  prefillOut.reset();
  const auto decodeStart = Clock::now();

  SplitMix64 rng(seed);
  auto stepEmbeds = MLMultiArray::make({1, 1, NanoC::hiddenSize}, DataType::Float32);
  auto curLen = int32Scalar(0);
  const coreml::MLDictionaryFeatureProvider stepInputs({{"inputs_embeds", stepEmbeds}, {"cur_len", curLen}});
  const int64_t maxSteps = std::min(NanoC::maxContext - L - 1, NanoC::maxNewTokens);
  const auto p = static_cast<int64_t>(models_.voice->promptTokens.size());
  const int64_t budget = models_.capacity.generationBudget(p);

  std::vector<int64_t> sampled;
  std::vector<int64_t> speech;
  int64_t predictions = 0;
  while (true) {
    cancel.checkCancelled();
    logits.resize(static_cast<size_t>(NanoC::outputVocabSize));
    const int64_t t = sample(logits, sampled.empty() ? std::vector<int64_t>{NanoC::startSpeechToken} : sampled,
                             temperature, topK, topP, repetitionPenalty, rng);
    sampled.push_back(t);
    if (t == NanoC::stopSpeechToken) break;
    if (t < NanoC::speechVocabSize) speech.push_back(t);
    if (static_cast<int64_t>(speech.size()) > budget) {
      throw ChatterboxError::generationTooLong(static_cast<int64_t>(speech.size()), budget);
    }
    fillStepEmbeds(*stepEmbeds, t);
    curLen->data<int32_t>()[0] = static_cast<int32_t>(L + predictions);
    auto out = models_.decode->prediction(stepInputs, *state);
    ++predictions;
    logits = ChatterboxMLSupport::readOutput(*out, "logits", NanoC::outputVocabSize, "decode outputs missing");
    if (predictions == maxSteps) break;
  }
  result.decodeSteps = static_cast<int64_t>(sampled.size());
  result.decodeSeconds = secondsSince(decodeStart);
  state.reset();
  if (speech.empty()) throw ChatterboxError::processingFailed("no speech tokens generated");

  speech.insert(speech.end(), NanoC::silenceTokenCount, NanoC::silenceToken);
  ChatterboxMLSupport::renderSpeech(models_, speech, models_.capacity.flowTokenBucket(),
                                    models_.capacity.melFrameBucket(), rng, result, cancel);
  return result;
}

}  // namespace sonveil
