#pragma once

#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/coreml/ml_feature_value.h"

namespace sonveil {

// Hands a fixed set of named values to a prediction; the arrays inside are used in place.
class ZeroCopyFeatureProvider : public coreml::MLFeatureProvider {
 public:
  explicit ZeroCopyFeatureProvider(std::map<std::string, coreml::MLFeatureValue> features)
      : features_(std::move(features)) {}

  std::set<std::string> featureNames() const override;
  std::optional<coreml::MLFeatureValue> featureValue(const std::string& name) const override;

  // A provider holding only `source`'s `outputName` value under `inputName`; null when the
  // source has no such value.
  static std::shared_ptr<ZeroCopyFeatureProvider> chain(const coreml::MLFeatureProvider& source,
                                                        const std::string& outputName,
                                                        const std::string& inputName);

 private:
  std::map<std::string, coreml::MLFeatureValue> features_;
};

// The diarizers' provider: the same map, plus chaining with extra inputs and batching.
class ZeroCopyDiarizerFeatureProvider : public coreml::MLFeatureProvider {
 public:
  explicit ZeroCopyDiarizerFeatureProvider(std::map<std::string, coreml::MLFeatureValue> features)
      : features_(std::move(features)) {}

  std::set<std::string> featureNames() const override;
  std::optional<coreml::MLFeatureValue> featureValue(const std::string& name) const override;

  // `additionalFeatures` with `source`'s `outputName` value stored under `inputName` (replacing
  // an additional feature of that name); null when the source has no such value.
  static std::shared_ptr<ZeroCopyDiarizerFeatureProvider> chain(
      const coreml::MLFeatureProvider& source, const std::string& outputName, const std::string& inputName,
      std::map<std::string, coreml::MLFeatureValue> additionalFeatures = {});

  // One provider per pair, {"waveform", "mask"}; stops at the shorter list.
  static std::vector<std::shared_ptr<ZeroCopyDiarizerFeatureProvider>> batch(
      const std::vector<coreml::MLMultiArrayPtr>& waveforms, const std::vector<coreml::MLMultiArrayPtr>& masks);

 private:
  std::map<std::string, coreml::MLFeatureValue> features_;
};

}  // namespace sonveil
