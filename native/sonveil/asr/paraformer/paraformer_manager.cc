#include "sonveil/asr/paraformer/paraformer_manager.h"

#include <algorithm>

#include "sonveil/asr/common/recognizer_inputs.h"
#include "sonveil/asr/vocabulary/ctc_decoding.h"
#include "sonveil/runtime/audio_converter.h"
#include "sonveil/runtime/prediction_helpers.h"
#include "sonveil/runtime/shared_errors.h"

namespace sonveil {

namespace inputs = recognizer_inputs;

namespace {

// Copies each vector's first min(width, size) values into row k of a zero Float32 [1, rows, width].
MLMultiArrayPtr paddedRows(const std::vector<std::vector<float>>& source, std::size_t used, int64_t rows,
                           int64_t width) {
  auto array = MLMultiArray::make({1, rows, width}, DataType::Float32);
  float* out = array->data<float>();
  for (std::size_t k = 0; k < std::min(used, static_cast<std::size_t>(rows)); ++k) {
    const std::size_t n = std::min(source[k].size(), static_cast<std::size_t>(width));
    std::copy_n(source[k].begin(), n, out + static_cast<int64_t>(k) * width);
  }
  return array;
}

}  // namespace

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
  encoded.rows = rows(*encOut, encoded.validLen, ParaformerConfig::encoderDim);
  ParaformerCif::Result cif = ParaformerCif::integrateAndFireWithFireFrames(encoded.rows, encoded.alphas);
  encoded.embeds = std::move(cif.embeds);
  if (encoded.embeds.size() > static_cast<std::size_t>(ParaformerConfig::decoderMaxTokens)) {
    encoded.embeds.resize(ParaformerConfig::decoderMaxTokens);
  }
  return encoded;
}

MLDictionaryFeatureProvider ParaformerManager::encoderInputs(const MLMultiArray& features, int validLen,
                                                             int bucket) {
  return MLDictionaryFeatureProvider(
      {{"speech", inputs::paddedFrames(features, validLen, bucket, ParaformerConfig::featureDim)},
       {"speech_lengths", inputs::int32Scalar(validLen)}});
}

MLMultiArrayPtr ParaformerManager::runEncoder(const MLMultiArray& features, int validLen, int bucket) const {
  const auto output = models_.encoder->prediction(encoderInputs(features, validLen, bucket));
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

std::vector<std::vector<float>> ParaformerManager::rows(const MLMultiArray& encOut, int count, int dim) {
  const auto& shape = encOut.shape();
  if (shape.size() < 3 || shape[1] < count) {
    throw ASRError::processingFailed("Paraformer encoder produced `enc_out` too small for " + std::to_string(count) +
                                     " frames");
  }
  const int64_t width = std::min<int64_t>(dim, shape[2]);
  std::vector<std::vector<float>> out(static_cast<std::size_t>(count), std::vector<float>(width));
  const bool direct = encOut.dataType() == DataType::Float32;
  for (int i = 0; i < count; ++i) {
    auto& row = out[static_cast<std::size_t>(i)];
    for (int64_t j = 0; j < width; ++j) {
      const MLMultiArray::Shape index{0, i, j};
      row[static_cast<std::size_t>(j)] = direct ? encOut.data<float>()[encOut.storageOffset(index)]
                                                : static_cast<float>(encOut.value(index));
    }
  }
  return out;
}

MLDictionaryFeatureProvider ParaformerManager::decoderInputs(const std::vector<std::vector<float>>& encRows,
                                                             int validLen,
                                                             const std::vector<std::vector<float>>& embeds,
                                                             int tokenCount) {
  return MLDictionaryFeatureProvider(
      {{"enc", paddedRows(encRows, static_cast<std::size_t>(validLen), ParaformerConfig::decoderEncFrames,
                          ParaformerConfig::encoderDim)},
       {"elen", inputs::int32Scalar(validLen)},
       {"ac", paddedRows(embeds, static_cast<std::size_t>(tokenCount), ParaformerConfig::decoderMaxTokens,
                         ParaformerConfig::encoderDim)},
       {"tn", inputs::int32Scalar(tokenCount)}});
}

MLMultiArrayPtr ParaformerManager::runDecoder(const Encoded& encoded) const {
  const int tokenCount = static_cast<int>(encoded.embeds.size());
  const auto output =
      models_.decoder->prediction(decoderInputs(encoded.rows, encoded.validLen, encoded.embeds, tokenCount));
  return inputs::requiredOutput(*output, "logits", "Paraformer decoder produced no `logits`");
}

std::string ParaformerManager::decodeText(const std::vector<int>& ids, const CtcVocabulary& vocabulary) {
  std::vector<int64_t> kept;
  for (int id : ids) {
    if (id > ParaformerConfig::eosId) kept.push_back(id);
  }
  return decodeCtcTokenIds(kept, vocabulary);
}

std::string ParaformerManager::decode(const MLMultiArray& logits, int tokenCount) const {
  return decodeText(LogitsArgmax::argmaxPerFrame(logits, tokenCount), models_.vocabulary);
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
