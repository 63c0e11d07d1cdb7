#include "sonveil/tts/pocket/pocket_tts_frames.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "sonveil/tts/pocket/pocket_tts_constants_loader.h"
#include "sonveil/tts/pocket/pocket_tts_internal.h"
#include "sonveil/tts/pocket/pocket_tts_logging.h"
#include "sonveil/tts/pocket/pocket_tts_text.h"

namespace sonveil::PocketTtsSynthesizer {
namespace {

using coreml::DataType;
using coreml::MLMultiArray;

using pocket_detail::kLatent;
using pocket_detail::kWidth;

using pocket_detail::fail;

using pocket_detail::outputArray;

}  // namespace

std::vector<std::vector<float>> embedTokens(const std::vector<int>& ids, const PocketTtsConstantsBundle& constants) {
  const auto& table = constants.textEmbedTable;
  const int64_t rows = static_cast<int64_t>(table.size() / kWidth);
  std::vector<std::vector<float>> out;
  out.reserve(ids.size());
  for (int id : ids) {
    int64_t row = id;
    if (row < 0 || row >= rows) {
      synthesizerLogger().warning("Token ID " + std::to_string(id) + " out of range [0, " + std::to_string(rows) +
                                  "), clamping");
      row = std::max<int64_t>(0, std::min<int64_t>(row, rows - 1));
    }
    if (rows == 0) fail("PocketTTS text embedding table is empty");
    const float* start = table.data() + row * kWidth;
    out.emplace_back(start, start + kWidth);
  }
  return out;
}

ArrayPtr createNaNSequence() {
  ArrayPtr a = MLMultiArray::make({1, 1, kLatent}, DataType::Float32);
  std::fill_n(a->data<float>(), kLatent, std::bit_cast<float>(0x7FC00000u));
  return a;
}

ArrayPtr createSequenceFromLatent(const float* latent, size_t count) {
  if (count < static_cast<size_t>(kLatent)) fail("PocketTTS latent holds " + std::to_string(count) + " values, expected 32");
  ArrayPtr a = MLMultiArray::make({1, 1, kLatent}, DataType::Float32);
  std::copy_n(latent, kLatent, a->data<float>());
  return a;
}

ArrayPtr createBosEmbedding(const std::vector<float>& bos) {
  if (bos.size() < static_cast<size_t>(kLatent)) fail("PocketTTS bos_emb holds " + std::to_string(bos.size()) + " values, expected 32");
  ArrayPtr a = MLMultiArray::make({kLatent}, DataType::Float32);
  std::copy_n(bos.data(), kLatent, a->data<float>());
  return a;
}

ArrayPtr firstSequence(const PocketTtsLayerKeys& flowlmKeys, const PocketTtsConstantsBundle& constants) {
  if (flowlmKeys.vCacheKeys) return createSequenceFromLatent(constants.bosEmbedding.data(), constants.bosEmbedding.size());
  return createNaNSequence();
}

FlowLMStepResult runFlowLMStep(const ArrayPtr& sequence, const ArrayPtr& bosEmb, KVCacheState& state,
                               const coreml::MLModel& model, const PocketTtsLayerKeys& keys) {
  validateKVCacheCapacity(kvCachePosition(state), 1);
  if (!keys.transformerOut || !keys.eosLogit) fail("flowlm_step layer keys missing transformer/eos outputs");
  FeatureMap inputs{{"sequence", coreml::MLFeatureValue(sequence)}};
  if (!keys.vCacheKeys) inputs["bos_emb"] = coreml::MLFeatureValue(bosEmb);
  addCacheInputs(inputs, state, static_cast<int>(keys.cacheKeys.size()));
  const auto outputs = model.prediction(coreml::MLDictionaryFeatureProvider(std::move(inputs)));
  FlowLMStepResult result;
  result.transformerOut = outputArray(*outputs, *keys.transformerOut);
  if (!result.transformerOut) fail("Missing flowlm_step transformer output");
  if (result.transformerOut->count() < kWidth)
    fail("flowlm_step transformer output " + *keys.transformerOut + " holds " +
         std::to_string(result.transformerOut->count()) + " values, expected 1024");
  const ArrayPtr eos = outputArray(*outputs, *keys.eosLogit);
  if (!eos) fail("Missing flowlm_step EOS logit");
  result.eosLogit = readFloats(*eos, 1, "flowlm_step EOS output " + *keys.eosLogit)[0];
  extractCacheOutputs(*outputs, state, keys, "flowlm_step");
  return result;
}

ArrayPtr reshapeToFlat(const MLMultiArray& array, int dim) {
  const std::vector<float> values = readFloats(array, static_cast<size_t>(dim), "PocketTTS transformer output");
  ArrayPtr flat = MLMultiArray::make({1, dim}, DataType::Float32);
  std::copy(values.begin(), values.end(), flat->data<float>());
  return flat;
}

Latent flowDecode(const ArrayPtr& transformerOut, float temperature, const coreml::MLModel& model, SeededRNG& rng) {
  ArrayPtr noise = MLMultiArray::make({1, kLatent}, DataType::Float32);
  rng.flowNoise(temperature, noise->data<float>());
  FeatureMap inputs{{"transformer_out", coreml::MLFeatureValue(reshapeToFlat(*transformerOut, kWidth))},
                    {"latent_init", coreml::MLFeatureValue(noise)}};
  const auto outputs = model.prediction(coreml::MLDictionaryFeatureProvider(std::move(inputs)));
  // Without "latent_final", the first output in name order.
  std::string name = "latent_final";
  if (!outputs->featureValue(name)) {
    const auto names = outputs->featureNames();
    if (!names.empty()) name = *names.begin();
  }
  const ArrayPtr latent = outputArray(*outputs, name);
  if (!latent) fail("Missing fused flow decoder latent_final output");
  const std::vector<float> values = readFloats(*latent, kLatent, "flow decoder output " + name);
  Latent out;
  std::copy(values.begin(), values.end(), out.begin());
  return out;
}

std::vector<float> runMimiDecoder(const Latent& latent, MimiState& state, const coreml::MLModel& model,
                                  const PocketTtsMimiKeys& keys) {
  ArrayPtr input = MLMultiArray::make({1, kLatent}, DataType::Float32);
  std::copy(latent.begin(), latent.end(), input->data<float>());
  FeatureMap inputs{{"latent", coreml::MLFeatureValue(input)}};
  for (const auto& pair : keys.stateMapping) {
    const auto it = state.find(pair.input);
    if (it == state.end() || !it->second) fail("Mimi state missing tensor '" + pair.input + "'");
    inputs[pair.input] = coreml::MLFeatureValue(it->second);
  }
  const auto outputs = model.prediction(coreml::MLDictionaryFeatureProvider(std::move(inputs)));
  const ArrayPtr audio = outputArray(*outputs, keys.audioOutput);
  if (!audio) fail("Missing Mimi audio output");
  std::vector<float> samples = readFloats(*audio, PocketTtsConstants::samplesPerFrame, "Mimi audio output " + keys.audioOutput);
  for (const auto& pair : keys.stateMapping) {
    const ArrayPtr next = outputArray(*outputs, pair.output);
    if (!next) fail("Missing Mimi state output: " + pair.output + " (for " + pair.input + ")");
    state[pair.input] = next;
  }
  return samples;
}

MimiState loadMimiInitialState(const std::filesystem::path& root, const PocketTtsMimiKeys& keys) {
  const std::filesystem::path folder = root / "constants_bin" / "mimi_init_state";
  MimiState state;
  for (const auto& [name, shape] : keys.stateShapes) {
    MLMultiArray::Shape dims = shape;
    bool empty = false;
    for (int64_t& d : dims) {
      if (d <= 0) {
        empty = true;
        d = std::max<int64_t>(d, 0);
      }
    }
    ArrayPtr array = MLMultiArray::make(dims, DataType::Float32);
    const std::filesystem::path file = folder / (name + ".bin");
    std::error_code ec;
    if (!empty && std::filesystem::exists(file, ec)) {
      const std::string bytes = readPocketFile(file);
      if (bytes.size() == static_cast<size_t>(array->count()) * 4) std::memcpy(array->data<float>(), bytes.data(), bytes.size());
    }
    state[name] = array;
  }
  return state;
}

void validateGenerationCompleted(int limit, int position, std::optional<int> eosStep, int framesAfterEos) {
  if (limit != std::max(0, PocketTtsConstants::kvCacheMaxLen - position)) return;
  if (eosStep && *eosStep + framesAfterEos <= limit) return;
  fail("PocketTTS generation exhausted the KV cache before completing the text: conditioning ended at position " +
       std::to_string(position) + ", capacity 512");
}

int frameLimit(int cachePosition, const std::string& chunkText) {
  return std::min(std::max(PocketTtsConstants::kvCacheMaxLen - cachePosition, 0), estimateMaxFrames(chunkText));
}

}  // namespace sonveil::PocketTtsSynthesizer
