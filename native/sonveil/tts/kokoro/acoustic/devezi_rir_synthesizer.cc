#include "sonveil/tts/kokoro/acoustic/devezi_rir_synthesizer.h"

#include <chrono>
#include <cmath>
#include <map>
#include <string>

#include "sonveil/runtime/timing_text.h"
#include "sonveil/tts/common/named_prediction.h"
#include "sonveil/tts/kokoro/acoustic/devezi_rir_arrays.h"
#include "sonveil/tts/kokoro/variants/devezi_rir_constants.h"
#include "sonveil/tts/kokoro/variants/vorevo_rev_uvida.h"

namespace sonveil {

namespace {

using Arrays = DeveziRirArrays;
using Array = coreml::MLMultiArrayPtr;
using Inputs = std::map<std::string, Array>;
using Outputs = std::shared_ptr<coreml::MLDictionaryFeatureProvider>;

constexpr std::size_t kStyleLength = 128;

Outputs predict(DeveziRirStage stage, const coreml::MLModel& model, const Inputs& inputs, double& timing,
                const platform::CancellationToken& cancel) {
  const coreml::MLDictionaryFeatureProvider provider = namedFeatures(inputs);
  const auto start = std::chrono::steady_clock::now();
  coreml::MLPredictionOptions options;
  options.cancellation = cancel;
  Outputs outputs;
  try {
    outputs = model.prediction(provider, options);
  } catch (const platform::CancellationError&) {
    throw;
  } catch (const std::exception&) {
    throw VorevoRevUvida::predictionFailed(std::string(stage.rawValue()), std::current_exception());
  }
  timing = millisecondsSince(start);
  return outputs;
}

const coreml::MLMultiArray& outputArray(const Outputs& provider, const std::string& key, DeveziRirStage stage) {
  const Array array = provider->multiArray(key);
  if (!array) {
    throw VorevoRevUvida::unexpectedOutputShape(std::string(stage.rawValue()), "MLMultiArray for '" + key + "'",
                                                "nil");
  }
  return *array;
}

Array halfCopy(const coreml::MLMultiArray& source) { return Arrays::float16Array(source.shape(), source); }
Array singleCopy(const coreml::MLMultiArray& source) { return Arrays::float32Array(source.shape(), source); }

}  // namespace

std::vector<std::int32_t> DeveziRirSynthesizer::predictedDurations(std::span<const float> values) {
  for (float v : values) {
    if (!std::isfinite(v)) throw VorevoRevUvida::nonFiniteModelOutput("postAlbert", "duration");
  }
  std::vector<std::int32_t> durations;
  durations.reserve(values.size());
  const float cap = static_cast<float>(DeveziRirConstants::maxAcousticFrames);
  for (float v : values) {
    const float rounded = std::round(v);
    durations.push_back(rounded <= 1 ? 1 : rounded > cap ? DeveziRirConstants::maxAcousticFrames
                                                         : static_cast<std::int32_t>(rounded));
  }
  return durations;
}

DeveziRirSynthesisResult DeveziRirSynthesizer::synthesize(std::span<const std::int32_t> inputIds,
                                                          std::span<const float> styleS,
                                                          std::span<const float> styleTimbre, float speed,
                                                          DeveziRirStageModelProvider& store,
                                                          const platform::CancellationToken& cancel) {
  if (styleS.size() != kStyleLength) {
    throw VorevoRevUvida::invalidVoicePack("style_s must be length 128, got " + std::to_string(styleS.size()));
  }
  if (styleTimbre.size() != kStyleLength) {
    throw VorevoRevUvida::invalidVoicePack("style_timbre must be length 128, got " +
                                           std::to_string(styleTimbre.size()));
  }
  cancel.checkCancelled();

  DeveziRirStageTimings timings;
  const std::int64_t tokens = static_cast<std::int64_t>(inputIds.size());
  const Array ids = Arrays::int32Array({1, tokens}, inputIds);
  const Array mask = Arrays::int32Array({1, tokens}, std::vector<std::int32_t>(inputIds.size(), 1));
  const Array styleSHalf = Arrays::float16Array({1, 128}, styleS);
  const Array timbreSingle = Arrays::float32Array({1, 128}, styleTimbre);
  const Array timbreHalf = Arrays::float16Array({1, 128}, styleTimbre);
  const Array speedHalf = Arrays::float16Array({1}, std::span<const float>(&speed, 1));

  const auto run = [&](DeveziRirStage stage, const Inputs& inputs, double& timing) {
    const std::shared_ptr<coreml::MLModel> model = store.model(stage);
    return predict(stage, *model, inputs, timing, cancel);
  };

  const Outputs albert = run(DeveziRirStage::albert, {{"input_ids", ids}, {"attention_mask", mask}}, timings.albert);
  const Array bertDur = halfCopy(outputArray(albert, "bert_dur", DeveziRirStage::albert));
  cancel.checkCancelled();

  const Outputs postAlbert = run(DeveziRirStage::postAlbert,
                                 {{"bert_dur", bertDur},
                                  {"input_ids", ids},
                                  {"style_s", styleSHalf},
                                  {"speed", speedHalf},
                                  {"attention_mask", mask}},
                                 timings.postAlbert);
  const std::vector<std::int32_t> durations = predictedDurations(
      Arrays::readFloats(outputArray(postAlbert, "duration", DeveziRirStage::postAlbert)));
  std::int64_t frames = 0;
  for (std::int32_t d : durations) frames += d;
  if (frames > DeveziRirConstants::maxAcousticFrames) {
    throw VorevoRevUvida::acousticFramesExceedCap(frames, DeveziRirConstants::maxAcousticFrames);
  }
  const Array d = halfCopy(outputArray(postAlbert, "d", DeveziRirStage::postAlbert));
  const Array tEn = halfCopy(outputArray(postAlbert, "t_en", DeveziRirStage::postAlbert));
  cancel.checkCancelled();

  const Array predDur = Arrays::int32Array({1, static_cast<std::int64_t>(durations.size())}, durations);
  const Outputs alignment =
      run(DeveziRirStage::alignment, {{"pred_dur", predDur}, {"d", d}, {"t_en", tEn}}, timings.alignment);
  const Array en = halfCopy(outputArray(alignment, "en", DeveziRirStage::alignment));
  const Array asr = halfCopy(outputArray(alignment, "asr", DeveziRirStage::alignment));
  cancel.checkCancelled();

  const Outputs prosody = run(DeveziRirStage::prosody, {{"en", en}, {"style_s", styleSHalf}}, timings.prosody);
  const coreml::MLMultiArray& f0 = outputArray(prosody, "F0", DeveziRirStage::prosody);
  const Array f0Single = singleCopy(f0);
  const Array f0Half = halfCopy(f0);
  const Array nHalf = halfCopy(outputArray(prosody, "N", DeveziRirStage::prosody));
  cancel.checkCancelled();

  const Outputs noise =
      run(DeveziRirStage::noise, {{"F0_curve", f0Single}, {"style_timbre", timbreSingle}}, timings.noise);
  const Array source0 = halfCopy(outputArray(noise, "x_source_0", DeveziRirStage::noise));
  const Array source1 = halfCopy(outputArray(noise, "x_source_1", DeveziRirStage::noise));
  cancel.checkCancelled();

  const Outputs vocoder = run(DeveziRirStage::vocoder,
                              {{"asr", asr},
                               {"F0_curve", f0Half},
                               {"N_pred", nHalf},
                               {"x_source_0", source0},
                               {"x_source_1", source1},
                               {"style_timbre", timbreHalf}},
                              timings.vocoder);
  const Array xPre = singleCopy(outputArray(vocoder, "x_pre", DeveziRirStage::vocoder));
  cancel.checkCancelled();

  const Outputs tail = run(DeveziRirStage::tail, {{"x_pre", xPre}}, timings.tail);
  std::vector<float> samples = Arrays::readFloats(outputArray(tail, "audio", DeveziRirStage::tail));

  DeveziRirSynthesisResult result;
  result.samples = std::move(samples);
  result.sampleRate = DeveziRirConstants::sampleRate;
  result.encoderTokens = tokens;
  result.acousticFrames = frames;
  result.inputIds.assign(inputIds.begin(), inputIds.end());
  result.predictedDurations = durations;
  result.timings = timings;
  result.usedFastVocoder = false;
  return result;
}

}  // namespace sonveil
