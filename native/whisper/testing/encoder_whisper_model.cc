#include "whisper/testing/encoder_whisper_model.h"

#include <map>
#include <random>
#include <stdexcept>
#include <vector>

#include "whisper/testing/whisper_model_writer.h"

namespace pelk::testing {

namespace {

constexpr int32_t kVocab = 51865;  // multilingual
constexpr int32_t kTextCtx = 448;
constexpr int32_t kFftBins = 201;
constexpr int kEot = 50257;
constexpr int kHello = 1, kWorld = 2, kBye = 3;

constexpr float kPositionSpike = 100.0f;
constexpr float kTokenWeight = 5.0f;
constexpr float kSwitchWeight = 2.0f;
constexpr float kSwitchBias = 3.0f;
constexpr float kSwitchGain = 80.0f;  // cross-attention gain on the switch dimension
constexpr float kCrossGain = 40.0f;   // and on every other dimension

class Weights {
 public:
  explicit Weights(uint32_t seed) : gen_(seed) {}
  std::vector<float> uniform(size_t n, float spread, float centre = 0.0f) {
    std::uniform_real_distribution<float> d(centre - spread, centre + spread);
    std::vector<float> v(n);
    for (auto& x : v) x = d(gen_);
    return v;
  }

 private:
  std::mt19937 gen_;
};

}  // namespace

void writeEncoderWhisperModel(const std::string& path, const EncoderModelSpec& spec) {
  if (spec.width % spec.heads != 0 || spec.width < 16) throw std::runtime_error("bad encoder model spec");
  const int32_t s = spec.width, c = spec.frames, mels = kEncoderModelMels;
  const size_t su = static_cast<size_t>(s);
  const bool h = spec.half;
  Weights rnd(spec.seed);
  WhisperModelWriter w(path);

  WhisperHparams hp;
  hp.vocab = kVocab;
  hp.audioCtx = c;
  hp.audioState = s;
  hp.audioHeads = spec.heads;
  hp.audioLayers = spec.layers;
  hp.textCtx = kTextCtx;
  hp.textState = s;
  hp.textHeads = spec.heads;
  hp.textLayers = 1;
  hp.mels = mels;
  hp.ftype = h ? 1 : 0;
  w.header(hp);

  std::vector<float> filters(static_cast<size_t>(mels) * kFftBins, 0.0f);
  for (int32_t m = 0; m < mels; ++m) filters[static_cast<size_t>(m) * kFftBins + 2 * m + 1] = 1.0f;
  w.melFilters(mels, kFftBins, filters);
  w.vocabulary({" ", " hello", " w\xC3\xB6rld", " bye"});

  // Encoder: small random weights keep every activation in GELU's curved range.
  w.tensor("encoder.positional_embedding", {s, c}, false, rnd.uniform(su * c, 0.2f));
  w.tensor("encoder.conv1.weight", {3, mels, s}, h, rnd.uniform(su * mels * 3, 0.1f));
  w.tensor("encoder.conv1.bias", {1, s}, false, rnd.uniform(su, 0.05f));
  w.tensor("encoder.conv2.weight", {3, s, s}, h, rnd.uniform(su * su * 3, 0.1f));
  w.tensor("encoder.conv2.bias", {1, s}, false, rnd.uniform(su, 0.05f));
  for (int32_t layer = 0; layer < spec.layers; ++layer) {
    const std::string p = "encoder.blocks." + std::to_string(layer) + ".";
    for (const char* norm : {"attn_ln", "mlp_ln"}) {
      w.tensor(p + norm + ".weight", {s}, false, rnd.uniform(su, 0.1f, 1.0f));
      w.tensor(p + norm + ".bias", {s}, false, rnd.uniform(su, 0.1f));
    }
    w.tensor(p + "attn.query.weight", {s, s}, h, rnd.uniform(su * su, 0.15f));
    w.tensor(p + "attn.query.bias", {s}, false, rnd.uniform(su, 0.05f));
    w.tensor(p + "attn.key.weight", {s, s}, h, rnd.uniform(su * su, 0.15f));
    w.tensor(p + "attn.value.weight", {s, s}, h, rnd.uniform(su * su, 0.15f));
    w.tensor(p + "attn.value.bias", {s}, false, rnd.uniform(su, 0.05f));
    w.tensor(p + "attn.out.weight", {s, s}, h, rnd.uniform(su * su, 0.15f));
    w.tensor(p + "attn.out.bias", {s}, false, rnd.uniform(su, 0.05f));
    w.tensor(p + "mlp.0.weight", {s, 4 * s}, h, rnd.uniform(su * su * 4, 0.1f));
    w.tensor(p + "mlp.0.bias", {4 * s}, false, rnd.uniform(su * 4, 0.05f));
    w.tensor(p + "mlp.2.weight", {4 * s, s}, h, rnd.uniform(su * su * 4, 0.05f));
    w.tensor(p + "mlp.2.bias", {s}, false, rnd.uniform(su, 0.05f));
  }
  const size_t switchDim = static_cast<size_t>(switchDimension(spec));
  std::vector<float> postGain = rnd.uniform(su, 0.1f, 1.0f), postBias = rnd.uniform(su, 0.1f);
  postGain[switchDim] = 0.1f;
  postBias[switchDim] = spec.flipped ? -kSwitchBias : kSwitchBias;
  w.tensor("encoder.ln_post.weight", {s}, false, postGain);
  w.tensor("encoder.ln_post.bias", {s}, false, postBias);

  // Decoder: position p spikes dimension p % 48; the token whose embedding points the same way
  // wins there. The switch dimension and the probes' dimensions lie outside the spikes' way.
  std::map<size_t, float> positions;
  for (size_t p = 0; p < static_cast<size_t>(kTextCtx); ++p) positions[p * su + p % 48] = kPositionSpike;
  w.sparseTensor("decoder.positional_embedding", {s, kTextCtx}, false, positions);
  std::map<size_t, float> embedding;
  embedding[kHello * su + 3] = kTokenWeight;
  embedding[kHello * su + switchDim] = kSwitchWeight;
  embedding[kBye * su + 3] = kTokenWeight;
  embedding[kBye * su + switchDim] = -kSwitchWeight;
  embedding[kWorld * su + 4] = kTokenWeight;
  embedding[static_cast<size_t>(kEot) * su + 5] = kTokenWeight;
  for (size_t i = 0; i < su; ++i) embedding[(kProbeToken + i) * su + i] = 1.0f;
  w.sparseTensor("decoder.token_embedding.weight", {s, kVocab}, h, embedding);
  w.tensor("decoder.ln.weight", {s}, false, std::vector<float>(su, 1.0f));
  w.tensor("decoder.ln.bias", {s}, false);

  // One block: self-attention and MLP silent; cross-attention with no query (uniform weights)
  // passes the mean frame through value and output projections.
  const std::string p = "decoder.blocks.0.";
  std::map<size_t, float> identity, gains;
  for (size_t i = 0; i < su; ++i) {
    identity[i * su + i] = 1.0f;
    gains[i * su + i] = i == switchDim ? kSwitchGain : kCrossGain;
  }
  for (const std::string a : {"attn", "cross_attn"}) {
    w.tensor(p + a + "_ln.weight", {s}, false, std::vector<float>(su, 1.0f));
    w.tensor(p + a + "_ln.bias", {s}, false);
    w.tensor(p + a + ".query.weight", {s, s}, h);
    w.tensor(p + a + ".query.bias", {s}, false);
    w.tensor(p + a + ".key.weight", {s, s}, h);
    if (a == "cross_attn") {
      w.sparseTensor(p + a + ".value.weight", {s, s}, h, identity);
      w.tensor(p + a + ".value.bias", {s}, false);
      w.sparseTensor(p + a + ".out.weight", {s, s}, h, gains);
    } else {
      w.tensor(p + a + ".value.weight", {s, s}, h);
      w.tensor(p + a + ".value.bias", {s}, false);
      w.tensor(p + a + ".out.weight", {s, s}, h);
    }
    w.tensor(p + a + ".out.bias", {s}, false);
  }
  w.tensor(p + "mlp_ln.weight", {s}, false, std::vector<float>(su, 1.0f));
  w.tensor(p + "mlp_ln.bias", {s}, false);
  w.tensor(p + "mlp.0.weight", {s, 4 * s}, h);
  w.tensor(p + "mlp.0.bias", {4 * s}, false);
  w.tensor(p + "mlp.2.weight", {4 * s, s}, h);
  w.tensor(p + "mlp.2.bias", {s}, false);
  w.finish();
}

}  // namespace pelk::testing
