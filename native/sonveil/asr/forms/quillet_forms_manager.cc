#include "sonveil/asr/forms/quillet_forms_manager.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <set>

#include "sonveil/asr/forms/quillet_forms_package.h"
#include "sonveil/hub/ml_model_configuration_utils.h"
#include "sonveil/hub/model_loader.h"
#include "sonveil/hub/model_names.h"
#include "sonveil/hub/repo.h"
#include "sonveil/runtime/prediction_helpers.h"

namespace sonveil {

namespace fs = std::filesystem;

namespace {

constexpr int kContext = QuilletFormsManager::contextByteLimit;
constexpr int kOption = QuilletFormsManager::optionByteLimit;
constexpr int kSlots = QuilletFormsManager::maximumOptions;

struct Feature {
  const char* name;
  DataType type;
  std::vector<int64_t> shape;
};
const Feature kInputs[] = {{"context_ids", DataType::Int32, {1, kContext}},
                           {"option_ids", DataType::Int32, {1, kSlots, kOption}},
                           {"option_mask", DataType::Int32, {1, kSlots}}};
const Feature kOutputs[] = {{"logits", DataType::Float32, {1, kSlots}},
                            {"probabilities", DataType::Float32, {1, kSlots}}};

bool matches(const coreml::MLFeatureDescription* feature, const Feature& expected) {
  return feature != nullptr && feature->kind == "MultiArray" && feature->dataType == expected.type &&
         feature->shape == expected.shape;
}

coreml::MLMultiArrayPtr makeArray(const std::vector<int32_t>& values, const MLMultiArray::Shape& shape) {
  auto array = MLMultiArray::make(shape, DataType::Int32);
  std::copy(values.begin(), values.end(), array->data<int32_t>());
  return array;
}

std::string percentDecoded(const std::string& text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '%' && i + 2 < text.size() && std::isxdigit(static_cast<unsigned char>(text[i + 1])) &&
        std::isxdigit(static_cast<unsigned char>(text[i + 2]))) {
      out.push_back(static_cast<char>(std::stoi(text.substr(i + 1, 2), nullptr, 16)));
      i += 2;
    } else {
      out.push_back(text[i]);
    }
  }
  return out;
}

// A "file://" URL (local host only) or a plain path; anything with another scheme is refused.
fs::path localPath(const std::string& url) {
  const auto colon = url.find("://");
  const bool hasScheme = colon != std::string::npos && colon > 0 &&
                         std::all_of(url.begin(), url.begin() + static_cast<std::ptrdiff_t>(colon), [](char c) {
                           return std::isalnum(static_cast<unsigned char>(c)) || c == '+' || c == '-' || c == '.';
                         });
  if (!hasScheme) return url;
  std::string scheme = url.substr(0, colon);
  std::transform(scheme.begin(), scheme.end(), scheme.begin(), [](unsigned char c) { return std::tolower(c); });
  std::string rest = url.substr(colon + 3);
  if (scheme == "file" && rest.starts_with("localhost/")) rest = rest.substr(9);
  if (scheme != "file" || !rest.starts_with("/")) {
    throw QuilletFormsError::invalidModel("A local file URL is required");
  }
  return percentDecoded(rest);
}

std::string extensionOf(const fs::path& path) {
  std::string text = path.string();
  while (text.size() > 1 && text.back() == '/') text.pop_back();
  const std::string ext = fs::path(text).extension().string();
  return ext.empty() ? ext : ext.substr(1);
}

}  // namespace

// MARK: - Errors

QuilletFormsError QuilletFormsError::invalidOptionCount(int64_t count) {
  return numbered(Case::invalidOptionCount, count,
                  "QUILLET-FORMS requires 2\u201332 options; received " + std::to_string(count) + ".",
                  "invalidOptionCount(" + std::to_string(count) + ")");
}

QuilletFormsError QuilletFormsError::emptyOption(int64_t index) {
  return numbered(Case::emptyOption, index, "QUILLET-FORMS option " + std::to_string(index) + " is empty.",
                  "emptyOption(" + std::to_string(index) + ")");
}

