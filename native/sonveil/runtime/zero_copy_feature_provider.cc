#include "sonveil/runtime/zero_copy_feature_provider.h"

#include <algorithm>

namespace sonveil {
namespace {

std::set<std::string> keysOf(const std::map<std::string, coreml::MLFeatureValue>& features) {
  std::set<std::string> names;
  for (const auto& entry : features) names.insert(entry.first);
  return names;
}

std::optional<coreml::MLFeatureValue> lookup(const std::map<std::string, coreml::MLFeatureValue>& features,
                                             const std::string& name) {
  auto found = features.find(name);
  if (found == features.end()) return std::nullopt;
  return found->second;
}

}  // namespace

std::set<std::string> ZeroCopyFeatureProvider::featureNames() const { return keysOf(features_); }

std::optional<coreml::MLFeatureValue> ZeroCopyFeatureProvider::featureValue(const std::string& name) const {
  return lookup(features_, name);
}

std::shared_ptr<ZeroCopyFeatureProvider> ZeroCopyFeatureProvider::chain(const coreml::MLFeatureProvider& source,
                                                                        const std::string& outputName,
                                                                        const std::string& inputName) {
  auto value = source.featureValue(outputName);
  if (!value) return nullptr;
  return std::make_shared<ZeroCopyFeatureProvider>(std::map<std::string, coreml::MLFeatureValue>{{inputName, *value}});
}

std::set<std::string> ZeroCopyDiarizerFeatureProvider::featureNames() const { return keysOf(features_); }

std::optional<coreml::MLFeatureValue> ZeroCopyDiarizerFeatureProvider::featureValue(const std::string& name) const {
  return lookup(features_, name);
}

std::shared_ptr<ZeroCopyDiarizerFeatureProvider> ZeroCopyDiarizerFeatureProvider::chain(
    const coreml::MLFeatureProvider& source, const std::string& outputName, const std::string& inputName,
    std::map<std::string, coreml::MLFeatureValue> additionalFeatures) {
  auto value = source.featureValue(outputName);
  if (!value) return nullptr;
  additionalFeatures[inputName] = *value;
  return std::make_shared<ZeroCopyDiarizerFeatureProvider>(std::move(additionalFeatures));
}

std::vector<std::shared_ptr<ZeroCopyDiarizerFeatureProvider>> ZeroCopyDiarizerFeatureProvider::batch(
    const std::vector<coreml::MLMultiArrayPtr>& waveforms, const std::vector<coreml::MLMultiArrayPtr>& masks) {
  std::vector<std::shared_ptr<ZeroCopyDiarizerFeatureProvider>> providers;
  const size_t n = std::min(waveforms.size(), masks.size());
  providers.reserve(n);
  for (size_t i = 0; i < n; ++i)
    providers.push_back(std::make_shared<ZeroCopyDiarizerFeatureProvider>(std::map<std::string, coreml::MLFeatureValue>{
        {"waveform", coreml::MLFeatureValue(waveforms[i])}, {"mask", coreml::MLFeatureValue(masks[i])}}));
  return providers;
}

}  // namespace sonveil
