#include "sonveil/tts/luxtts/luxtts_solver.h"

#include <cmath>
#include <stdexcept>

#include "sonveil/tts/luxtts/luxtts_error.h"

namespace sonveil::LuxTtsSolver {

int64_t featuresLength(int64_t promptFrames, int64_t promptTokenCount, int64_t textTokenCount, double speed) {
  const double perToken = static_cast<double>(promptFrames) / static_cast<double>(promptTokenCount);
  const double generated = std::ceil(perToken * static_cast<double>(textTokenCount) / speed);
  // A tiny speed can push the count past every integer; saturated, it still reads as too long.
  constexpr double ceiling = 1e15;
  if (!(generated < ceiling)) return promptFrames + static_cast<int64_t>(ceiling);
  return promptFrames + static_cast<int64_t>(generated);
}

std::vector<double> timeSteps(int64_t numSteps, double tShift) {
  std::vector<double> out;
  out.reserve(static_cast<std::size_t>(numSteps + 1));
  for (int64_t i = 0; i <= numSteps; ++i) {
    const double t = static_cast<double>(i) / static_cast<double>(numSteps);
    out.push_back(tShift * t / ((tShift - 1) * t + 1));
  }
  return out;
}

std::vector<int64_t> tokensIndex(int64_t tokensCount, int64_t featuresLength) {
  // No token at all would divide by zero: as degenerate as too few frames.
  const int64_t perToken = tokensCount < 1 ? 0 : featuresLength / tokensCount;
  if (perToken < 1) throw LuxTtsError::degenerateDuration(featuresLength, tokensCount);
  std::vector<int64_t> out(static_cast<std::size_t>(featuresLength), tokensCount);
  std::size_t at = 0;
  for (int64_t j = 0; j < tokensCount; ++j) {
    for (int64_t k = 0; k < perToken; ++k) out[at++] = j;
  }
  return out;
}

std::vector<double> anchorEulerUpdate(const std::vector<double>& x, const std::vector<double>& v, double tCur,
                                      double tNext, bool isLast) {
  if (v.size() != x.size()) throw std::invalid_argument("anchorEulerUpdate: state and velocity differ in length");
  std::vector<double> out(x.size());
  for (std::size_t i = 0; i < x.size(); ++i) {
    const double x1 = x[i] + (1 - tCur) * v[i];
    if (isLast) {
      out[i] = x1;
    } else {
      const double x0 = x[i] - tCur * v[i];
      out[i] = tNext * x1 + (1 - tNext) * x0;
    }
  }
  return out;
}

}  // namespace sonveil::LuxTtsSolver
