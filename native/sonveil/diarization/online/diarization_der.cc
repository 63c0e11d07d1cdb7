#include "sonveil/diarization/online/diarization_der.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <stdexcept>
#include <unordered_map>

#include "sonveil/diarization/common/hungarian_assignment.h"

namespace sonveil {

namespace {

struct Labels {
  std::vector<std::string> names;  // in order of first appearance
  std::unordered_map<std::string, int64_t> index;

  explicit Labels(const std::vector<DERSpeakerSegment>& segments) {
    for (const DERSpeakerSegment& segment : segments) {
      if (index.emplace(segment.speaker, static_cast<int64_t>(names.size())).second) names.push_back(segment.speaker);
    }
  }
  int64_t count() const { return static_cast<int64_t>(names.size()); }
};

// A frame index from a time already divided by the step, clamped to [0, limit].
int64_t clampedFrame(double frame, int64_t limit) {
  if (!(frame > 0)) return 0;  // also NaN
  if (frame >= static_cast<double>(limit)) return limit;
  return static_cast<int64_t>(frame);
}

// Frame-major activity: entry frame × labels + label.
std::vector<uint8_t> rasterise(const std::vector<DERSpeakerSegment>& segments, const Labels& labels, int64_t numFrames,
                               double frameStep) {
  std::vector<uint8_t> grid(static_cast<std::size_t>(numFrames * labels.count()), 0);
  for (const DERSpeakerSegment& segment : segments) {
    if (!(segment.start < segment.end)) continue;
    const int64_t label = labels.index.at(segment.speaker);
    // Nearest frame, an exact half going to the lower one.
    const int64_t first = clampedFrame(std::ceil(segment.start / frameStep - 0.5), numFrames);
    const int64_t last = clampedFrame(std::ceil(segment.end / frameStep - 0.5), numFrames);
    for (int64_t frame = first; frame < last; ++frame) grid[static_cast<std::size_t>(frame * labels.count() + label)] = 1;
  }
  return grid;
}

std::vector<uint8_t> scoringMask(const std::vector<DERSpeakerSegment>& ref, int64_t numFrames, double frameStep,
                                 double collar) {
  std::vector<uint8_t> mask(static_cast<std::size_t>(numFrames), 1);
  if (collar <= 0) return mask;
  const double half = collar * 0.5;
  auto exclude = [&](double boundary) {
    const int64_t lo = clampedFrame(std::floor((boundary - half) / frameStep), numFrames);
    const int64_t hi = clampedFrame(std::ceil((boundary + half) / frameStep), numFrames);
    for (int64_t frame = lo; frame < hi; ++frame) mask[static_cast<std::size_t>(frame)] = 0;
  };
  for (const DERSpeakerSegment& segment : ref) {
    if (!(segment.start < segment.end)) continue;
    exclude(segment.start);
    exclude(segment.end);
  }
  return mask;
}

}  // namespace

DERResult DiarizationDER::compute(const std::vector<DERSpeakerSegment>& ref, const std::vector<DERSpeakerSegment>& hyp,
                                  double frameStep, double collar) {
  if (!(frameStep > 0) || !std::isfinite(frameStep)) {
    throw std::invalid_argument("DER frame step must be a finite number above 0");
  }
  if (!(collar >= 0) || !std::isfinite(collar)) {
    throw std::invalid_argument("DER collar must be a finite number of at least 0");
  }
  const Labels refLabels(ref), hypLabels(hyp);
  double maxEnd = 0;
  for (const auto* list : {&ref, &hyp}) {
    for (const DERSpeakerSegment& segment : *list) {
      if (segment.end > maxEnd) maxEnd = segment.end;  // a NaN end raises nothing
    }
  }
  const double frames = std::ceil(maxEnd / frameStep) + 1;
  // Far beyond any recording, and well inside int64.
  if (!std::isfinite(frames) || frames > 1e15) {
    throw std::invalid_argument("DER frame count out of range: segments end at " + std::to_string(maxEnd) +
                                " s with a frame step of " + std::to_string(frameStep) + " s");
  }
  const auto numFrames = static_cast<int64_t>(frames);
  if (refLabels.count() == 0 && hypLabels.count() == 0) return {0, 0, 0, 0, 0, {}};

  const int64_t nRef = refLabels.count(), nHyp = hypLabels.count();
  const std::vector<uint8_t> refGrid = rasterise(ref, refLabels, numFrames, frameStep);
  const std::vector<uint8_t> hypGrid = rasterise(hyp, hypLabels, numFrames, frameStep);

  std::vector<int64_t> overlap(static_cast<std::size_t>(nHyp * nRef), 0);
  for (int64_t frame = 0; frame < numFrames; ++frame) {
    const uint8_t* hypRow = hypGrid.data() + frame * nHyp;
    const uint8_t* refRow = refGrid.data() + frame * nRef;
    for (int64_t h = 0; h < nHyp; ++h) {
      if (!hypRow[h]) continue;
      for (int64_t r = 0; r < nRef; ++r) overlap[static_cast<std::size_t>(h * nRef + r)] += refRow[r];
    }
  }

  // Least cost = largest total overlap; padding rows and columns cost the maximum.
  const int64_t n = std::max(nHyp, nRef);
  const int64_t most = overlap.empty() ? 0 : *std::max_element(overlap.begin(), overlap.end());
  std::vector<int64_t> cost(static_cast<std::size_t>(n * n), most);
  for (int64_t h = 0; h < nHyp; ++h) {
    for (int64_t r = 0; r < nRef; ++r) cost[static_cast<std::size_t>(h * n + r)] = most - overlap[h * nRef + r];
  }
  const std::vector<int> columns = HungarianAssignment::solve(cost, static_cast<int>(n));
  std::vector<int64_t> mapped(static_cast<std::size_t>(nHyp), -1);
  for (int64_t h = 0; h < nHyp; ++h) {
    const int64_t r = columns[static_cast<std::size_t>(h)];
    if (r < nRef && overlap[static_cast<std::size_t>(h * nRef + r)] > 0) mapped[static_cast<std::size_t>(h)] = r;
  }

  const std::vector<uint8_t> mask = scoringMask(ref, numFrames, frameStep, collar);
  int64_t miss = 0, falseAlarm = 0, confusion = 0, totalRef = 0;
  for (int64_t frame = 0; frame < numFrames; ++frame) {
    if (!mask[static_cast<std::size_t>(frame)]) continue;
    const uint8_t* hypRow = hypGrid.data() + frame * nHyp;
    const uint8_t* refRow = refGrid.data() + frame * nRef;
    int64_t activeRef = 0, activeHyp = 0, correct = 0;
    for (int64_t r = 0; r < nRef; ++r) activeRef += refRow[r];
    for (int64_t h = 0; h < nHyp; ++h) {
      if (!hypRow[h]) continue;
      ++activeHyp;
      const int64_t r = mapped[static_cast<std::size_t>(h)];
      if (r >= 0 && refRow[r]) ++correct;
    }
    miss += std::max<int64_t>(activeRef - activeHyp, 0);
    falseAlarm += std::max<int64_t>(activeHyp - activeRef, 0);
    confusion += std::min(activeRef, activeHyp) - correct;
    totalRef += activeRef;
  }

  DERResult result{0,
                   static_cast<double>(confusion) * frameStep,
                   static_cast<double>(falseAlarm) * frameStep,
                   static_cast<double>(miss) * frameStep,
                   static_cast<double>(totalRef) * frameStep,
                   {}};
  if (result.totalRefSpeech > 0) {
    result.der = (result.confusion + result.falseAlarm + result.miss) / result.totalRefSpeech;
  }
  for (int64_t h = 0; h < nHyp; ++h) {
    const int64_t r = mapped[static_cast<std::size_t>(h)];
    if (r >= 0) result.mapping[hypLabels.names[static_cast<std::size_t>(h)]] = refLabels.names[static_cast<std::size_t>(r)];
  }
  return result;
}

}  // namespace sonveil
