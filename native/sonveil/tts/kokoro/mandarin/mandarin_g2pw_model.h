#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/concurrency/cancellation.h"
#include "platform/coreml/ml_model.h"
#include "sonveil/runtime/engine_error.h"
#include "sonveil/tts/kokoro/mandarin/mandarin_bert_tokenizer.h"
#include "sonveil/tts/kokoro/mandarin/mandarin_polyphone_catalog.h"

namespace sonveil {

enum class MandarinG2pwInferenceErrorCase { missingOutput, shapeMismatch };

// Picks the reading of polyphonic characters from their sentence with the g2pW classifier:
// inputs "input_ids", "attention_mask", "token_type_ids" (int32 [1, maxLength]) and
// "target_position" (int32 [1]); output "logits", one score per catalog label. Operations run
// one at a time.
class MandarinG2pwModel {
 public:
  class InferenceError : public EngineErrorOf<InferenceError, MandarinG2pwInferenceErrorCase> {
   public:
    static InferenceError missingOutput(const std::string& name);
    static InferenceError shapeMismatch(const std::string& detail);

   private:
    using EngineErrorOf::EngineErrorOf;
  };

  MandarinG2pwModel(std::shared_ptr<coreml::MLModel> model, MandarinBertTokenizer tokenizer,
                    MandarinPolyphoneCatalog catalog,
                    std::int64_t maxLength = MandarinBertTokenizer::defaultMaxLength);

  // Character position -> chosen catalog label for every target that is a polyphone of the
  // catalog inside the encoded length; one prediction per target, one after another. The first
  // prediction error ends the call; cancellation is checked before each prediction.
  std::unordered_map<std::int64_t, std::string> disambiguate(
      const std::vector<std::string>& chars, const std::vector<std::int64_t>& targets,
      const platform::CancellationToken& cancel = platform::CancellationToken());

  // Throws shapeMismatch when the shape's element count differs from the values'.
  static coreml::MLMultiArrayPtr makeInt32Array(const std::vector<std::int32_t>& values,
                                                const std::vector<std::int64_t>& shape);

  const MandarinBertTokenizer& tokenizer() const { return tokenizer_; }
  const MandarinPolyphoneCatalog& catalog() const { return catalog_; }
  std::int64_t maxLength() const { return maxLength_; }

 private:
  std::vector<float> runOne(const MandarinBertTokenizer::Encoded& encoded, std::int64_t targetPosition);

  std::mutex mutex_;
  const std::shared_ptr<coreml::MLModel> model_;
  const MandarinBertTokenizer tokenizer_;
  const MandarinPolyphoneCatalog catalog_;
  const std::int64_t maxLength_;
};

}  // namespace sonveil
