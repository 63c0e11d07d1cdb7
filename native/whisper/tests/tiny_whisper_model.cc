#include "tiny_whisper_model.h"

#include <cstdint>
#include <cstring>
#include <fstream>
#include <map>
#include <stdexcept>
#include <vector>

namespace pelk::testing {

namespace {

constexpr int32_t kVocab = 51865;  // multilingual: 99 language tokens
constexpr int32_t kAudioCtx = 64;  // a short encoder window keeps each request cheap
constexpr int32_t kState = 64;
constexpr int32_t kTextCtx = 448;
constexpr int32_t kMels = 80;
constexpr int32_t kFftBins = 201;

// Special token ids of a multilingual vocabulary of this size.
constexpr int kEot = 50257;
constexpr int kSot = 50258;
constexpr int kLanguageDe = 2;  // whisper.cpp's id of "de"

constexpr float kPositionSpike = 100.0f;
constexpr float kTokenWeight = 5.0f;

uint16_t toHalf(float value) {
  // Exact for the few values used here (zero and small integers).
  if (value == 0.0f) return 0;
  uint32_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  const uint32_t sign = (bits >> 16) & 0x8000;
  const int exponent = static_cast<int>((bits >> 23) & 0xFF) - 127 + 15;
  const uint32_t mantissa = (bits >> 13) & 0x3FF;
  if (exponent <= 0 || exponent >= 31) throw std::runtime_error("value out of half range");
  return static_cast<uint16_t>(sign | (static_cast<uint32_t>(exponent) << 10) | mantissa);
}

class Writer {
 public:
  explicit Writer(const std::string& path) : out_(path, std::ios::binary) {
    if (!out_) throw std::runtime_error("cannot write " + path);
  }
  template <typename T>
  void put(T value) {
    out_.write(reinterpret_cast<const char*>(&value), sizeof value);
  }
  void bytes(const std::string& s) { out_.write(s.data(), static_cast<std::streamsize>(s.size())); }
  void finish() {
    out_.close();
    if (!out_) throw std::runtime_error("write failed");
  }

  // One tensor: shape in ggml order (fastest dimension first); `values` holds the non-zero
  // entries by flat index.
  void tensor(const std::string& name, std::vector<int32_t> shape, bool half,
              const std::map<size_t, float>& values = {}) {
    size_t count = 1;
    for (const int32_t n : shape) count *= static_cast<size_t>(n);
    put<int32_t>(static_cast<int32_t>(shape.size()));
    put<int32_t>(static_cast<int32_t>(name.size()));
    put<int32_t>(half ? 1 : 0);  // GGML_TYPE_F16 : GGML_TYPE_F32
    for (const int32_t n : shape) put<int32_t>(n);
    bytes(name);
    if (half) {
      std::vector<uint16_t> data(count, 0);
      for (const auto& [index, v] : values) data.at(index) = toHalf(v);
      out_.write(reinterpret_cast<const char*>(data.data()),
                 static_cast<std::streamsize>(data.size() * sizeof(uint16_t)));
    } else {
      std::vector<float> data(count, 0.0f);
      for (const auto& [index, v] : values) data.at(index) = v;
      out_.write(reinterpret_cast<const char*>(data.data()),
                 static_cast<std::streamsize>(data.size() * sizeof(float)));
    }
  }

 private:
  std::ofstream out_;
};

std::map<size_t, float> ones(size_t n) {
  std::map<size_t, float> m;
  for (size_t i = 0; i < n; ++i) m[i] = 1.0f;
  return m;
}

// Zero attention, zero MLP, unit layer norms: the block passes its input through unchanged.
void transparentBlock(Writer& w, const std::string& prefix, bool cross) {
  const int32_t s = kState;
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

void writeTinyWhisperModel(const std::string& path) {
  Writer w(path);
  w.put<uint32_t>(0x67676d6c);  // "ggml"
  for (const int32_t v : {kVocab, kAudioCtx, kState, 1, 1, kTextCtx, kState, 1, 1, kMels, 1}) {
    w.put<int32_t>(v);  // vocab, audio ctx/state/heads/layers, text ctx/state/heads/layers, mels, f16
  }

  w.put<int32_t>(kMels);
  w.put<int32_t>(kFftBins);
  for (int i = 0; i < kMels * kFftBins; ++i) w.put<float>(0.0f);

  // The first tokens of the file's vocabulary; the loader names the rest (specials included).
  const std::vector<std::string> vocabulary = {" ", " hello", " w\xC3\xB6rld", kQuoteToken,
                                               "\xE2\x82", "\xAC"};
  w.put<int32_t>(static_cast<int32_t>(vocabulary.size()));
  for (const auto& token : vocabulary) {
    w.put<uint32_t>(static_cast<uint32_t>(token.size()));
    w.bytes(token);
  }

  const int32_t s = kState;
  w.tensor("encoder.positional_embedding", {s, kAudioCtx}, false);
  w.tensor("encoder.conv1.weight", {3, kMels, s}, true);
  w.tensor("encoder.conv1.bias", {1, s}, false);
  w.tensor("encoder.conv2.weight", {3, s, s}, true);
  w.tensor("encoder.conv2.bias", {1, s}, false);
  w.tensor("encoder.ln_post.weight", {s}, false, ones(s));
  w.tensor("encoder.ln_post.bias", {s}, false);
  transparentBlock(w, "encoder.blocks.0.", false);

  // Position p spikes dimension p % 48.
  std::map<size_t, float> positions;
  for (size_t p = 0; p < static_cast<size_t>(kTextCtx); ++p) positions[p * s + p % 48] = kPositionSpike;
  w.tensor("decoder.positional_embedding", {s, kTextCtx}, false, positions);

  // Token t is emitted at position p when its embedding points along dimension p.
  const std::map<int, size_t> emittedAt = {{1, 3}, {2, 4}, {3, 5}, {4, 6}, {5, 7}, {kEot, 8}};
  std::map<size_t, float> embedding;
  for (const auto& [token, position] : emittedAt) {
    embedding[static_cast<size_t>(token) * s + position] = kTokenWeight;
  }
  embedding[static_cast<size_t>(kSot + 1 + kLanguageDe) * s + 0] = 1.0f;
  w.tensor("decoder.token_embedding.weight", {s, kVocab}, true, embedding);
  w.tensor("decoder.ln.weight", {s}, false, ones(s));
  w.tensor("decoder.ln.bias", {s}, false);
  transparentBlock(w, "decoder.blocks.0.", true);

  w.finish();
}

}  // namespace pelk::testing
