#include "sonveil/tts/chatterbox/testing/chatterbox_fixtures.h"

namespace sonveil::testing {

float tableValue(int64_t salt, int64_t r, int64_t c) {
  return static_cast<float>((r * 31 + c * 7 + salt * 13) % 64 - 32) / 64.0f;
}

SafeTensor patternTable(const std::string& name, int64_t salt, std::vector<int64_t> shape) {
  int64_t count = 1;
  for (auto d : shape) count *= d;
  const int64_t cols = shape.empty() ? 1 : shape.back();
  std::vector<float> values(static_cast<size_t>(count));
  for (int64_t i = 0; i < count; ++i) values[static_cast<size_t>(i)] = tableValue(salt, i / cols, i % cols);
  return SafeTensor::f16(name, std::move(shape), values);
}

std::string multilingualTablesBytes(const TablesSpec& spec) {
  return safetensorsBytes({patternTable("text_emb", 1, {spec.textRows, spec.width}),
                           patternTable("speech_emb", 2, {spec.speechRows, spec.width}),
                           patternTable("text_pos_emb", 3, {1, spec.textPosRows, spec.width}),
                           patternTable("speech_pos_emb", 4, {1, spec.speechPosRows, spec.width})});
}

std::string nanoTablesBytes(const NanoTablesSpec& spec) {
  return safetensorsBytes({patternTable("text_emb", 1, {spec.textRows, spec.width}),
                           patternTable("speech_emb", 2, {spec.speechRows, spec.width})});
}

std::string voiceBytes(const VoiceSpec& spec) {
  const auto n = static_cast<int64_t>(spec.promptTokens.size());
  const int64_t featRows = spec.promptFeatRows < 0 ? 2 * n : spec.promptFeatRows;
  std::vector<SafeTensor> tensors = {patternTable("t3_cond_emb", 5, {1, spec.condRows, spec.width}),
                                     patternTable("prompt_feat", 6, {1, featRows, spec.promptFeatCols}),
                                     patternTable("embedding", 7, spec.embeddingShape)};
  if (spec.promptTokensAsF32) {
    tensors.push_back(SafeTensor::f32("prompt_token", {1, n},
                                      std::vector<float>(spec.promptTokens.begin(), spec.promptTokens.end())));
  } else {
    tensors.push_back(SafeTensor::i32("prompt_token", {1, n}, spec.promptTokens));
  }
  return safetensorsBytes(tensors);
}

}  // namespace sonveil::testing
