#include "sonveil/asr/parakeet/asr_result_builder.h"

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <numeric>

#include "sonveil/asr/common/asr_constants.h"
#include "sonveil/runtime/shared_errors.h"
#include "sonveil/runtime/tokenizer.h"

namespace sonveil {
namespace {

// TDT_EMISSION_DELAY_FRAMES, read at every use; 1 when absent or not a number.
int64_t emissionDelayFrames() {
  const char* text = std::getenv("TDT_EMISSION_DELAY_FRAMES");
  if (!text) return 1;
  return vocabularyKeyId(text).value_or(1);
}

// max(frame − delay, 0), saturating where the difference leaves the 64-bit range.
int64_t delayedFrame(int64_t frame, int64_t delay) {
  int64_t difference;
  if (__builtin_sub_overflow(frame, delay, &difference)) {
    difference = delay > 0 ? std::numeric_limits<int64_t>::min() : std::numeric_limits<int64_t>::max();
  }
  return std::max<int64_t>(difference, 0);
}

bool isLineBreak(unsigned char c) { return c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

// Empty once white space and line breaks are gone from both ends.
bool isBlankText(const std::string& text) {
  std::string rest = text;
  for (;;) {
    std::string trimmed = trimSpaceSeparators(rest);
    size_t first = 0;
    while (first < trimmed.size() && isLineBreak(static_cast<unsigned char>(trimmed[first]))) ++first;
    size_t last = trimmed.size();
    while (last > first && isLineBreak(static_cast<unsigned char>(trimmed[last - 1]))) --last;
    // U+0085, U+2028 and U+2029 are line breaks too.
    for (const char* mark : {"\xC2\x85", "\xE2\x80\xA8", "\xE2\x80\xA9"}) {
      const std::string m(mark);
      while (last - first >= m.size() && trimmed.compare(first, m.size(), m) == 0) first += m.size();
      while (last - first >= m.size() && trimmed.compare(last - m.size(), m.size(), m) == 0) last -= m.size();
    }
    std::string next = trimmed.substr(first, last - first);
    if (next.empty()) return true;
    if (next == rest) return false;
    rest = std::move(next);
  }
}

}  // namespace

AsrResultBuilder::AsrResultBuilder(const ParakeetVocabulary& vocabulary, int64_t sampleRate, const AppLogger& logger)
    : vocabulary_(vocabulary), sampleRate_(sampleRate), logger_(logger) {}

std::string AsrResultBuilder::normalizedTimingToken(const std::string& token) {
  return replacingWordBoundaryMarks(token, " ");
}

std::string AsrResultBuilder::convertTokensToText(const std::vector<int64_t>& tokenIds) const {
  if (tokenIds.empty()) return "";
  std::string joined;
  for (int64_t id : tokenIds) {
    auto it = vocabulary_.find(id);
    if (it != vocabulary_.end()) joined += it->second;
  }
  return trimSpaceSeparators(normalizedTimingToken(joined));
}

std::vector<TokenTiming> AsrResultBuilder::createTokenTimings(const std::vector<int64_t>& tokenIds,
                                                        const std::vector<int64_t>& timestamps,
                                                        const std::vector<float>& confidences,
                                                        const std::vector<int64_t>& tokenDurations) const {
  if (tokenIds.empty() || timestamps.size() != tokenIds.size() || confidences.size() != tokenIds.size()) return {};
  const bool durationsPresent = !tokenDurations.empty();
  struct Entry {
    int64_t id, frame;
    float confidence;
    int64_t duration;
  };
  size_t n = std::min(tokenIds.size(), std::min(timestamps.size(), confidences.size()));
  if (durationsPresent) n = std::min(n, tokenDurations.size());
  std::vector<Entry> entries;
  for (size_t i = 0; i < n; ++i) {
    entries.push_back({tokenIds[i], timestamps[i], confidences[i], durationsPresent ? tokenDurations[i] : 0});
  }
  std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.frame < b.frame; });

  const int64_t delay = emissionDelayFrames();
  const double F = ASRConstants::secondsPerEncoderFrame;
  std::vector<TokenTiming> timings;
  for (size_t i = 0; i < entries.size(); ++i) {
    const Entry& e = entries[i];
    const double start = F * static_cast<double>(delayedFrame(e.frame, delay));
    const double span = std::max(F, F * static_cast<double>(e.duration));
    double end;
    if (durationsPresent && e.duration > 0) {
      end = start + span;
    } else if (i + 1 < entries.size()) {
      end = std::max(F * static_cast<double>(delayedFrame(entries[i + 1].frame, delay)), start + F);
    } else {
      end = start + F;
    }
    end = std::max(end, start + 0.001);
    auto piece = vocabulary_.find(e.id);
    const std::string text = piece != vocabulary_.end() ? piece->second : "token_" + std::to_string(e.id);
    timings.push_back({normalizedTimingToken(text), e.id, start, end, e.confidence});
  }
  return timings;
}

float AsrResultBuilder::calculateConfidence(int64_t tokenCount, bool isEmpty, const std::vector<float>& tokenConfidences) const {
  if (isEmpty) return ASRConstants::minConfidence;
  if (tokenConfidences.empty() || static_cast<int64_t>(tokenConfidences.size()) != tokenCount) {
    logger_.warning("Expected token confidences but got none - this should not happen");
    return 0.5f;
  }
  const float mean = std::accumulate(tokenConfidences.begin(), tokenConfidences.end(), 0.0f) /
                     static_cast<float>(tokenConfidences.size());
  return std::clamp(mean, ASRConstants::minConfidence, ASRConstants::maxConfidence);
}

ASRResult AsrResultBuilder::processTranscriptionResult(const std::vector<int64_t>& tokenIds,
                                                       const std::vector<int64_t>& timestamps,
                                                       const std::vector<float>& confidences,
                                                       const std::vector<int64_t>& tokenDurations,
                                                       int64_t audioSampleCount, double processingTime) const {
  ASRResult result;
  result.text = convertTokensToText(tokenIds);
  result.tokenTimings = createTokenTimings(tokenIds, timestamps, confidences, tokenDurations);
  const bool isEmpty = isBlankText(result.text);
  result.confidence = calculateConfidence(static_cast<int64_t>(tokenIds.size()), isEmpty, confidences);
  result.duration = static_cast<double>(audioSampleCount) / static_cast<double>(sampleRate_);
  result.processingTime = processingTime;
  return result;
}

}  // namespace sonveil
