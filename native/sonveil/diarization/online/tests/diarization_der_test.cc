#include "sonveil/diarization/online/diarization_der.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>

namespace sonveil {
namespace {
namespace diarization_der_test {

using Mapping = std::map<std::string, std::string>;
using Segments = std::vector<DERSpeakerSegment>;

TEST(DiarizationDER, Table) {
  struct Case {
    const char* name;
    Segments ref, hyp;
    double collar;
    double confusion, falseAlarm, miss, totalRef;
    Mapping mapping;
  };
  const double step = 0.25;
  const std::vector<Case> cases = {
      {"both empty", {}, {}, 0, 0, 0, 0, 0, {}},
      {"reference empty", {}, {{"A", 0, 1}}, 0, 0, 1.0, 0, 0, {}},
      // 41 frames; the reference covers frames 1-3, the hypothesis frames 0-39.
      {"0.3 to 1.0 in 41 frames", {{"R", 0.3, 1.0}}, {{"H", 0, 10}}, 0, 0, 37 * step, 0, 3 * step, {{"H", "R"}}},
      // Nearest frame, a half going to the lower one: 0.125 → frame 0, 0.375 → frame 1.
      {"half frames", {{"R", 0.125, 0.375}}, {{"H", 0.375, 0.625}}, 0, 0, step, step, step, {}},
      // Boundaries at 0 and 2 with a 0.5 s collar: frames 0, 7 and 8 are not scored.
      {"collar", {{"R", 0, 2}}, {}, 0.5, 0, 0, 6 * step, 6 * step, {}},
      {"no collar", {{"R", 0, 2}}, {}, 0, 0, 0, 8 * step, 8 * step, {}},
      // H2 shares no frame with any reference label: unmapped although it got a column.
      {"unmapped label", {{"R1", 0, 1}}, {{"H1", 0, 1}, {"H2", 5, 6}}, 0, 0, 4 * step, 0, 4 * step, {{"H1", "R1"}}},
      // Two hypothesis labels over one reference speaker, one mapped: false alarm, no confusion.
      {"two over one", {{"R", 0, 2}}, {{"A", 0, 2}, {"B", 0, 1}}, 0, 0, 4 * step, 0, 8 * step, {{"A", "R"}}},
      // The wrong speaker where the mapped one is silent.
      {"confusion", {{"R1", 0, 1}, {"R2", 1, 2}}, {{"A", 0, 1.5}, {"B", 1.5, 2}}, 0, 2 * step, 0, 0, 8 * step,
       {{"A", "R1"}, {"B", "R2"}}},
      // An empty segment adds its label and raises the end, but no frame.
      {"empty segment", {{"R", 0, 1}}, {{"H", 0, 1}, {"E", 3, 3}}, 0, 0, 0, 0, 4 * step, {{"H", "R"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const DERResult r = DiarizationDER::compute(c.ref, c.hyp, step, c.collar);
    EXPECT_DOUBLE_EQ(r.confusion, c.confusion);
    EXPECT_DOUBLE_EQ(r.falseAlarm, c.falseAlarm);
    EXPECT_DOUBLE_EQ(r.miss, c.miss);
    EXPECT_DOUBLE_EQ(r.totalRefSpeech, c.totalRef);
    EXPECT_DOUBLE_EQ(r.der, c.totalRef > 0 ? (c.confusion + c.falseAlarm + c.miss) / c.totalRef : 0);
    EXPECT_EQ(r.mapping, c.mapping);
  }
}

TEST(DiarizationDER, RefusesArgumentsWithoutAMeaning) {
  const Segments ref = {{"R", 0, 1}};
  const double inf = std::numeric_limits<double>::infinity();
  EXPECT_THROW(DiarizationDER::compute(ref, ref, 0, 0), std::invalid_argument);
  EXPECT_THROW(DiarizationDER::compute(ref, ref, -0.1, 0), std::invalid_argument);
  EXPECT_THROW(DiarizationDER::compute(ref, ref, std::nan(""), 0), std::invalid_argument);
  EXPECT_THROW(DiarizationDER::compute(ref, ref, 0.1, -0.5), std::invalid_argument);
  EXPECT_THROW(DiarizationDER::compute({{"R", 0, inf}}, ref, 0.1, 0), std::invalid_argument);
  EXPECT_THROW(DiarizationDER::compute({{"R", 0, 1e300}}, ref, 0.1, 0), std::invalid_argument);
  // A NaN time takes part in nothing.
  EXPECT_DOUBLE_EQ(DiarizationDER::compute({{"R", 0, 1}, {"N", std::nan(""), 2}}, ref, 0.25, 0).der, 0);
}

// Segments on whole frames, so that the test can count overlaps without rasterising.
struct FrameSegment {
  int label, first, last;  // frames first..last-1
};

TEST(DiarizationDER, MappingMaximisesTheOverlap) {
  std::mt19937 rng(11);
  const double step = 0.5;
  for (int round = 0; round < 200; ++round) {
    const int nRef = 1 + static_cast<int>(rng() % 4), nHyp = 1 + static_cast<int>(rng() % 4), frames = 30;
    auto draw = [&](int labels, const char* prefix, std::vector<FrameSegment>& raw) {
      Segments out;
      for (int k = 0; k < 6; ++k) {
        const int first = static_cast<int>(rng() % frames), length = 1 + static_cast<int>(rng() % 8);
        const int label = k < labels ? k : static_cast<int>(rng() % labels);
        raw.push_back({label, first, first + length});
        out.push_back({std::string(prefix) + std::to_string(label), first * step, (first + length) * step});
      }
      return out;
    };
    std::vector<FrameSegment> refRaw, hypRaw;
    const Segments ref = draw(nRef, "r", refRaw), hyp = draw(nHyp, "h", hypRaw);
    const int totalFrames = 40;
    auto active = [&](const std::vector<FrameSegment>& raw, int label, int frame) {
      return std::any_of(raw.begin(), raw.end(),
                         [&](const FrameSegment& s) { return s.label == label && frame >= s.first && frame < s.last; });
    };
    std::vector<std::vector<int>> overlap(nHyp, std::vector<int>(nRef, 0));
    int missFrames = 0, falseAlarmFrames = 0, refFrames = 0;
    for (int f = 0; f < totalFrames; ++f) {
      int r = 0, h = 0;
      for (int a = 0; a < nRef; ++a) r += active(refRaw, a, f);
      for (int b = 0; b < nHyp; ++b) {
        h += active(hypRaw, b, f);
        for (int a = 0; a < nRef; ++a) overlap[b][a] += active(hypRaw, b, f) && active(refRaw, a, f);
      }
      missFrames += std::max(r - h, 0);
      falseAlarmFrames += std::max(h - r, 0);
      refFrames += r;
    }
    // Best one-to-one total over every assignment of hypothesis labels to distinct columns.
    std::vector<int> columns(std::max(nHyp, nRef));
    for (std::size_t i = 0; i < columns.size(); ++i) columns[i] = static_cast<int>(i);
    int best = 0;
    do {
      int total = 0;
      for (int b = 0; b < nHyp; ++b) {
        if (columns[b] < nRef) total += overlap[b][columns[b]];
      }
      best = std::max(best, total);
    } while (std::next_permutation(columns.begin(), columns.end()));

    const DERResult result = DiarizationDER::compute(ref, hyp, step, 0);
    int mappedTotal = 0;
    for (const auto& [h, r] : result.mapping) mappedTotal += overlap[std::stoi(h.substr(1))][std::stoi(r.substr(1))];
    ASSERT_EQ(mappedTotal, best) << "round " << round;
    ASSERT_DOUBLE_EQ(result.miss, missFrames * step);
    ASSERT_DOUBLE_EQ(result.falseAlarm, falseAlarmFrames * step);
    ASSERT_DOUBLE_EQ(result.totalRefSpeech, refFrames * step);
  }
}

}  // namespace diarization_der_test
}  // namespace
}  // namespace sonveil
