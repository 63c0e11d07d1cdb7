#include "sonveil/tts/kokoro/acoustic/devezi_rir_v3_native_source.h"

#include <cblas.h>

#include <algorithm>
#include <cmath>
#include <memory>

#include "sonveil/tts/frontend/file_contents.h"
#include "sonveil/tts/kokoro/acoustic/devezi_rir_v3_error.h"
#include "sonveil/tts/kokoro/devezi_rir_json.h"

namespace sonveil {

namespace {

namespace json = devezi_rir_json;

constexpr int kHarmonics = 9;
constexpr int kBins = 11;
constexpr int kWindow = 20;
constexpr int kHop = 5;
constexpr int kPad = 10;
constexpr float kSampleRate = 24000.0f;
// One step below the float nearest to 2 pi, as the model was exported with.
constexpr float kTwoPi = 6.283185f;
constexpr float kInverseFrame = 0.0033333334f;  // 1/300 as a float

bool allFinite(std::span<const float> values) {
  return std::all_of(values.begin(), values.end(), [](float v) { return std::isfinite(v); });
}

// Whole-array routines (the vector library's counterparts), kept apart from the arithmetic
// so that the compiler can vectorize each pass.
void sines(std::span<float> values) {
  for (float& v : values) v = std::sin(v);
}
void hyperbolicTangents(std::span<float> values) {
  for (float& v : values) v = std::tanh(v);
}

DeveziRirV3NativeSource::Parameters decodeParameters(const std::string& text) {
  const json::Json root = json::parse(text);
  DeveziRirV3NativeSource::Parameters p;
  p.linearWeights = json::numbers(json::member(root, "linear_weights"));
  p.linearBias = json::number(json::member(root, "linear_bias"));
  p.realBasis = json::numbers(json::member(root, "real_basis"));
  p.imagBasis = json::numbers(json::member(root, "imag_basis"));
  return p;
}

}  // namespace

DeveziRirV3NativeSource::DeveziRirV3NativeSource(const std::filesystem::path& parametersURL)
    : DeveziRirV3NativeSource(decodeParameters(readFileContents(parametersURL))) {}

DeveziRirV3NativeSource::DeveziRirV3NativeSource(Parameters parameters) : parameters_(std::move(parameters)) {
  const Parameters& p = parameters_;
  const bool valid = p.linearWeights.size() == kHarmonics && p.realBasis.size() == kBins * kWindow &&
                     p.imagBasis.size() == kBins * kWindow && allFinite(p.linearWeights) &&
                     std::isfinite(p.linearBias) && allFinite(p.realBasis) && allFinite(p.imagBasis);
  if (!valid) throw DeveziRirV3Error::invalidInput("Invalid native source parameters");
}

std::vector<float> DeveziRirV3NativeSource::waveform(std::span<const float> f0) const {
  if (f0.empty() || f0.size() > maxFrames || !allFinite(f0)) {
    throw DeveziRirV3Error::invalidInput("Expected 1...4000 finite F0 frames");
  }
  const std::size_t n = f0.size();
  const std::size_t count = n * samplesPerFrame;
  std::vector<float> mix(count, parameters_.linearBias);
  std::vector<float> framePhase(n);
  // Scratch arrays are written whole before they are read: no zero-filling.
  const auto phase = std::make_unique_for_overwrite<float[]>(count);
  const float last = static_cast<float>(n - 1);

  for (int h = 1; h <= kHarmonics; ++h) {
    double accumulator = 0;
    for (std::size_t j = 0; j < n; ++j) {
      const float step = (f0[j] * static_cast<float>(h)) / kSampleRate;
      float sum = 0;
      for (int s = 0; s < samplesPerFrame; ++s) sum += step;
      accumulator += static_cast<double>(sum / static_cast<float>(samplesPerFrame));
      framePhase[j] = static_cast<float>(accumulator) * kTwoPi * static_cast<float>(samplesPerFrame);
    }
    for (std::size_t k = 0; k < count; ++k) {
      float x = (static_cast<float>(k) + 0.5f) * kInverseFrame - 0.5f;
      x = std::max(std::min(x, last), 0.0f);
      const std::size_t i = static_cast<std::size_t>(x);
      const std::size_t i2 = std::min(n - 1, i + 1);
      const float a = x - static_cast<float>(i);
      phase[k] = (1 - a) * framePhase[i] + a * framePhase[i2];
    }
    sines(std::span<float>(phase.get(), count));
    const float w = parameters_.linearWeights[h - 1];
    for (std::size_t j = 0; j < n; ++j) {
      const float voiced = f0[j] > 10.0f ? 1.0f : 0.0f;
      const float offset = (voiced * 0.003f + (1 - voiced) * 0.033333335f) * 0.01f;
      float* out = mix.data() + j * samplesPerFrame;
      const float* sine = phase.get() + j * samplesPerFrame;
      for (int s = 0; s < samplesPerFrame; ++s) out[s] += w * (offset + voiced * (sine[s] * 0.1f));
    }
  }
  hyperbolicTangents(mix);
  return mix;
}

std::vector<float> DeveziRirV3NativeSource::spectrum(std::span<const float> waveform) const {
  if (waveform.empty() || !allFinite(waveform)) throw DeveziRirV3Error::invalidInput("Expected finite nonempty waveform");
  const std::size_t n = waveform.size();
  const std::size_t frames = n / kHop + 1;

  std::vector<float> padded(n + 2 * kPad);
  std::fill_n(padded.begin(), kPad, waveform.front());
  std::copy(waveform.begin(), waveform.end(), padded.begin() + kPad);
  std::fill(padded.end() - kPad, padded.end(), waveform.back());

  const auto frameMatrix = std::make_unique_for_overwrite<float[]>(kWindow * frames);  // 20 x F
  for (int r = 0; r < kWindow; ++r) {
    float* row = frameMatrix.get() + r * frames;
    for (std::size_t f = 0; f < frames; ++f) row[f] = padded[kHop * f + r];
  }
  std::vector<float> basis(2 * kBins * kWindow);  // 22 x 20
  std::copy(parameters_.realBasis.begin(), parameters_.realBasis.end(), basis.begin());
  std::copy(parameters_.imagBasis.begin(), parameters_.imagBasis.end(), basis.begin() + kBins * kWindow);

  const auto product = std::make_unique_for_overwrite<float[]>(2 * kBins * frames);  // 22 x F
  const int columns = static_cast<int>(frames);
  cblas_sgemm(CblasRowMajor, CblasNoTrans, CblasNoTrans, 2 * kBins, columns, kWindow, 1.0f, basis.data(), kWindow,
              frameMatrix.get(), columns, 0.0f, product.get(), columns);

  std::vector<float> out(2 * kBins * frames);
  for (int k = 0; k < kBins; ++k) {
    const float* re = product.get() + k * frames;
    const float* imRow = product.get() + (kBins + k) * frames;
    const bool hasImaginary = k >= 1 && k <= 9;
    float* magnitude = out.data() + k * frames;
    float* phase = out.data() + (kBins + k) * frames;
    for (std::size_t f = 0; f < frames; ++f) {
      const float im = hasImaginary ? imRow[f] : 0.0f;
      magnitude[f] = std::sqrt(re[f] * re[f] + im * im + 1e-14f);
      phase[f] = std::atan2(im, re[f]);
    }
  }
  return out;
}

}  // namespace sonveil
