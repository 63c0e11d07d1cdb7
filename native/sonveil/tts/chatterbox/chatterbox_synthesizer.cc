#include "sonveil/tts/chatterbox/chatterbox_synthesizer.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>
#include <numeric>
#include <set>

#include "platform/coreml/ml_feature_value.h"
#include "sonveil/runtime/timing_text.h"
#include "sonveil/tts/chatterbox/chatterbox_alignment_analyzer.h"
#include "sonveil/tts/chatterbox/chatterbox_constants.h"
#include "sonveil/tts/chatterbox/chatterbox_error.h"
#include "sonveil/tts/chatterbox/chatterbox_ml_support.h"
#include "sonveil/tts/common/named_prediction.h"
#include "sonveil/text/unicode_text.h"

namespace sonveil {
namespace {

using C = ChatterboxConstants;
using coreml::DataType;
using coreml::MLMultiArray;
using Clock = std::chrono::steady_clock;


// Adds two table rows into `out` (1024 values).
void addRows(float* out, const float* a, const float* b, int64_t width) {
  for (int64_t c = 0; c < width; ++c) out[c] = a[c] + b[c];
}

std::shared_ptr<coreml::MLDictionaryFeatureProvider> predict(const coreml::MLModel& model,
                                                             std::map<std::string, coreml::MLFeatureValue> inputs) {
  return model.prediction(coreml::MLDictionaryFeatureProvider(std::move(inputs)));
}

bool hasArrays(const coreml::MLDictionaryFeatureProvider& outputs, std::initializer_list<const char*> names) {
  for (const char* n : names) {
    if (!outputs.multiArray(n)) return false;
  }
  return true;
}

}  // namespace

std::vector<float> ChatterboxSynthesizer::guide(const std::vector<float>& pair, float cfgWeight) {
  std::vector<float> guided(static_cast<size_t>(C::outputVocabSize));
  for (int64_t i = 0; i < C::outputVocabSize; ++i) {
    const float cond = pair[static_cast<size_t>(i)];
    const float uncond = pair[static_cast<size_t>(C::outputVocabSize + i)];
    guided[static_cast<size_t>(i)] = cond + cfgWeight * (cond - uncond);
  }
  return guided;
}

int64_t ChatterboxSynthesizer::sample(std::vector<float>& logits, const std::vector<int64_t>& generated,
                                      float temperature, float repetitionPenalty, float minP, float topP,
                                      SplitMix64& rng) {
  if (repetitionPenalty != 1.0f) {
    for (int64_t t : std::set<int64_t>(generated.begin(), generated.end())) {
      float& l = logits[static_cast<size_t>(t)];
      l = l >= 0 ? l / repetitionPenalty : l * repetitionPenalty;
    }
  }
  if (temperature != 1.0f) {
    const float scale = temperature <= 0.000001f ? 1000000.0f : 1.0f / temperature;
    for (float& l : logits) l *= scale;
  }

  float m = -std::numeric_limits<float>::infinity();
  for (float l : logits) {
    if (l > m) m = l;  // NaN never wins
  }
  std::vector<float>& p = logits;
  float sum = 0;
  for (float& l : p) {
    l = std::exp(l - m);
    sum += l;
  }
  for (float& v : p) v /= sum;

  if (minP > 0) {
    float largest = -std::numeric_limits<float>::infinity();
    for (float v : p) {
      if (v > largest) largest = v;
    }
    const float threshold = largest * minP;
    float kept = 0;
    for (float& v : p) {
      if (v < threshold) v = 0;
      kept += v;
    }
    for (float& v : p) v /= kept;
  }

  if (topP < 1.0f) {
    std::vector<int64_t> order(p.size());
    std::iota(order.begin(), order.end(), 0);
    auto key = [&](int64_t i) {
      const float v = p[static_cast<size_t>(i)];
      return std::isnan(v) ? -std::numeric_limits<float>::infinity() : v;
    };
    std::stable_sort(order.begin(), order.end(), [&](int64_t a, int64_t b) { return key(a) > key(b); });
    float running = 0;
    size_t cut = order.size();
    for (size_t j = 0; j < order.size(); ++j) {
      running += p[static_cast<size_t>(order[j])];
      if (running >= topP) {
        cut = j + 1;
        break;
      }
    }
    for (size_t j = cut; j < order.size(); ++j) p[static_cast<size_t>(order[j])] = 0;
    for (float& v : p) v /= running;
  }

  return drawByWeights(p, static_cast<float>(rng.uniform()));
}

coreml::MLMultiArrayPtr ChatterboxSynthesizer::buildPrefillEmbeds(const std::vector<int64_t>& textIds) const {
  const auto& tables = *models_.tables;
  const auto& voice = *models_.voice;
  constexpr int64_t W = C::hiddenSize;
  auto embeds = MLMultiArray::make({2, C::prefillLength, W}, DataType::Float32);
  std::vector<float> start(static_cast<size_t>(W));
  addRows(start.data(), tables.speechEmb.row(C::startSpeechToken), tables.speechPos.row(0), W);
  for (int64_t b = 0; b < 2; ++b) {
    float* row = embeds->data<float>() + b * C::prefillLength * W;
    std::copy(voice.condEmb.values.begin(), voice.condEmb.values.end(), row);
    row += voice.condEmb.rows * W;
    for (size_t i = 0; i < textIds.size(); ++i, row += W) {
      const float* position = tables.textPos.row(static_cast<int64_t>(i));
      if (b == 0) {
        addRows(row, tables.textEmb.row(textIds[i]), position, W);
      } else {
        std::copy(position, position + W, row);  // the text's content goes, its positions stay
      }
    }
    for (int r = 0; r < 2; ++r, row += W) std::copy(start.begin(), start.end(), row);
  }
  return embeds;
}

std::vector<std::vector<float>> ChatterboxSynthesizer::prefillAlignRows(const std::vector<float>& alignAttn,
                                                                         int64_t contextLen) {
  std::vector<std::vector<float>> rows(2, std::vector<float>(static_cast<size_t>(contextLen)));
  for (int64_t r = 0; r < 2; ++r) {
    for (int64_t k = 0; k < contextLen; ++k) {
      const float a = alignAttn[static_cast<size_t>(0 * 2048 + r * 1024 + k)];
      const float b = alignAttn[static_cast<size_t>(1 * 2048 + r * 1024 + k)];
      const float c = alignAttn[static_cast<size_t>(2 * 2048 + r * 1024 + k)];
      rows[static_cast<size_t>(r)][static_cast<size_t>(k)] = (a + b + c) / 3.0f;
    }
  }
  return rows;
}

std::vector<float> ChatterboxSynthesizer::decodeAlignRow(const std::vector<float>& alignAttn, int64_t contextLen) {
  std::vector<float> row(static_cast<size_t>(contextLen));
  for (int64_t k = 0; k < contextLen; ++k) {
    const float a = alignAttn[static_cast<size_t>(k)];
    const float b = alignAttn[static_cast<size_t>(1024 + k)];
    const float c = alignAttn[static_cast<size_t>(2048 + k)];
    row[static_cast<size_t>(k)] = (a + b + c) / 3.0f;
  }
  return row;
}

void ChatterboxSynthesizer::fillStepEmbeds(MLMultiArray& embeds, int64_t token, int64_t step) const {
  const auto& tables = *models_.tables;
  float* out = embeds.data<float>();
  addRows(out, tables.speechEmb.row(token), tables.speechPos.row(step + 1), C::hiddenSize);
  std::copy(out, out + C::hiddenSize, out + C::hiddenSize);
}

ChatterboxSynthesizer::Result ChatterboxSynthesizer::synthesize(std::string_view text, std::string_view language,
                                                                float cfgWeight, float temperature,
                                                                float repetitionPenalty, float minP, float topP,
                                                                uint64_t seed,
                                                                const platform::CancellationToken& cancel) const {
  const std::string code = unicode::lowercased(language);
  if (!C::supportedLanguages().count(code)) throw ChatterboxError::unsupportedLanguage(code);

  std::vector<int64_t> textIds{C::startTextToken};
  const auto encoded = models_.tokenizer->encode(ChatterboxTokenizer::puncNorm(text), code);
  textIds.insert(textIds.end(), encoded.begin(), encoded.end());
  textIds.push_back(C::stopTextToken);
  const auto n = static_cast<int64_t>(textIds.size());
  const int64_t R = models_.voice->condEmb.rows;
  const int64_t L = R + n + 2;
  if (L > C::prefillLength) throw ChatterboxError::textTooLong(n, C::prefillLength - 2 - R);
  cancel.checkCancelled();

  Result result;
  auto prefillStart = Clock::now();
  auto prefillOut = predict(*models_.prefill, {{"inputs_embeds", buildPrefillEmbeds(textIds)},
                                               {"input_len", int32Scalar(L)}});
  if (!hasArrays(*prefillOut, {"logits", "align_attn", "kv_k", "kv_v"})) {
    throw ChatterboxError::processingFailed("prefill outputs missing");
  }
  std::vector<float> logits =
      ChatterboxMLSupport::readOutput(*prefillOut, "logits", 2 * C::outputVocabSize, "prefill outputs missing");
  std::vector<float> align = ChatterboxMLSupport::readOutput(*prefillOut, "align_attn", 3 * 2 * C::maxContext,
                                                             "prefill outputs missing");
  result.prefillSeconds = secondsSince(prefillStart);

  auto state = models_.decode->makeState();
  ChatterboxMLSupport::seedState(*state, *prefillOut->multiArray("kv_k"), *prefillOut->multiArray("kv_v"),
                                 C::layerCount, C::layerElements);
  prefillOut.reset();  // the caches are in the state now
  auto decodeStart = Clock::now();

  ChatterboxAlignmentAnalyzer monitor(R, R + n, C::stopSpeechToken);
  std::vector<int64_t> generated{C::startSpeechToken};
  std::vector<int64_t> speech;
  SplitMix64 rng(seed);
  auto stepEmbeds = MLMultiArray::make({2, 1, C::hiddenSize}, DataType::Float32);
  auto curLen = int32Scalar(0);
  const coreml::MLDictionaryFeatureProvider stepInputs({{"inputs_embeds", stepEmbeds}, {"cur_len", curLen}});

  const int64_t maxSteps = std::min(C::maxContext - L - 1, C::maxNewTokens);
  std::vector<std::vector<float>> alignRows = prefillAlignRows(align, L);
  int64_t k = 0;
  while (true) {
    cancel.checkCancelled();
    std::vector<float> guided = guide(logits, cfgWeight);
    monitor.step(guided, alignRows, generated.back());
    const int64_t t = sample(guided, generated, temperature, repetitionPenalty, minP, topP, rng);
    ++k;
    generated.push_back(t);
    if (t == C::stopSpeechToken) break;
    if (t < C::speechVocabSize) speech.push_back(t);

    fillStepEmbeds(*stepEmbeds, t, k - 1);
    const int64_t position = L + k - 1;
    curLen->data<int32_t>()[0] = static_cast<int32_t>(position);
    auto out = models_.decode->prediction(stepInputs, *state);
    if (!hasArrays(*out, {"logits", "align_attn"})) throw ChatterboxError::processingFailed("decode outputs missing");
    if (k == maxSteps) break;
    logits = ChatterboxMLSupport::readOutput(*out, "logits", 2 * C::outputVocabSize, "decode outputs missing");
    align = ChatterboxMLSupport::readOutput(*out, "align_attn", 3 * C::maxContext, "decode outputs missing");
    alignRows = {decodeAlignRow(align, position + 1)};
  }
  result.decodeSteps = k;
  result.decodeSeconds = secondsSince(decodeStart);
  state.reset();

  if (speech.empty()) throw ChatterboxError::processingFailed("no speech tokens generated");
  const auto s = static_cast<int64_t>(speech.size());
  const auto p = static_cast<int64_t>(models_.voice->promptTokens.size());
  if (p + s > C::flowTokenBucket) throw ChatterboxError::generationTooLong(s, C::flowTokenBucket - p);
  ChatterboxMLSupport::renderSpeech(models_, speech, C::flowTokenBucket, C::melFrameBucket, rng, result, cancel);
  return result;
}

}  // namespace sonveil
