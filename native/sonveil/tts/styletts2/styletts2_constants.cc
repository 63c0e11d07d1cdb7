#include "sonveil/tts/styletts2/styletts2_constants.h"

#include <algorithm>
#include <cmath>

namespace sonveil {

const std::vector<int>& StyleTTS2Constants::bucketTokenSizes() {
  static const std::vector<int> sizes{64, 128, 256};
  return sizes;
}

int StyleTTS2Constants::maxPhonemeChunkChars() {
  static const int value = [] {
    const auto& sizes = bucketTokenSizes();
    const int largest = sizes.empty() ? 256 : *std::max_element(sizes.begin(), sizes.end());
    return largest - 1;
  }();
  return value;
}

std::vector<double> StyleTTS2DiffusionSchedule::karrasSigmas(int numSteps, double sigmaMin, double sigmaMax,
                                                             double rho) {
  std::vector<double> sigmas;
  if (numSteps < 2) return sigmas;
  sigmas.reserve(static_cast<size_t>(numSteps) + 1);
  const double maxInv = std::pow(sigmaMax, 1.0 / rho);
  const double minInv = std::pow(sigmaMin, 1.0 / rho);
  for (int i = 0; i < numSteps; ++i) {
    const double t = static_cast<double>(i) / static_cast<double>(numSteps - 1);
    sigmas.push_back(std::pow(maxInv + t * (minInv - maxInv), rho));
  }
  sigmas.push_back(0.0);
  return sigmas;
}

}  // namespace sonveil
