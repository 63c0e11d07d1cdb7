#pragma once

#include <cstdint>
#include <vector>

namespace sonveil {

namespace StyleTTS2Constants {

inline constexpr int sampleRate = 24000;
inline constexpr int hopSamples = 300;
// Samples dropped from the end of every synthesized utterance.
inline constexpr int tailTrimSamples = 50;
// Token length of the unbucketed bert and sampler models; longer inputs use a bucket.
inline constexpr int defaultBertTokens = 57;

inline constexpr int melNFFT = 2048;
inline constexpr int melWinLength = 1200;
inline constexpr int melHopLength = 300;
inline constexpr int melNMels = 80;
// The filterbank is laid out for 16 kHz although the analysed audio is 24 kHz: the reference
// encoder was trained on exactly these features.
inline constexpr int melFilterSampleRate = 16000;
inline constexpr float melLogMean = -4.0f;
inline constexpr float melLogStd = 4.0f;
inline constexpr float melLogEpsilon = 1e-5f;

inline constexpr int diffusionSteps = 5;
inline constexpr double sigmaMin = 0.0001;
inline constexpr double sigmaMax = 3.0;
inline constexpr double rhoSchedule = 9.0;

inline constexpr float defaultAlpha = 0.3f;
inline constexpr float defaultBeta = 0.7f;
inline constexpr int styleDim = 256;
inline constexpr int refSplit = 128;
inline constexpr bool applyHifiganAsrShift = true;

// Token-axis sizes of the bucketed bert and sampler models, ascending.
const std::vector<int>& bucketTokenSizes();
// The largest bucket minus the leading pad id: a full chunk fills the largest bucket exactly.
int maxPhonemeChunkChars();

}  // namespace StyleTTS2Constants

namespace StyleTTS2DiffusionSchedule {

// Karras noise levels from sigmaMax down to sigmaMin, then 0 (numSteps + 1 values). numSteps
// must be at least 2.
std::vector<double> karrasSigmas(int numSteps, double sigmaMin, double sigmaMax, double rho);

}  // namespace StyleTTS2DiffusionSchedule

}  // namespace sonveil
