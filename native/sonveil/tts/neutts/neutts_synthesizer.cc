#include "sonveil/tts/neutts/neutts_synthesizer.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <limits>
#include <stdexcept>

#include "platform/coreml/data_type.h"
#include "platform/coreml/ml_feature_value.h"
#include "sonveil/runtime/app_logger.h"
#include "sonveil/runtime/timing_text.h"
#include "sonveil/tts/common/named_prediction.h"
#include "sonveil/tts/neutts/neutts_constants.h"
#include "sonveil/tts/neutts/neutts_prompt.h"

namespace sonveil {
namespace {

using C = NeuTtsConstants;
using coreml::DataType;
using coreml::MLMultiArray;
using Clock = std::chrono::steady_clock;

const AppLogger& synthesizerLogger() {
  static const AppLogger instance("NeuTtsSynthesizer");
  return instance;
}

int32_t modelInt(int64_t value) {
  if (value < std::numeric_limits<int32_t>::min() || value > std::numeric_limits<int32_t>::max()) {
    throw std::out_of_range("model input value " + std::to_string(value) + " does not fit 32 bits");
  }
  return static_cast<int32_t>(value);
}

}  // namespace

NeuTtsSynthesizer::SynthesisError NeuTtsSynthesizer::SynthesisError::missingOutput(const std::string& payload) {
  return SynthesisError(Case::missingOutput, Kind::inferenceFailed,
                        "Model output '" + payload + "' missing or has unexpected type",
                        platform::caseForm("missingOutput", payload), payload);
}

NeuTtsSynthesizer::SynthesisError NeuTtsSynthesizer::SynthesisError::noSpeechGenerated() {
  return bare(Case::noSpeechGenerated, Kind::inferenceFailed, "noSpeechGenerated",
              "The language model produced no speech tokens");
}

int64_t NeuTtsSynthesizer::sampleTopK(const std::vector<float>& logits, int64_t k, float temperature,
                                      std::optional<int64_t> excluding, SplitMix64& rng) {
  constexpr float kEmpty = -std::numeric_limits<float>::infinity();
  std::vector<int64_t> ids(static_cast<size_t>(k), -1);
  std::vector<float> scores(static_cast<size_t>(k), kEmpty);
  size_t m = 0;
  for (size_t i = 0; i < logits.size(); ++i) {
    if (excluding && static_cast<int64_t>(i) == *excluding) continue;
    if (!(logits[i] > scores[m])) continue;  // NaN never enters, equal never replaces
    ids[m] = static_cast<int64_t>(i);
    scores[m] = logits[i];
    m = 0;
    for (size_t j = 1; j < scores.size(); ++j) {
      if (scores[j] < scores[m]) m = j;
    }
  }
  float top = kEmpty;
  for (float s : scores) top = std::max(top, s);
  const float scale = temperature <= 0.000001f ? 1000000.0f : 1.0f / temperature;
  std::vector<float> w(scores.size());
  float sum = 0;
  for (size_t j = 0; j < scores.size(); ++j) {
    w[j] = scores[j] == kEmpty ? 0.0f : std::exp(scale * (scores[j] - top));
    sum += w[j];
  }
  if (!(sum > 0)) return ids[0];  // no draw taken
  for (float& v : w) v /= sum;
  float r = static_cast<float>(rng.uniform());
  for (size_t j = 0; j < w.size(); ++j) {
    r -= w[j];
    if (r <= 0) return ids[j];
  }
  return ids.back();
}

std::vector<float> NeuTtsSynthesizer::floatBuffer(const MLMultiArray& array) {
  if (array.dataType() != DataType::Float16 && array.dataType() != DataType::Float32) {
    throw SynthesisError::missingOutput("unexpected dataType " +
                                        std::to_string(coreml::dataTypeCode(array.dataType())));
  }
  if (!array.isContiguous()) return array.toFloatVector();
  std::vector<float> out(static_cast<size_t>(array.count()));
  if (array.dataType() == DataType::Float16) {
    coreml::convertHalfToFloat(array.data<uint16_t>(), out.data(), out.size());
  } else if (!out.empty()) {
    std::memcpy(out.data(), array.data<float>(), out.size() * sizeof(float));
  }
  return out;
}

void NeuTtsSynthesizer::seedState(coreml::MLState& state, const MLMultiArray& kvK, const MLMultiArray& kvV) {
  for (auto [name, cache] : {std::pair{"kv_k", &kvK}, std::pair{"kv_v", &kvV}}) {
    if (cache->dataType() != DataType::Float32 || cache->count() != C::layerCount * C::layerElements ||
        !cache->isContiguous()) {
      throw SynthesisError::missingOutput(name);
    }
  }
  const auto names = state.names();
  for (int64_t layer = 0; layer < C::layerCount; ++layer) {
    for (auto entry : {std::pair{"kv_k_", &kvK}, std::pair{"kv_v_", &kvV}}) {
      const auto* prefix = entry.first;
      auto* cache = entry.second;
      const std::string name = std::string(prefix).append(std::to_string(layer));
      if (std::find(names.begin(), names.end(), name) == names.end()) throw SynthesisError::missingOutput(name);
      state.withMultiArray(name, [&](MLMultiArray& buffer) {
        if (buffer.dataType() != DataType::Float16 || buffer.count() != C::layerElements || !buffer.isContiguous()) {
          throw SynthesisError::missingOutput(name);
        }
        coreml::convertFloatToHalf(cache->data<float>() + layer * C::layerElements, buffer.data<uint16_t>(),
                                   static_cast<size_t>(C::layerElements));
      });
    }
  }
}

std::vector<float> NeuTtsSynthesizer::decodeCodes(const std::vector<int64_t>& codes) const {
  const auto n = std::min<int64_t>(static_cast<int64_t>(codes.size()), C::maxCodecCodes);
  if (static_cast<int64_t>(codes.size()) > n) {
    synthesizerLogger().warning("Codec takes " + std::to_string(C::maxCodecCodes) + " codes at most; dropping the last " +
                     std::to_string(static_cast<int64_t>(codes.size()) - n) + " of " + std::to_string(codes.size()));
  }
  auto input = MLMultiArray::make({1, n}, DataType::Int32);
  for (int64_t i = 0; i < n; ++i) input->data<int32_t>()[i] = modelInt(codes[static_cast<size_t>(i)]);
  auto out = models_.codec->prediction(coreml::MLDictionaryFeatureProvider({{"codes", input}}));
  auto audio = out->multiArray("audio");
  if (!audio) throw SynthesisError::missingOutput("audio");
  return floatBuffer(*audio);
}

NeuTtsSynthesizer::Result NeuTtsSynthesizer::synthesize(std::string_view text, std::string_view speaker,
                                                        std::string_view emotion, float temperature, int64_t topK,
                                                        uint64_t seed, const platform::CancellationToken& cancel) const {
  if (topK < 1) throw std::invalid_argument("topK must be at least 1, got " + std::to_string(topK));
  if (std::find(C::speakers.begin(), C::speakers.end(), speaker) == C::speakers.end()) {
    throw NeuTtsPrompt::PromptError::unknownSpeaker(std::string(speaker));
  }
  const auto& tokenizer = *models_.tokenizer;
  const auto reference =
      NeuTtsPrompt::SpeakerReference::read(models_.repoDir / "samples" / (std::string(speaker) + ".json"));
  const std::vector<int64_t> ids = NeuTtsPrompt::buildIds(tokenizer, text, reference, emotion);
  const auto n = static_cast<int64_t>(ids.size());
  const int64_t endId = NeuTtsPrompt::special(tokenizer, "<|SPEECH_GENERATION_END|>");
  cancel.checkCancelled();

  Result result;
  const auto prefillStart = Clock::now();
  auto inputIds = MLMultiArray::make({1, C::prefillLength}, DataType::Int32);
  for (int64_t i = 0; i < n; ++i) inputIds->data<int32_t>()[i] = modelInt(ids[static_cast<size_t>(i)]);
  auto prefillOut = models_.prefill->prediction(coreml::MLDictionaryFeatureProvider(
      {{"input_ids", inputIds}, {"input_len", int32Scalar(n)}}));
  auto logitsLast = prefillOut->multiArray("logits_last");
  auto kvK = prefillOut->multiArray("kv_k");
  auto kvV = prefillOut->multiArray("kv_v");
  if (!logitsLast || !kvK || !kvV) throw SynthesisError::missingOutput("logits_last/kv_k/kv_v");
  result.prefillSeconds = secondsSince(prefillStart);

  auto state = models_.decode->makeState();
  seedState(*state, *kvK, *kvV);
  prefillOut.reset();
  kvK.reset();
  kvV.reset();
  const auto decodeStart = Clock::now();

  SplitMix64 rng(seed);
  std::vector<float> logits = floatBuffer(*logitsLast);
  auto tokenInput = MLMultiArray::make({1, 1}, DataType::Int32);
  auto position = MLMultiArray::make({1}, DataType::Int32);
  const coreml::MLDictionaryFeatureProvider stepInputs({{"input_ids", tokenInput}, {"cur_len", position}});

  std::vector<int64_t> generated;
  int64_t p = n;
  while (p < C::maxContext - 1) {
    cancel.checkCancelled();
    const bool endAllowed = static_cast<int64_t>(generated.size()) >= C::minNewTokens;
    const int64_t tok = sampleTopK(logits, topK, temperature, endAllowed ? std::nullopt : std::optional(endId), rng);
    if (tok < 0) break;  // the draw fell on an unfilled slot: nothing to feed
    generated.push_back(tok);
    if (tok == endId) break;
    if (p == C::maxContext - 2) break;  // the context is full
    tokenInput->data<int32_t>()[0] = modelInt(tok);
    position->data<int32_t>()[0] = modelInt(p);
    auto out = models_.decode->prediction(stepInputs, *state);
    auto next = out->multiArray("logits");
    if (!next) throw SynthesisError::missingOutput("logits");
    logits = floatBuffer(*next);
    ++p;
  }
  result.generatedTokens = static_cast<int64_t>(generated.size());
  result.decodeSeconds = secondsSince(decodeStart);
  state.reset();

  const std::vector<int64_t> codes = NeuTtsPrompt::extractCodes(tokenizer, generated);
  if (codes.empty()) throw SynthesisError::noSpeechGenerated();
  result.codeCount = static_cast<int64_t>(codes.size());
  cancel.checkCancelled();
  const auto codecStart = Clock::now();
  result.samples = decodeCodes(codes);
  result.codecSeconds = secondsSince(codecStart);
  return result;
}

}  // namespace sonveil
