#pragma once

#include <string>
#include <vector>

#include "platform/coreml/ml_feature_value.h"
#include "platform/coreml/ml_multi_array.h"
#include "sonveil/asr/paraformer/paraformer_models.h"

namespace sonveil {

// What the Paraformer models take and give: the padded encoder and decoder inputs, the encoder
// output's rows and the text of decoded ids.
struct ParaformerModelIO {
  ParaformerModelIO() = delete;

  static coreml::MLDictionaryFeatureProvider encoderInputs(const coreml::MLMultiArray& features, int validLen,
                                                           int bucket);
  static coreml::MLDictionaryFeatureProvider decoderInputs(const std::vector<std::vector<float>>& encRows,
                                                           int validLen, const std::vector<std::vector<float>>& embeds,
                                                           int tokenCount);
  // Row i: the `dim` values at offset i × stride(1) of the output (16-bit floats widened).
  static std::vector<std::vector<float>> rows(const coreml::MLMultiArray& encOut, int count, int dim);
  // Ids above 2 with a piece, joined, "▁" read as a space, trimmed; "@@" stays.
  static std::string decodeText(const std::vector<int>& ids, const CtcVocabulary& vocabulary);
};

}  // namespace sonveil
