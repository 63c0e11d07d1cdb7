#include "platform/coreml/fourier_basis.h"

#include <algorithm>
#include <cmath>

#include "platform/coreml/compute.h"

namespace coreml::rt {

std::optional<FourierBasis> findFourierBasis(const float* weight, int64_t rows, int64_t length) {
  if (rows < 2 || rows % 2 != 0 || length < 2 || rows / 2 > length / 2 + 1 || !RealFft::supports(length)) return std::nullopt;
  const int64_t bins = rows / 2;
  FourierBasis b;
  b.length = length;
  b.bins = bins;
  b.window.assign(weight, weight + length);  // the cosine of frequency 0
  double largest = 0;
  for (int64_t k = 0; k < rows * length; ++k) {
    if (!std::isfinite(weight[k])) return std::nullopt;
  }
  for (float v : b.window) largest = std::max(largest, std::fabs(static_cast<double>(v)));
  if (largest == 0) return std::nullopt;
  const double tolerance = std::ldexp(largest, -20);
  std::vector<double> cosine(static_cast<size_t>(length)), sine(cosine.size());
  for (int64_t i = 0; i < length; ++i) {
    const double angle = 2.0 * M_PI * static_cast<double>(i) / static_cast<double>(length);
    cosine[i] = std::cos(angle);
    sine[i] = std::sin(angle);
  }
  // The sine rows' sign, from the first frequency that has one.
  if (bins > 1) {
    double dot = 0;
    for (int64_t j = 0; j < length; ++j) dot += weight[(bins + 1) * length + j] * b.window[j] * sine[j % length];
    b.sinSign = dot < 0 ? -1.0f : 1.0f;
  }
  for (int64_t k = 0; k < bins; ++k) {
    const float* cosRow = weight + k * length;
    const float* sinRow = weight + (bins + k) * length;
    for (int64_t j = 0; j < length; ++j) {
      const int64_t at = k * j % length;
      const double w = b.window[j];
      if (std::fabs(cosRow[j] - w * cosine[at]) > tolerance || std::fabs(sinRow[j] - b.sinSign * w * sine[at]) > tolerance)
        return std::nullopt;
    }
  }
  return b;
}

void spectrumConv(const SpectrumConv& conv, const float* x, int64_t N, int64_t L, int64_t stride, int64_t padBefore, int64_t T,
                  const float* bias, float* out) {
  constexpr int64_t kLanes = RealFft::kLanes;
  const int64_t n = conv.basis.length, bins = conv.basis.bins, frames = N * T, groups = (frames + kLanes - 1) / kLanes;
  const float* window = conv.basis.window.data();
  const float sinSign = conv.basis.sinSign;
  auto run = [&](int64_t begin, int64_t end) {
    std::vector<float> lanes(static_cast<size_t>(kLanes * n)), re(static_cast<size_t>(kLanes * bins)), im(re.size());
    for (int64_t group = begin; group < end; ++group) {
      const int64_t first = group * kLanes, count = std::min(kLanes, frames - first);
      // The windowed frames side by side (zeros outside x and past the last frame).
      std::fill(lanes.begin(), lanes.end(), 0.0f);
      for (int64_t l = 0; l < count; ++l) {
        const int64_t entry = (first + l) / T, t = (first + l) % T, start = t * stride - padBefore;
        const float* signal = x + entry * L;
        for (int64_t j = std::max<int64_t>(0, -start), end = std::min(n, L - start); j < end; ++j)
          lanes[kLanes * j + l] = signal[start + j] * window[j];
      }
      conv.fft.forward(lanes.data(), re.data(), im.data(), bins);
      for (int64_t l = 0; l < count; ++l) {
        const int64_t entry = (first + l) / T, t = (first + l) % T;
        float* cosines = out + entry * 2 * bins * T + t;
        float* sines = cosines + bins * T;
        // sum x_j w_j sin(2 pi k j / n) is minus the transform's imaginary part.
        for (int64_t k = 0; k < bins; ++k) {
          const float c = re[kLanes * k + l], s = -sinSign * im[kLanes * k + l];
          cosines[k * T] = bias ? c + bias[k] : c;
          sines[k * T] = bias ? s + bias[bins + k] : s;
        }
      }
    }
  };
  // Groups of frames side by side once there are enough of them.
  parallelFor(groups, std::max<int64_t>(1, (int64_t{1} << 16) / std::max<int64_t>(1, kLanes * n)), run);
}

}  // namespace coreml::rt
