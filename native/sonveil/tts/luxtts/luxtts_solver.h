#pragma once

#include <cstdint>
#include <vector>

namespace sonveil {

// Duration rule, flow-matching time grid, frame-to-token map and the anchored Euler update.
namespace LuxTtsSolver {

// Prompt frames plus the generated frames: the prompt's frames per token, stretched by 1/speed.
int64_t featuresLength(int64_t promptFrames, int64_t promptTokenCount, int64_t textTokenCount, double speed);
// numSteps + 1 times from 0 to 1 (0, 1/7, 1/3, 0.6, 1 for 4 steps and shift 0.5).
std::vector<double> timeSteps(int64_t numSteps, double tShift);
// The token index of each frame; the tail past tokensCount * perToken points at the pad slot.
// Throws LuxTtsError::degenerateDuration when a token would get less than one frame.
std::vector<int64_t> tokensIndex(int64_t tokensCount, int64_t featuresLength);
std::vector<double> anchorEulerUpdate(const std::vector<double>& x, const std::vector<double>& v, double tCur,
                                      double tNext, bool isLast);

}  // namespace LuxTtsSolver

}  // namespace sonveil
