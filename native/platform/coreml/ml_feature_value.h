#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <variant>

#include "platform/coreml/ml_multi_array.h"

namespace coreml {

enum class MLFeatureType { invalid, int64, double_, string, multiArray, dictionary };

// One named value handed to or returned from a model.
class MLFeatureValue {
 public:
  MLFeatureValue() = default;
  MLFeatureValue(MLMultiArrayPtr array) : value_(std::move(array)) {}
  static MLFeatureValue int64(int64_t v) { MLFeatureValue f; f.value_ = v; return f; }
  static MLFeatureValue double_(double v) { MLFeatureValue f; f.value_ = v; return f; }
  static MLFeatureValue string(std::string v) { MLFeatureValue f; f.value_ = std::move(v); return f; }
  // Class label -> probability (a classifier's output); integer labels as decimal text.
  static MLFeatureValue dictionary(std::map<std::string, double> v) { MLFeatureValue f; f.value_ = std::move(v); return f; }

  MLFeatureType type() const;
  // Null / 0 / empty when the value is of another type.
  MLMultiArrayPtr multiArrayValue() const;
  int64_t int64Value() const;
  double doubleValue() const;
  std::string stringValue() const;
  std::map<std::string, double> dictionaryValue() const;

 private:
  std::variant<std::monostate, MLMultiArrayPtr, int64_t, double, std::string, std::map<std::string, double>> value_;
};

// Source of named features; implement it to feed a model from your own storage.
class MLFeatureProvider {
 public:
  virtual ~MLFeatureProvider() = default;
  virtual std::set<std::string> featureNames() const = 0;
  virtual std::optional<MLFeatureValue> featureValue(const std::string& name) const = 0;
};

// The plain provider: a fixed map of name to value. Predictions return one of these.
class MLDictionaryFeatureProvider : public MLFeatureProvider {
 public:
  MLDictionaryFeatureProvider() = default;
  explicit MLDictionaryFeatureProvider(std::map<std::string, MLFeatureValue> features)
      : features_(std::move(features)) {}

  std::set<std::string> featureNames() const override;
  std::optional<MLFeatureValue> featureValue(const std::string& name) const override;
  const std::map<std::string, MLFeatureValue>& dictionary() const { return features_; }
  // Convenience: the multi-array under `name`, or null.
  MLMultiArrayPtr multiArray(const std::string& name) const;

 private:
  std::map<std::string, MLFeatureValue> features_;
};

}  // namespace coreml
