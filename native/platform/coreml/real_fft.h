#pragma once

// Discrete Fourier transforms of real frames, eight or sixteen frames side by side in the lanes
// of one vector (internal to the runtime): a frame of n values goes through a complex transform of n/2
// points (n even) in stages of radix 4, 2 and small odd factors, without reordering passes.

#include <cstdint>
#include <vector>

namespace coreml::rt {

class RealFft {
 public:
  static constexpr int64_t kLanes = 8, kWideLanes = 16;
  // Frames a forward transform should take at once here: sixteen where the product tiles use
  // sixteen-lane registers, else eight.
  static int64_t lanes();

  // Lengths of at least 2 whose prime factors, in n (odd n) or n/2 (even n), are all 7 or less.
  static bool supports(int64_t n);

  explicit RealFft(int64_t n);
  int64_t size() const { return n_; }

  // Bins [0, bins) (bins <= n/2 + 1) of `lanes` frames (kLanes or kWideLanes): value j of frame
  // l at frames[lanes j + l]; the real parts of bin k go to re[lanes k + l] and the imaginary
  // parts to im[lanes k + l], with the sign of sum x_j e^(-2 pi i j k / n). A frame's bins do not
  // depend on how many go at once.
  void forward(const float* frames, float* re, float* im, int64_t bins, int64_t lanes = kLanes) const;

  // One stage of the complex transform (for the transform's own code).
  struct Stage {
    int64_t radix = 0, span = 0;       // the stage's radix, and the length it splits
    std::vector<float> twRe, twIm;     // twiddle of (q, r) at q * radix + r
    std::vector<float> rootRe, rootIm; // e^(-2 pi i r / radix), for the radices done in general
  };

 private:
  int64_t n_, points_;                 // frame length; points of the complex transform
  std::vector<Stage> stages_;
  std::vector<float> unRe_, unIm_;     // e^(-2 pi i k / n) for k <= n/2: even n's two halves
};

}  // namespace coreml::rt
