#include "sonveil/tts/chatterbox/testing/chatterbox_fixtures.h"

#include "platform/coreml/data_type.h"

namespace sonveil::testing {

float tableValue(int64_t salt, int64_t r, int64_t c) {
  return static_cast<float>((r * 31 + c * 7 + salt * 13) % 64 - 32) / 64.0f;
}

SafeTensor patternTable(const std::string& name, int64_t salt, std::vector<int64_t> shape) {
  int64_t count = 1;
  for (auto d : shape) count *= d;
  const int64_t cols = shape.empty() ? 1 : shape.back();
  // tableValue takes 64 values: their half codes are converted once and the table written
  // straight as bytes (the real tables run to tens of megabytes, made again by every test).
  uint16_t codes[64];
  for (int64_t k = 0; k < 64; ++k) {
    const float v = static_cast<float>(k - 32) / 64.0f;
    coreml::convertFloatToHalf(&v, &codes[k], 1);
  }
  std::string bytes(static_cast<size_t>(count) * 2, '\0');
  auto* out = reinterpret_cast<unsigned char*>(bytes.data());
  for (int64_t r = 0; r < (cols > 0 ? count / cols : 0); ++r) {
    int64_t phase = (r * 31 + salt * 13) % 64;
    for (int64_t c = 0; c < cols; ++c, phase = (phase + 7) % 64, out += 2) {
      out[0] = static_cast<unsigned char>(codes[phase] & 0xFF);
      out[1] = static_cast<unsigned char>(codes[phase] >> 8);
    }
  }
  return {name, "F16", std::move(shape), std::move(bytes)};
}

namespace {

// Moved into the list: a braced list would copy every table once more.
template <typename... T>
std::vector<SafeTensor> tensorList(T&&... tables) {
  std::vector<SafeTensor> out;
  out.reserve(sizeof...(T));
  (out.push_back(std::forward<T>(tables)), ...);
  return out;
}

}  // namespace

std::string multilingualTablesBytes(const TablesSpec& spec) {
  return safetensorsBytes(tensorList(patternTable("text_emb", 1, {spec.textRows, spec.width}),
                                     patternTable("speech_emb", 2, {spec.speechRows, spec.width}),
                                     patternTable("text_pos_emb", 3, {1, spec.textPosRows, spec.width}),
                                     patternTable("speech_pos_emb", 4, {1, spec.speechPosRows, spec.width})));
}

std::string nanoTablesBytes(const NanoTablesSpec& spec) {
  return safetensorsBytes(tensorList(patternTable("text_emb", 1, {spec.textRows, spec.width}),
                                     patternTable("speech_emb", 2, {spec.speechRows, spec.width})));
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
