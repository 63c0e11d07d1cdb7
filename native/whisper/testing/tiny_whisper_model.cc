#include "whisper/testing/tiny_whisper_model.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "whisper/testing/whisper_model_writer.h"

namespace pelk::testing {

// Named apart: the other model writers of this folder share its combined build unit.
namespace tiny_whisper_model {
namespace {

constexpr int32_t kVocab = 51865;  // multilingual: 99 language tokens
constexpr int32_t kTextCtx = 448;
constexpr int32_t kMels = 80;
constexpr int32_t kFftBins = 201;

// Special token ids of a multilingual vocabulary of this size.
constexpr int kEot = 50257;
constexpr int kSot = 50258;
constexpr int kLanguageDe = 2;  // whisper.cpp's id of "de"

constexpr float kPositionSpike = 100.0f;
constexpr float kTokenWeight = 5.0f;

std::vector<float> ones(size_t n) { return std::vector<float>(n, 1.0f); }

// Zero attention, zero MLP, unit layer norms: the block passes its input through unchanged.
void transparentBlock(WhisperModelWriter& w, const std::string& prefix, int32_t s, bool cross) {
  w.tensor(prefix + "mlp_ln.weight", {s}, false, ones(s));
  w.tensor(prefix + "mlp_ln.bias", {s}, false);
  w.tensor(prefix + "mlp.0.weight", {s, 4 * s}, true);
  w.tensor(prefix + "mlp.0.bias", {4 * s}, false);
  w.tensor(prefix + "mlp.2.weight", {4 * s, s}, true);
  w.tensor(prefix + "mlp.2.bias", {s}, false);
  std::vector<std::string> attentions = {"attn"};
  if (cross) attentions.push_back("cross_attn");
  for (const auto& a : attentions) {
    w.tensor(prefix + a + "_ln.weight", {s}, false, ones(s));
    w.tensor(prefix + a + "_ln.bias", {s}, false);
    w.tensor(prefix + a + ".query.weight", {s, s}, true);
    w.tensor(prefix + a + ".query.bias", {s}, false);
    w.tensor(prefix + a + ".key.weight", {s, s}, true);
    w.tensor(prefix + a + ".value.weight", {s, s}, true);
    w.tensor(prefix + a + ".value.bias", {s}, false);
    w.tensor(prefix + a + ".out.weight", {s, s}, true);
    w.tensor(prefix + a + ".out.bias", {s}, false);
  }
}

}  // namespace

void writeModel(const std::string& path, const TinyModelShape& shape) {
  WhisperModelWriter w(path);
  // f16 weights.
  w.header({kVocab, shape.audioCtx, shape.state, shape.heads, shape.layers, kTextCtx, shape.state,
            shape.heads, shape.layers, kMels, 1});
  w.melFilters(kMels, kFftBins);
  std::vector<std::string> vocabulary = {" ", " hello", " w\xC3\xB6rld", kQuoteToken, "\xE2\x82", "\xAC"};
  vocabulary.insert(vocabulary.end(), shape.extraTokens.begin(), shape.extraTokens.end());
  w.vocabulary(vocabulary);

  const int32_t s = shape.state;
  w.tensor("encoder.positional_embedding", {s, shape.audioCtx}, false);
  w.tensor("encoder.conv1.weight", {3, kMels, s}, true);
  w.tensor("encoder.conv1.bias", {1, s}, false);
  w.tensor("encoder.conv2.weight", {3, s, s}, true);
  w.tensor("encoder.conv2.bias", {1, s}, false);
  w.tensor("encoder.ln_post.weight", {s}, false, ones(s));
  w.tensor("encoder.ln_post.bias", {s}, false);
  for (int32_t layer = 0; layer < shape.layers; ++layer) {
    transparentBlock(w, "encoder.blocks." + std::to_string(layer) + ".", s, false);
  }

  // Position p spikes dimension p % 48.
  std::map<size_t, float> positions;
  for (size_t p = 0; p < static_cast<size_t>(kTextCtx); ++p) positions[p * s + p % 48] = kPositionSpike;
  w.sparseTensor("decoder.positional_embedding", {s, kTextCtx}, false, positions);

  // Token t is emitted at position p when its embedding points along dimension p.
  const std::map<int, size_t> emittedAt = {{1, 3}, {2, 4}, {3, 5}, {4, 6}, {5, 7}, {kEot, 8}};
  std::map<size_t, float> embedding;
  for (const auto& [token, position] : emittedAt) {
    embedding[static_cast<size_t>(token) * s + position] = kTokenWeight;
  }
  embedding[static_cast<size_t>(kSot + 1 + kLanguageDe) * s + 0] = 1.0f;
  w.sparseTensor("decoder.token_embedding.weight", {s, kVocab}, true, embedding);
  w.tensor("decoder.ln.weight", {s}, false, ones(s));
  w.tensor("decoder.ln.bias", {s}, false);
  for (int32_t layer = 0; layer < shape.layers; ++layer) {
    transparentBlock(w, "decoder.blocks." + std::to_string(layer) + ".", s, true);
  }

  w.finish();
}

}  // namespace tiny_whisper_model

void writeTinyWhisperModel(const std::string& path, const TinyModelShape& shape) {
  tiny_whisper_model::writeModel(path, shape);
}

}  // namespace pelk::testing
