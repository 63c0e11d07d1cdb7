#include "sonveil/tts/pocket/pocket_tts_mimi_keys.h"

#include <deque>

#include "sonveil/tts/common/shape_text.h"
#include "sonveil/tts/pocket/pocket_tts_layer_keys.h"

namespace sonveil {
namespace {

using MimiKeysError = PocketTtsMimiKeys::DiscoveryError;

}  // namespace

MimiKeysError MimiKeysError::unmatchedStateInput(const std::string& name, const std::vector<int64_t>& shape) {
  return withTexts(Case::unmatchedStateInput, Kind::modelLoadFailed, "unmatchedStateInput",
                   "PocketTTS Mimi decoder: no output of shape " + shapeText(shape) + " for state input '" + name + "'",
                   name, shapeText(shape));
}

MimiKeysError MimiKeysError::missingAudioOutput() {
  return bare(Case::missingAudioOutput, Kind::modelLoadFailed, "missingAudioOutput",
              "PocketTTS Mimi decoder is missing a [1, 1, 1920] audio output");
}

const std::vector<std::string>& PocketTtsMimiKeys::canonicalStateOrder() {
  static const std::vector<std::string> order{
      "upsample_partial", "attn0_cache",      "attn0_offset",     "attn1_cache",      "attn1_offset",
      "conv0_prev",       "conv0_first",      "convtr0_partial",  "res0_conv0_prev",  "res0_conv0_first",
      "res0_conv1_prev",  "res0_conv1_first", "convtr1_partial",  "res1_conv0_prev",  "res1_conv0_first",
      "res1_conv1_prev",  "res1_conv1_first", "convtr2_partial",  "res2_conv0_prev",  "res2_conv0_first",
      "res2_conv1_prev",  "res2_conv1_first", "conv_final_prev",  "conv_final_first"};
  return order;
}

PocketTtsMimiKeys PocketTtsMimiKeys::discover(const coreml::MLModelDescription& description) {
  const std::vector<int64_t> audioShape{1, 1, 1920};
  PocketTtsMimiKeys keys;
  const coreml::MLFeatureDescription* audio = nullptr;
  for (const auto& output : description.outputs)
    if (output.kind == "MultiArray" && output.shape == audioShape) {
      audio = &output;
      break;
    }
  if (!audio) throw MimiKeysError::missingAudioOutput();
  keys.audioOutput = audio->name;

  for (const auto& input : description.inputs)
    if (input.name != "latent" && input.kind == "MultiArray") keys.stateShapes[input.name] = input.shape;

  std::map<std::string, bool> sameName;
  std::map<std::vector<int64_t>, std::vector<std::string>> byShape;
  for (const auto& output : description.outputs) {
    if (&output == audio) continue;
    if (!keys.stateShapes.empty() && keys.stateShapes.count(output.name)) sameName[output.name] = true;
    if (output.kind == "MultiArray") byShape[output.shape].push_back(output.name);
  }
  std::map<std::vector<int64_t>, std::deque<std::string>> free;
  for (auto& [shape, names] : byShape) {
    PocketTtsLayerKeys::sortByTrailingNumber(names);
    free[shape] = std::deque<std::string>(names.begin(), names.end());
  }
  for (const std::string& name : canonicalStateOrder()) {
    const auto shape = keys.stateShapes.find(name);
    if (shape == keys.stateShapes.end()) continue;
    if (sameName.count(name)) {
      keys.stateMapping.push_back({name, name});
      continue;
    }
    auto candidates = free.find(shape->second);
    if (candidates == free.end() || candidates->second.empty())
      throw MimiKeysError::unmatchedStateInput(name, shape->second);
    keys.stateMapping.push_back({name, candidates->second.front()});
    candidates->second.pop_front();
  }
  return keys;
}

}  // namespace sonveil
