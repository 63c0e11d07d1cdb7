#include "sonveil/tts/styletts2/styletts2_glue_ops.h"

#include <cblas.h>

#include <cmath>
#include <limits>

#include "sonveil/tts/common/shape_text.h"
#include "sonveil/tts/styletts2/styletts2_constants.h"
#include "sonveil/tts/styletts2/styletts2_error.h"

namespace sonveil::StyleTTS2GlueOps {
namespace {

[[noreturn]] void sizeMismatch(const std::string& function, const std::string& expected, size_t got) {
  throw StyleTTS2Error::invalidTensorShape(function, expected, std::to_string(got) + " values");
}

void requireCount(const std::string& function, const std::vector<float>& values, int64_t expected,
                  const std::string& what) {
  if (static_cast<int64_t>(values.size()) != expected) {
    sizeMismatch(function, what + " = " + std::to_string(expected) + " values", values.size());
  }
}

}  // namespace

std::vector<int> roundDurations(const coreml::MLMultiArray& logits) {
  const auto& shape = logits.shape();
  if (shape.size() != 3) throw StyleTTS2Error::invalidTensorShape("duration_logits", "[1, T, C]", shapeText(shape));
  const int64_t tokens = shape[1];
  const int64_t bins = shape[2];
  std::vector<int> durations;
  durations.reserve(static_cast<size_t>(std::max<int64_t>(tokens, 0)));
  for (int64_t i = 0; i < tokens; ++i) {
    float sum = 0.0f;
    for (int64_t j = 0; j < bins; ++j) {
      const float x = static_cast<float>(logits.value(coreml::MLMultiArray::Shape{0, i, j}));
      sum += 1.0f / (1.0f + std::exp(-x));
    }
    // A broken model output must not turn into an arbitrary frame count.
    if (!std::isfinite(sum) || std::round(sum) > static_cast<float>(std::numeric_limits<int>::max() / 2)) {
      throw StyleTTS2Error::invalidTensorShape("duration_logits", "finite sigmoid sums",
                                               "sum " + std::to_string(sum) + " at token " + std::to_string(i));
    }
    const int rounded = static_cast<int>(std::round(sum));
    durations.push_back(rounded >= 2 ? rounded : 1);
  }
  return durations;
}

Alignment buildAlignmentMatrix(const std::vector<int>& durations) {
  int64_t total = 0;
  for (int d : durations) {
    if (d < 0) throw StyleTTS2Error::invalidTensorShape("buildAlignmentMatrix", "durations >= 0", std::to_string(d));
    total += d;
  }
  if (total > std::numeric_limits<int>::max()) {
    throw StyleTTS2Error::invalidTensorShape("buildAlignmentMatrix", "a frame total within 32 bits",
                                             std::to_string(total));
  }
  Alignment alignment;
  alignment.totalFrames = static_cast<int>(total);
  const size_t frames = static_cast<size_t>(total);
  alignment.matrix.assign(durations.size() * frames, 0.0f);
  size_t start = 0;
  for (size_t i = 0; i < durations.size(); ++i) {
    for (int k = 0; k < durations[i]; ++k) alignment.matrix[i * frames + start + static_cast<size_t>(k)] = 1.0f;
    start += static_cast<size_t>(durations[i]);
  }
  return alignment;
}

std::vector<float> matmulAligned(const std::vector<float>& features, int channels, int realN,
                                 const std::vector<float>& alignment, int totalFrames) {
  if (channels < 0 || realN < 0 || totalFrames < 0) {
    throw StyleTTS2Error::invalidTensorShape("matmulAligned", "non-negative dimensions",
                                             shapeText({channels, realN, totalFrames}));
  }
  requireCount("matmulAligned", features, int64_t{channels} * realN, "[channels, realN]");
  requireCount("matmulAligned", alignment, int64_t{realN} * totalFrames, "[realN, totalFrames]");
  std::vector<float> out(static_cast<size_t>(channels) * static_cast<size_t>(totalFrames), 0.0f);
  if (out.empty() || realN == 0) return out;
  cblas_sgemm(CblasRowMajor, CblasNoTrans, CblasNoTrans, channels, totalFrames, realN, 1.0f, features.data(), realN,
              alignment.data(), totalFrames, 0.0f, out.data(), totalFrames);
  return out;
}

std::vector<float> transposeLast2D(const std::vector<float>& values, int rows, int cols) {
  if (rows < 0 || cols < 0) {
    throw StyleTTS2Error::invalidTensorShape("transposeLast2D", "non-negative dimensions", shapeText({rows, cols}));
  }
  requireCount("transposeLast2D", values, int64_t{rows} * cols, "[rows, cols]");
  std::vector<float> out(values.size());
  const size_t r = static_cast<size_t>(rows);
  const size_t c = static_cast<size_t>(cols);
  for (size_t i = 0; i < r; ++i) {
    for (size_t j = 0; j < c; ++j) out[j * r + i] = values[i * c + j];
  }
  return out;
}

std::vector<float> hifiganShift(const std::vector<float>& values, int channels, int frames) {
  if (channels < 0 || frames < 0 || (channels > 0 && frames < 1)) {
    throw StyleTTS2Error::invalidTensorShape("hifiganShift", "at least one frame per channel",
                                             shapeText({channels, frames}));
  }
  requireCount("hifiganShift", values, int64_t{channels} * frames, "[channels, frames]");
  std::vector<float> out(values.size());
  const size_t f = static_cast<size_t>(frames);
  for (size_t c = 0; c < static_cast<size_t>(channels); ++c) {
    const float* in = values.data() + c * f;
    float* row = out.data() + c * f;
    row[0] = in[0];
    for (size_t t = 1; t < f; ++t) row[t] = in[t - 1];
  }
  return out;
}

BlendedStyle blendStyle(const std::vector<float>& sPred256, const std::vector<float>& refS256, float alpha,
                        float beta) {
  namespace C = StyleTTS2Constants;
  requireCount("blendStyle", sPred256, C::styleDim, "sampled style");
  requireCount("blendStyle", refS256, C::styleDim, "reference style");
  BlendedStyle style;
  style.ref128.resize(C::refSplit);
  style.s128.resize(C::styleDim - C::refSplit);
  for (size_t i = 0; i < style.ref128.size(); ++i) {
    style.ref128[i] = alpha * sPred256[i] + (1.0f - alpha) * refS256[i];
  }
  for (size_t i = 0; i < style.s128.size(); ++i) {
    const size_t at = C::refSplit + i;
    style.s128[i] = beta * sPred256[at] + (1.0f - beta) * refS256[at];
  }
  return style;
}

}  // namespace sonveil::StyleTTS2GlueOps