QuilletFormsError QuilletFormsError::invalidModel(const std::string& message) {
  return withText(Case::invalidModel, Kind::modelLoadFailed, "invalidModel", "Invalid QUILLET-FORMS model: ", message);
}

QuilletFormsError QuilletFormsError::invalidOutput(const std::string& message) {
  return withText(Case::invalidOutput, Kind::inferenceFailed, "invalidOutput", "Invalid QUILLET-FORMS output: ",
                  message);
}

QuilletFormsError QuilletFormsError::emptyContext() {
  return bare(Case::emptyContext, Kind::invalidInput, "emptyContext", "QUILLET-FORMS requires a nonempty context.");
}

// MARK: - Input and output

QuilletFormsInput::QuilletFormsInput(const std::string& context, const std::vector<std::string>& options)
    : contextIds(kContext, 0), optionIds(static_cast<std::size_t>(kSlots) * kOption, 0), optionMask(kSlots, 0) {
  if (context.empty()) throw QuilletFormsError::emptyContext();
  const auto count = static_cast<int64_t>(options.size());
  if (count < 2 || count > kSlots) throw QuilletFormsError::invalidOptionCount(count);
  const auto id = [](char byte) { return static_cast<int32_t>(static_cast<unsigned char>(byte)) + 1; };
  contextWasTruncated = context.size() > kContext;
  for (std::size_t i = 0; i < std::min<std::size_t>(context.size(), kContext); ++i) contextIds[i] = id(context[i]);
  for (std::size_t k = 0; k < options.size(); ++k) {
    const std::string& option = options[k];
    if (option.empty()) throw QuilletFormsError::emptyOption(static_cast<int64_t>(k));
    if (option.size() > kOption) truncatedOptionIndices.push_back(static_cast<int64_t>(k));
    for (std::size_t j = 0; j < std::min<std::size_t>(option.size(), kOption); ++j) {
      optionIds[k * kOption + j] = id(option[j]);
    }
    optionMask[k] = 1;
  }
}

QuilletFormsOutput::QuilletFormsOutput(const std::vector<float>& allLogits, const std::vector<float>& raw,
                                       int64_t optionCount) {
  if (optionCount < 2 || optionCount > kSlots || allLogits.size() != kSlots || raw.size() != kSlots) {
    throw QuilletFormsError::invalidOutput("Unexpected output size");
  }
  const auto finite = [](float v) { return std::isfinite(v); };
  if (!std::all_of(allLogits.begin(), allLogits.end(), finite) || !std::all_of(raw.begin(), raw.end(), finite)) {
    throw QuilletFormsError::invalidOutput("Model outputs contain a nonfinite value");
  }
  if (!std::all_of(raw.begin(), raw.end(), [](float p) { return p >= 0.0f && p <= 1.0f; })) {
    throw QuilletFormsError::invalidOutput("Probabilities must be between zero and one");
  }
  if (!std::all_of(raw.begin() + optionCount, raw.end(), [](float p) { return p == 0.0f; })) {
    throw QuilletFormsError::invalidOutput("Padded options received probability mass");
  }
  logits.assign(allLogits.begin(), allLogits.begin() + optionCount);
  rawProbabilities.assign(raw.begin(), raw.begin() + optionCount);
  const double maximum = *std::max_element(logits.begin(), logits.end());
  std::vector<double> exps;
  double sum = 0;
  for (float logit : logits) {
    exps.push_back(std::exp(static_cast<double>(logit) - maximum));
    sum += exps.back();
  }
  for (double e : exps) probabilities.push_back(static_cast<float>(e / sum));
  selectedIndex = std::max_element(probabilities.begin(), probabilities.end()) - probabilities.begin();
}

// MARK: - Manager

QuilletFormsManager::QuilletFormsManager(std::shared_ptr<coreml::MLModel> model) : model_(std::move(model)) {
  if (!model_) throw QuilletFormsError::invalidModel("No model");
  validateModel(model_->modelDescription());
}

fs::path QuilletFormsManager::defaultCacheDirectory() { return MLModelConfigurationUtils::defaultModelsDirectory(); }

