#include "sonveil/asr/paraformer/paraformer_manager.h"

#include <algorithm>

#include "sonveil/asr/common/recognizer_inputs.h"
#include "sonveil/asr/ctc/ctc_decoding.h"
#include "sonveil/asr/paraformer/paraformer_model_io.h"
#include "sonveil/runtime/audio_converter.h"
#include "sonveil/runtime/prediction_helpers.h"
#include "sonveil/runtime/shared_errors.h"

namespace sonveil {

namespace inputs = recognizer_inputs;

ParaformerManager::ParaformerManager(ParaformerModels models) : models_(std::move(models)) {}

std::unique_ptr<ParaformerManager> ParaformerManager::load(ParaformerPrecision precision,
                                                           ProgressHandler progressHandler,
                                                           const platform::CancellationToken& cancel) {
  return std::make_unique<ParaformerManager>(
      ParaformerModels::downloadAndLoad(precision, std::move(progressHandler), cancel));
}

std::string ParaformerManager::transcribe(const std::filesystem::path& audioURL) {
  const std::vector<float> samples = AudioConverter().resampleAudioFile(audioURL);
  return transcribe(samples);
}

std::string ParaformerManager::transcribe(std::span<const float> audio) {
  const std::lock_guard lock(mutex_);
  const Encoded encoded = encode(audio);
  if (encoded.embeds.empty()) return {};
  const MLMultiArrayPtr logits = runDecoder(encoded);
  return decode(*logits, static_cast<int>(encoded.embeds.size()));
}

std::vector<TimestampedSegment> ParaformerManager::transcribeWithTimestamps(const std::filesystem::path& audioURL) {
  const std::vector<float> samples = AudioConverter().resampleAudioFile(audioURL);
  return transcribeWithTimestamps(samples);
}

std::vector<TimestampedSegment> ParaformerManager::transcribeWithTimestamps(std::span<const float> audio) {
  const std::lock_guard lock(mutex_);
  const Encoded encoded = encode(audio);
  if (encoded.embeds.empty()) return {};
  const MLMultiArrayPtr logits = runDecoder(encoded);
  return decodeWithTimestamps(*logits, static_cast<int>(encoded.embeds.size()), encoded.alphas, audio);
}

ParaformerManager::Encoded ParaformerManager::encode(std::span<const float> audio) const {
  const MLMultiArrayPtr features =
      inputs::preprocessedFeatures(*models_.preprocessor, audio, ParaformerConfig::waveformScale, "Paraformer");
  int64_t frames = inputs::frameCount(*features, "Paraformer preprocessor");
  if (frames > ParaformerConfig::decoderEncFrames) {
    logger_.warning("audio too long (" + std::to_string(frames) + " frames); truncating to " +
                    std::to_string(ParaformerConfig::decoderEncFrames));
    frames = ParaformerConfig::decoderEncFrames;
  }
  Encoded encoded;
  encoded.validLen = static_cast<int>(frames);
  const int bucket = ParaformerConfig::pickEncoderBucket(encoded.validLen);
  const MLMultiArrayPtr encOut = runEncoder(*features, encoded.validLen, bucket);
  encoded.alphas = runCifAlphas(encOut, encoded.validLen);
  encoded.rows = ParaformerModelIO::rows(*encOut, encoded.validLen, ParaformerConfig::encoderDim);
  ParaformerCif::Result cif = ParaformerCif::integrateAndFireWithFireFrames(encoded.rows, encoded.alphas);
  encoded.embeds = std::move(cif.embeds);
  if (encoded.embeds.size() > static_cast<std::size_t>(ParaformerConfig::decoderMaxTokens)) {
    encoded.embeds.resize(ParaformerConfig::decoderMaxTokens);
  }
  return encoded;
}

MLMultiArrayPtr ParaformerManager::runEncoder(const MLMultiArray& features, int validLen, int bucket) const {
  const auto output = models_.encoder->prediction(ParaformerModelIO::encoderInputs(features, validLen, bucket));
  return inputs::requiredOutput(*output, "enc_out", "Paraformer encoder produced no `enc_out`");
}

std::vector<float> ParaformerManager::runCifAlphas(const MLMultiArrayPtr& encOut, int validLen) const {
  const auto output = models_.cifAlphas->prediction(MLDictionaryFeatureProvider({{"enc_out", encOut}}));
  const MLMultiArrayPtr alphas =
      inputs::requiredOutput(*output, "alphas", "Paraformer CifAlphas produced no `alphas`");
  const int64_t available = alphas->shape().size() >= 2 ? alphas->shape()[1] : alphas->count();
  if (available < validLen) {
    throw ASRError::processingFailed("Paraformer CifAlphas produced " + std::to_string(available) +
                                     " `alphas` for " + std::to_string(validLen) + " frames");
  }
  std::vector<float> weights(static_cast<std::size_t>(validLen));
  for (int i = 0; i < validLen; ++i) {
    weights[static_cast<std::size_t>(i)] = static_cast<float>(
        alphas->shape().size() >= 2 ? alphas->value(MLMultiArray::Shape{0, i}) : alphas->value(i));
  }
  return weights;
}

MLMultiArrayPtr ParaformerManager::runDecoder(const Encoded& encoded) const {
  const int tokenCount = static_cast<int>(encoded.embeds.size());
  const auto output = models_.decoder->prediction(
      ParaformerModelIO::decoderInputs(encoded.rows, encoded.validLen, encoded.embeds, tokenCount));
  return inputs::requiredOutput(*output, "logits", "Paraformer decoder produced no `logits`");
}

std::string ParaformerManager::decode(const MLMultiArray& logits, int tokenCount) const {
  return ParaformerModelIO::decodeText(LogitsArgmax::argmaxPerFrame(logits, tokenCount), models_.vocabulary);
}

ParaformerCif::Result ParaformerCif::integrateAndFireWithFireFrames(const std::vector<std::vector<float>>& encRows,
                                                                    std::span<const float> alphas) {
  const std::size_t rowCount = encRows.size();
  const std::size_t width = rowCount == 0 ? static_cast<std::size_t>(ParaformerConfig::encoderDim) : encRows[0].size();
  Result result;
  std::vector<float> accumulator(width, 0.0f);
  float running = 0;
  const std::vector<float> zeroRow(width, 0.0f);
  for (std::size_t i = 0; i <= rowCount; ++i) {
    const bool tail = i == rowCount;
    const float weight = tail ? ParaformerConfig::cifTailThreshold : (i < alphas.size() ? alphas[i] : 0.0f);
    const std::vector<float>& row = tail ? zeroRow : encRows[i];
    const std::size_t n = std::min(width, row.size());
    running += weight;
    if (running < ParaformerConfig::cifThreshold) {
      for (std::size_t j = 0; j < n; ++j) accumulator[j] += weight * row[j];
      continue;
    }
    running -= ParaformerConfig::cifThreshold;
    const float used = weight - running;
    for (std::size_t j = 0; j < n; ++j) accumulator[j] += used * row[j];
    result.embeds.push_back(accumulator);
    result.fireFrames.push_back(static_cast<int>(i));
    std::fill(accumulator.begin(), accumulator.end(), 0.0f);
    for (std::size_t j = 0; j < n; ++j) accumulator[j] = running * row[j];
  }
  return result;
}

}  // namespace sonveil
