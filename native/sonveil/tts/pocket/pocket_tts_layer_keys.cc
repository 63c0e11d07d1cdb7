#include "sonveil/tts/pocket/pocket_tts_layer_keys.h"

#include <algorithm>
#include <limits>

#include "sonveil/text/unicode_text.h"
#include "sonveil/tts/pocket/unicode_text.h"

namespace sonveil {
namespace {

using LayerKeysError = PocketTtsLayerKeys::DiscoveryError;
constexpr int64_t kLast = std::numeric_limits<int64_t>::max();

using Shape = std::vector<int64_t>;
const Shape kCacheShape{2, 1, 512, 16, 64};
const Shape kPositionShape{1};
const Shape kTransformerShape{1, 1, 1024};
const Shape kEosShape{1, 1, 1};

bool isMultiArray(const coreml::MLFeatureDescription& f) { return f.kind == "MultiArray"; }

// "new_cache_<n>_..." holds layer (n - 1) / 2; any other name sorts last.
int64_t cacheLayer(const std::string& name) {
  static const std::string prefix = "new_cache_";
  if (name.rfind(prefix, 0) != 0) return kLast;
  const std::string rest = name.substr(prefix.size());
  const size_t underscore = rest.find('_');
  if (underscore == std::string::npos || underscore == 0) return kLast;
  int64_t n = 0;
  for (size_t i = 0; i < underscore; ++i) {
    if (rest[i] < '0' || rest[i] > '9') return kLast;
    if (n > (kLast - 9) / 10) return kLast;
    n = n * 10 + (rest[i] - '0');
  }
  return (n - 1) / 2;
}

void sortBy(std::vector<std::string>& names, int64_t (*key)(const std::string&)) {
  std::stable_sort(names.begin(), names.end(), [key](const std::string& a, const std::string& b) {
    const int64_t ka = key(a), kb = key(b);
    return ka != kb ? ka < kb : a < b;
  });
}

int64_t trailingOrLast(const std::string& name) { return PocketTtsLayerKeys::trailingNumber(name).value_or(kLast); }

}  // namespace

LayerKeysError LayerKeysError::shapeMismatch(const std::string& model, int expected, int actual) {
  return bare(Case::shapeMismatch, Kind::modelLoadFailed, "shapeMismatch",
              "PocketTTS layer-key discovery on " + model + ": expected " + std::to_string(expected) +
                  " cache outputs, found " + std::to_string(actual));
}
LayerKeysError LayerKeysError::positionMismatch(const std::string& model, int caches, int positions) {
  return bare(Case::positionMismatch, Kind::modelLoadFailed, "positionMismatch",
              "PocketTTS layer-key discovery on " + model + ": " + std::to_string(caches) + " cache outputs but " +
                  std::to_string(positions) + " position outputs");
}
LayerKeysError LayerKeysError::missingFlowLMOutputs(const std::string& model, bool hasTransformer, bool hasEos) {
  return bare(Case::missingFlowLMOutputs, Kind::modelLoadFailed, "missingFlowLMOutputs",
              "PocketTTS " + model + " missing flowlm outputs (transformer=" + (hasTransformer ? "true" : "false") +
                  ", eos=" + (hasEos ? "true" : "false") + ")");
}

std::optional<int64_t> PocketTtsLayerKeys::trailingNumber(std::string_view name) {
  const std::vector<std::string> chars = unicode::characters(name);
  size_t start = chars.size();
  while (start > 0 && pocket::characterIsNumber(chars[start - 1])) --start;
  if (start == chars.size()) return std::nullopt;
  int64_t value = 0;
  for (size_t i = start; i < chars.size(); ++i) {
    const std::string& c = chars[i];
    if (c.size() != 1 || c[0] < '0' || c[0] > '9') return std::nullopt;  // non-ASCII numerals
    if (value > (kLast - (c[0] - '0')) / 10) return std::nullopt;       // overflow
    value = value * 10 + (c[0] - '0');
  }
  return value;
}

void PocketTtsLayerKeys::sortByTrailingNumber(std::vector<std::string>& names) { sortBy(names, trailingOrLast); }

PocketTtsLayerKeys PocketTtsLayerKeys::discover(const coreml::MLModelDescription& description, ModelKind kind,
                                                int expectedLayers, const std::string& modelName) {
  std::vector<std::string> caches, positions;
  std::optional<std::string> transformer, eos;
  for (const coreml::MLFeatureDescription& output : description.outputs) {
    if (!isMultiArray(output)) continue;
    if (output.shape == kCacheShape) caches.push_back(output.name);
    else if (output.shape == kPositionShape) positions.push_back(output.name);
    else if (output.shape == kTransformerShape) transformer = output.name;
    else if (output.shape == kEosShape) eos = output.name;
  }
  sortBy(caches, cacheLayer);
  sortBy(positions, trailingOrLast);
  if (static_cast<int>(caches.size()) != expectedLayers)
    throw LayerKeysError::shapeMismatch(modelName, expectedLayers, static_cast<int>(caches.size()));
  if (static_cast<int>(positions.size()) != expectedLayers)
    throw LayerKeysError::positionMismatch(modelName, static_cast<int>(caches.size()),
                                           static_cast<int>(positions.size()));
  PocketTtsLayerKeys keys;
  keys.cacheKeys = std::move(caches);
  keys.positionKeys = std::move(positions);
  if (kind == ModelKind::flowLM) {
    if (!transformer || !eos) throw LayerKeysError::missingFlowLMOutputs(modelName, transformer.has_value(), eos.has_value());
    keys.transformerOut = transformer;
    keys.eosLogit = eos;
  }
  return keys;
}

PocketTtsLayerKeys PocketTtsLayerKeys::aneKeys(int layers, ModelKind kind) {
  PocketTtsLayerKeys keys;
  keys.vCacheKeys.emplace();
  for (int i = 0; i < layers; ++i) {
    keys.cacheKeys.push_back("new_k_cache" + std::to_string(i));
    keys.vCacheKeys->push_back("new_v_cache" + std::to_string(i));
    keys.positionKeys.push_back("new_position" + std::to_string(i));
  }
  if (kind == ModelKind::flowLM) {
    keys.transformerOut = "transformer_out";
    keys.eosLogit = "is_eos";
  }
  return keys;
}

}  // namespace sonveil
