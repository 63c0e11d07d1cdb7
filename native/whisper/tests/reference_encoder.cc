#include "reference_encoder.h"

#include <cmath>

#include "whisper/coreml_encoder/whisper_model_file.h"

namespace pelk::testing {

namespace {

using Matrix = std::vector<std::vector<double>>;  // [rows][columns]

double gelu(double x) { return 0.5 * x * (1.0 + std::tanh(0.7978845608028654 * (x + 0.044715 * x * x * x))); }

Matrix conv(const Matrix& in, const std::vector<float>& w, const std::vector<float>& b, size_t stride) {
  const size_t outCh = b.size(), inCh = in.size(), length = in[0].size(), outLength = (length - 1) / stride + 1;
  Matrix out(outCh, std::vector<double>(outLength));
  for (size_t o = 0; o < outCh; ++o) {
    for (size_t t = 0; t < outLength; ++t) {
      double sum = b[o];
      for (size_t i = 0; i < inCh; ++i) {
        for (size_t k = 0; k < 3; ++k) {
          const long at = static_cast<long>(t * stride + k) - 1;
          if (at >= 0 && at < static_cast<long>(length)) sum += w[(o * inCh + i) * 3 + k] * in[i][static_cast<size_t>(at)];
        }
      }
      out[o][t] = gelu(sum);
    }
  }
  return out;
}

Matrix norm(const Matrix& x, const std::vector<float>& gain, const std::vector<float>& bias) {
  Matrix out = x;
  for (auto& row : out) {
    double mean = 0, var = 0;
    for (double v : row) mean += v;
    mean /= static_cast<double>(row.size());
    for (double v : row) var += (v - mean) * (v - mean);
    var /= static_cast<double>(row.size());
    for (size_t j = 0; j < row.size(); ++j) row[j] = (row[j] - mean) / std::sqrt(var + 1e-5) * gain[j] + bias[j];
  }
  return out;
}

Matrix linear(const Matrix& x, const std::vector<float>& w, const std::vector<float>* b, size_t outWidth) {
  const size_t inWidth = x[0].size();
  Matrix out(x.size(), std::vector<double>(outWidth));
  for (size_t r = 0; r < x.size(); ++r) {
    for (size_t o = 0; o < outWidth; ++o) {
      double sum = b ? (*b)[o] : 0.0;
      for (size_t i = 0; i < inWidth; ++i) sum += w[o * inWidth + i] * x[r][i];
      out[r][o] = sum;
    }
  }
  return out;
}

}  // namespace

std::vector<float> referenceEncoder(const std::string& modelPath, const std::vector<float>& mel) {
  WhisperModelFile file(modelPath);
  const WhisperHparams& h = file.hparams();
  const size_t mels = h.mels, frames = h.audioCtx, s = h.audioState, heads = h.audioHeads, d = s / heads;
  const int64_t S = h.audioState, M = h.mels, C = h.audioCtx;
  auto v = [&](const std::string& name, std::vector<int64_t> shape) { return file.values(name, shape); };

  Matrix in(mels, std::vector<double>(2 * frames));
  for (size_t m = 0; m < mels; ++m)
    for (size_t t = 0; t < 2 * frames; ++t) in[m][t] = mel[m * 2 * frames + t];
  Matrix c1 = conv(in, v("encoder.conv1.weight", {S, M, 3}), v("encoder.conv1.bias", {S, 1}), 1);
  Matrix c2 = conv(c1, v("encoder.conv2.weight", {S, S, 3}), v("encoder.conv2.bias", {S, 1}), 2);
  const std::vector<float> pe = v("encoder.positional_embedding", {C, S});
  Matrix x(frames, std::vector<double>(s));
  for (size_t t = 0; t < frames; ++t)
    for (size_t j = 0; j < s; ++j) x[t][j] = c2[j][t] + pe[t * s + j];

  for (int32_t layer = 0; layer < h.audioLayers; ++layer) {
    const std::string p = "encoder.blocks." + std::to_string(layer) + ".";
    const Matrix a = norm(x, v(p + "attn_ln.weight", {S}), v(p + "attn_ln.bias", {S}));
    const auto qb = v(p + "attn.query.bias", {S}), vb = v(p + "attn.value.bias", {S});
    const Matrix q = linear(a, v(p + "attn.query.weight", {S, S}), &qb, s);
    const Matrix k = linear(a, v(p + "attn.key.weight", {S, S}), nullptr, s);
    const Matrix val = linear(a, v(p + "attn.value.weight", {S, S}), &vb, s);
    Matrix attended(frames, std::vector<double>(s, 0.0));
    for (size_t hd = 0; hd < heads; ++hd) {
      for (size_t i = 0; i < frames; ++i) {
        std::vector<double> score(frames);
        double top = -1e300, total = 0;
        for (size_t j = 0; j < frames; ++j) {
          double dot = 0;
          for (size_t e = 0; e < d; ++e) dot += q[i][hd * d + e] * k[j][hd * d + e];
          score[j] = dot / std::sqrt(static_cast<double>(d));
          top = std::max(top, score[j]);
        }
        for (auto& sc : score) total += (sc = std::exp(sc - top));
        for (size_t j = 0; j < frames; ++j)
          for (size_t e = 0; e < d; ++e) attended[i][hd * d + e] += score[j] / total * val[j][hd * d + e];
      }
    }
    const auto ob = v(p + "attn.out.bias", {S});
    const Matrix o = linear(attended, v(p + "attn.out.weight", {S, S}), &ob, s);
    for (size_t t = 0; t < frames; ++t)
      for (size_t j = 0; j < s; ++j) x[t][j] += o[t][j];

    const Matrix m = norm(x, v(p + "mlp_ln.weight", {S}), v(p + "mlp_ln.bias", {S}));
    const auto b0 = v(p + "mlp.0.bias", {4 * S}), b2 = v(p + "mlp.2.bias", {S});
    Matrix hidden = linear(m, v(p + "mlp.0.weight", {4 * S, S}), &b0, 4 * s);
    for (auto& row : hidden)
      for (auto& e : row) e = gelu(e);
    const Matrix f = linear(hidden, v(p + "mlp.2.weight", {S, 4 * S}), &b2, s);
    for (size_t t = 0; t < frames; ++t)
      for (size_t j = 0; j < s; ++j) x[t][j] += f[t][j];
  }
  const Matrix y = norm(x, v("encoder.ln_post.weight", {S}), v("encoder.ln_post.bias", {S}));
  std::vector<float> out;
  for (const auto& row : y) out.insert(out.end(), row.begin(), row.end());
  return out;
}

}  // namespace pelk::testing
