#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/concurrency/cancellation.h"
#include "platform/coreml/ml_feature_value.h"
#include "platform/coreml/ml_model.h"
#include "platform/coreml/ml_model_configuration.h"
#include "platform/coreml/ml_model_description.h"
#include "sonveil/hub/download_progress.h"
#include "sonveil/runtime/engine_error.h"

namespace sonveil {

enum class QuilletFormsErrorCase { invalidOptionCount, emptyOption, invalidModel, invalidOutput, emptyContext };

class QuilletFormsError : public EngineErrorOf<QuilletFormsError, QuilletFormsErrorCase> {
 public:
  static QuilletFormsError invalidOptionCount(int64_t count);
  static QuilletFormsError emptyOption(int64_t index);
  static QuilletFormsError invalidModel(const std::string& message);
  static QuilletFormsError invalidOutput(const std::string& message);
  static QuilletFormsError emptyContext();

  int64_t number() const { return number_; }  // the count or the option index
  const std::string& message() const { return subject(); }
  bool operator==(const QuilletFormsError& other) const {
    return errorCase() == other.errorCase() && number_ == other.number_ && message() == other.message();
  }

 private:
  using EngineErrorOf::EngineErrorOf;
  static QuilletFormsError numbered(Case c, int64_t number, std::string description, std::string full) {
    QuilletFormsError error(c, Kind::invalidInput, std::move(description), std::move(full));
    error.number_ = number;
    return error;
  }
  int64_t number_ = 0;
};

// Context and options as byte ids (byte + 1; 0 marks an empty position), cut to the model's sizes.
struct QuilletFormsInput {
  std::vector<int32_t> contextIds;  // 224
  std::vector<int32_t> optionIds;  // 32 rows of 96
  std::vector<int32_t> optionMask;  // 32
  bool contextWasTruncated = false;
  std::vector<int64_t> truncatedOptionIndices;

  // QuilletFormsError for an empty context, fewer than 2 or more than 32 options, or an empty
  // option, in that order.
  QuilletFormsInput(const std::string& context, const std::vector<std::string>& options);
};

// The model's scores for the options in use, checked, with a softmax recomputed over them.
struct QuilletFormsOutput {
  int64_t selectedIndex = 0;
  std::vector<float> logits;
  std::vector<float> probabilities;
  std::vector<float> rawProbabilities;

  QuilletFormsOutput(const std::vector<float>& logits, const std::vector<float>& rawProbabilities,
                     int64_t optionCount);
};

struct QuilletFormsResult {
  int64_t selectedIndex = 0;
  std::string selectedOption;
  std::vector<float> probabilities;
  std::vector<float> rawProbabilities;
  std::vector<float> logits;
  bool contextWasTruncated = false;
  std::vector<int64_t> truncatedOptionIndices;
};

// Picks one of 2 to 32 options for a context with the byte-level Quillet forms model.
// Scorings on one manager run one at a time.
class QuilletFormsManager {
 public:
  static constexpr int contextByteLimit = 224;
  static constexpr int optionByteLimit = 96;
  static constexpr int maximumOptions = 32;

  // Refuses a model whose features differ from the scorer's contract.
  explicit QuilletFormsManager(std::shared_ptr<coreml::MLModel> model);

  // From the models directory (downloaded when missing).
  static std::unique_ptr<QuilletFormsManager> load(
      const std::optional<std::filesystem::path>& cacheDirectory = std::nullopt,
      coreml::MLComputeUnits computeUnits = coreml::MLComputeUnits::all, ProgressHandler progressHandler = nullptr,
      const platform::CancellationToken& cancel = platform::CancellationToken());
  // From a local ".mlmodelc" or ".mlpackage": a path or a "file://" URL.
  static std::unique_ptr<QuilletFormsManager> loadFrom(const std::string& url,
                                                       coreml::MLComputeUnits computeUnits =
                                                           coreml::MLComputeUnits::all);

  QuilletFormsResult score(const std::string& context, const std::vector<std::string>& options,
                           const platform::CancellationToken& cancel = platform::CancellationToken());

  const coreml::MLModel& model() const { return *model_; }

  static std::filesystem::path defaultCacheDirectory();
  static void validateModel(const coreml::MLModelDescription& description);
  // The output as float32 [1, 32], else invalidOutput.
  static std::vector<float> readOutput(const coreml::MLDictionaryFeatureProvider& outputs, const std::string& name);

 private:
  std::shared_ptr<coreml::MLModel> model_;
  std::mutex mutex_;
};

}  // namespace sonveil
