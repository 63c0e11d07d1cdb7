#pragma once

#include <filesystem>
#include <future>
#include <memory>
#include <string>
#include <vector>

#include "platform/coreml/ml_feature_value.h"
#include "platform/coreml/ml_model_configuration.h"
#include "platform/coreml/ml_model_description.h"
#include "platform/coreml/ml_model_error.h"
#include "platform/coreml/ml_state.h"

namespace coreml {

namespace rt {
class LoadedProgram;
struct PreparedFunction;
struct Tensor;
}

// A compiled ML Program (NAME.mlmodelc folder) executed on the CPU.
// A loaded model is immutable: several threads may predict on it at the same time.
class MLModel : public std::enable_shared_from_this<MLModel> {
 public:
  // Loads a compiled model folder. Throws MLModelError (io / invalidModel / unsupported).
  // A loaded model no longer needs its folder.
  static std::shared_ptr<MLModel> load(const std::filesystem::path& path,
                                       const MLModelConfiguration& configuration = {});
  // Compiles an ML Program package (NAME.mlpackage) into a new NAME-<random>.mlmodelc folder in
  // the temporary directory and returns it; the caller moves or removes it. Throws
  // MLModelError: io (no package), unsupported (a neural-network or other non-ML-Program model,
  // a newer format), invalidModel (damaged or hostile contents); nothing is left behind then.
  static std::filesystem::path compileModel(const std::filesystem::path& path);
  // Compiles a package into the temporary directory, loads it and removes the compiled folder
  // again, whether the load succeeds or not.
  static std::shared_ptr<MLModel> loadPackage(const std::filesystem::path& path,
                                              const MLModelConfiguration& configuration = {});

  ~MLModel();

  const MLModelDescription& modelDescription() const { return description_; }
  const MLModelConfiguration& configuration() const { return configuration_; }

  std::shared_ptr<MLDictionaryFeatureProvider> prediction(const MLFeatureProvider& input,
                                                          const MLPredictionOptions& options = {}) const;
  std::shared_ptr<MLDictionaryFeatureProvider> prediction(const MLFeatureProvider& input, MLState& state,
                                                          const MLPredictionOptions& options = {}) const;
  // Asynchronous prediction; the provider must outlive the future.
  std::future<std::shared_ptr<MLDictionaryFeatureProvider>> predictionAsync(
      std::shared_ptr<const MLFeatureProvider> input, MLPredictionOptions options = {}) const;
  std::vector<std::shared_ptr<MLDictionaryFeatureProvider>> predictions(
      const std::vector<std::shared_ptr<const MLFeatureProvider>>& inputs,
      const MLPredictionOptions& options = {}) const;

  // Fresh zero-filled buffers for every state of the model.
  std::shared_ptr<MLState> makeState() const;

 private:
  MLModel() = default;
  std::shared_ptr<MLDictionaryFeatureProvider> run(const MLFeatureProvider& input, MLState* state,
                                                   const MLPredictionOptions& options) const;
  // The feature values of a function's results.
  std::shared_ptr<MLDictionaryFeatureProvider> outputsOf(const rt::PreparedFunction& function,
                                                         std::vector<std::shared_ptr<const rt::Tensor>> outs,
                                                         const MLPredictionOptions& options) const;

  MLModelConfiguration configuration_;
  MLModelDescription description_;
  std::shared_ptr<const rt::LoadedProgram> program_;
};

}  // namespace coreml