void QuilletFormsManager::validateModel(const coreml::MLModelDescription& description) {
  std::set<std::string> names;
  for (const auto& input : description.inputs) names.insert(input.name);
  if (names != std::set<std::string>{"context_ids", "option_ids", "option_mask"}) {
    throw QuilletFormsError::invalidModel("Unexpected input names");
  }
  for (const auto& input : kInputs) {
    if (!matches(description.input(input.name), input)) {
      throw QuilletFormsError::invalidModel(std::string("Unexpected shape or type for ") + input.name);
    }
  }
  for (const auto& output : kOutputs) {
    if (!matches(description.output(output.name), output)) {
      throw QuilletFormsError::invalidModel(std::string("Unexpected shape or type for ") + output.name);
    }
  }
}

std::vector<float> QuilletFormsManager::readOutput(const MLDictionaryFeatureProvider& outputs,
                                                   const std::string& name) {
  const auto array = outputs.multiArray(name);
  if (!array || array->dataType() != DataType::Float32 || array->shape() != MLMultiArray::Shape{1, kSlots}) {
    throw QuilletFormsError::invalidOutput(name + " must be float32 [1, 32]");
  }
  std::vector<float> values(kSlots);
  for (int i = 0; i < kSlots; ++i) values[static_cast<std::size_t>(i)] = static_cast<float>(array->value(i));
  return values;
}

std::unique_ptr<QuilletFormsManager> QuilletFormsManager::load(const std::optional<fs::path>& cacheDirectory,
                                                               coreml::MLComputeUnits computeUnits,
                                                               ProgressHandler progressHandler,
                                                               const platform::CancellationToken& cancel) {
  const std::string name(ModelNames::QuilletForms::modelFile);
  auto model = ModelLoader::loadOne(Repo::quilletForms, name, cacheDirectory.value_or(defaultCacheDirectory()),
                                    computeUnits, std::nullopt, std::move(progressHandler), cancel);
  if (!model) throw QuilletFormsError::invalidModel("Downloaded model is missing " + name);
  return std::make_unique<QuilletFormsManager>(std::move(model));
}

std::unique_ptr<QuilletFormsManager> QuilletFormsManager::loadFrom(const std::string& url,
                                                                   coreml::MLComputeUnits computeUnits) {
  const fs::path path = localPath(url);
  const auto configuration = ModelLoader::configuration(computeUnits);
  const std::string extension = extensionOf(path);
  std::shared_ptr<coreml::MLModel> model;
  if (extension == "mlmodelc") {
    model = ModelLoader::open(path, configuration);
  } else if (extension == "mlpackage") {
    const QuilletFormsPackage package = QuilletFormsPackage::prepare(path);
    try {
      model = ModelLoader::openPackage(package.url, configuration);
    } catch (...) {
      package.cleanup();
      throw;
    }
    package.cleanup();
  } else {
    throw QuilletFormsError::invalidModel("Expected a .mlpackage or .mlmodelc URL");
  }
  return std::make_unique<QuilletFormsManager>(std::move(model));
}

QuilletFormsResult QuilletFormsManager::score(const std::string& context, const std::vector<std::string>& options,
                                              const platform::CancellationToken& cancel) {
  const std::lock_guard lock(mutex_);
  cancel.checkCancelled();
  const QuilletFormsInput input(context, options);
  const MLDictionaryFeatureProvider features({{"context_ids", makeArray(input.contextIds, {1, kContext})},
                                              {"option_ids", makeArray(input.optionIds, {1, kSlots, kOption})},
                                              {"option_mask", makeArray(input.optionMask, {1, kSlots})}});
  const auto outputs = model_->prediction(features);
  const QuilletFormsOutput output(readOutput(*outputs, "logits"), readOutput(*outputs, "probabilities"),
                                  static_cast<int64_t>(options.size()));
  return {output.selectedIndex,
          options[static_cast<std::size_t>(output.selectedIndex)],
          output.probabilities,
          output.rawProbabilities,
          output.logits,
          input.contextWasTruncated,
          input.truncatedOptionIndices};
}

}  // namespace sonveil
