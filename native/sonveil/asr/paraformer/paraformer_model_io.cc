#include "sonveil/asr/paraformer/paraformer_model_io.h"

#include <algorithm>

#include "sonveil/asr/common/recognizer_inputs.h"
#include "sonveil/asr/ctc/ctc_decoding.h"
#include "sonveil/asr/paraformer/paraformer_config.h"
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

MLDictionaryFeatureProvider ParaformerModelIO::encoderInputs(const MLMultiArray& features, int validLen,
                                                             int bucket) {
  return MLDictionaryFeatureProvider(
      {{"speech", inputs::paddedFrames(features, validLen, bucket, ParaformerConfig::featureDim)},
       {"speech_lengths", inputs::int32Scalar(validLen)}});
}

std::vector<std::vector<float>> ParaformerModelIO::rows(const MLMultiArray& encOut, int count, int dim) {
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

MLDictionaryFeatureProvider ParaformerModelIO::decoderInputs(const std::vector<std::vector<float>>& encRows,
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

std::string ParaformerModelIO::decodeText(const std::vector<int>& ids, const CtcVocabulary& vocabulary) {
  std::vector<int64_t> kept;
  for (int id : ids) {
    if (id > ParaformerConfig::eosId) kept.push_back(id);
  }
  return decodeCtcTokenIds(kept, vocabulary);
}

}  // namespace sonveil
