#include "platform/coreml/ml_feature_value.h"

namespace coreml {

MLFeatureType MLFeatureValue::type() const {
  switch (value_.index()) {
    case 1: return MLFeatureType::multiArray;
    case 2: return MLFeatureType::int64;
    case 3: return MLFeatureType::double_;
    case 4: return MLFeatureType::string;
    case 5: return MLFeatureType::dictionary;
    default: return MLFeatureType::invalid;
  }
}

MLMultiArrayPtr MLFeatureValue::multiArrayValue() const {
  if (auto* p = std::get_if<MLMultiArrayPtr>(&value_)) return *p;
  return nullptr;
}
int64_t MLFeatureValue::int64Value() const {
  if (auto* p = std::get_if<int64_t>(&value_)) return *p;
  return 0;
}
double MLFeatureValue::doubleValue() const {
  if (auto* p = std::get_if<double>(&value_)) return *p;
  return 0;
}
std::string MLFeatureValue::stringValue() const {
  if (auto* p = std::get_if<std::string>(&value_)) return *p;
  return {};
}
std::map<std::string, double> MLFeatureValue::dictionaryValue() const {
  if (auto* p = std::get_if<std::map<std::string, double>>(&value_)) return *p;
  return {};
}

std::set<std::string> MLDictionaryFeatureProvider::featureNames() const {
  std::set<std::string> names;
  for (const auto& [name, _] : features_) names.insert(name);
  return names;
}

std::optional<MLFeatureValue> MLDictionaryFeatureProvider::featureValue(const std::string& name) const {
  auto it = features_.find(name);
  if (it == features_.end()) return std::nullopt;
  return it->second;
}

MLMultiArrayPtr MLDictionaryFeatureProvider::multiArray(const std::string& name) const {
  auto it = features_.find(name);
  return it == features_.end() ? nullptr : it->second.multiArrayValue();
}

}  // namespace coreml
