#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <optional>
#include <stdexcept>
#include <vector>

#include "sonveil/vad/streaming_detection.h"

namespace sonveil {
namespace {
namespace streaming_detection_test {

using Kind = VadStreamEvent::Kind;

VadSegmentationConfig streamConfig(double minSilence, double padding,
                                   std::optional<float> negative = std::nullopt) {
  return VadSegmentationConfig(0.15, minSilence, 14.0, padding, 0.3f, negative, 0.15f, 0.098,
                               true);
}

struct Expected {
  std::size_t chunk;
  Kind kind;
  std::int64_t position;
};

// Feeds 4096-sample chunks with the given probabilities through the decision step and
// collects the events with their chunk index.
std::vector<Expected> run(const std::vector<float>& probabilities,
                          const VadSegmentationConfig& config, VadStreamState* finalState = nullptr,
                          std::int64_t chunk = 4096) {
  VadStreamState state = VadStreamState::initial();
  std::vector<Expected> events;
  for (std::size_t i = 0; i < probabilities.size(); ++i) {
    const VadStreamResult result = streamingStateMachine(
        probabilities[i], chunk, state.modelState, state, config, 0.85f, false, 1);
    EXPECT_EQ(std::memcmp(&result.probability, &probabilities[i], sizeof(float)), 0);
    if (result.event) {
      EXPECT_FALSE(result.event->time.has_value());
      events.push_back({i, result.event->kind, result.event->sampleIndex});
    }
    state = result.state;
  }
  if (finalState) *finalState = state;
  return events;
}

bool operator==(const Expected& a, const Expected& b) {
  return a.chunk == b.chunk && a.kind == b.kind && a.position == b.position;
}

void PrintTo(const Expected& e, std::ostream* os) {
  *os << "{chunk " << e.chunk << (e.kind == Kind::speechStart ? " start " : " end ")
      << e.position << "}";
}

TEST(StreamingStateMachine, EventsFromProbabilityLists) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    const char* name;
    std::vector<float> probabilities;
    VadSegmentationConfig config;
    std::vector<Expected> events;
    bool triggeredAtEnd;
    std::optional<std::int64_t> markAtEnd;
  };
  const VadSegmentationConfig recorder = streamConfig(0.6, 0.15);
  const std::vector<Case> cases = {
      {"first chunk speech clamps start at 0", {0.9f}, streamConfig(0.75, 0.1),
       {{0, Kind::speechStart, 0}}, true, std::nullopt},
      {"speech on the third chunk", {0.1f, 0.1f, 0.9f}, recorder,
       {{2, Kind::speechStart, 5792}}, true, std::nullopt},
      // Silence from chunk 10 (position 40960): mark 45056, end on chunk 13.
      {"end on the fourth silent chunk",
       {0.1f, 0.1f, 0.1f, 0.1f, 0.1f, 0.1f, 0.1f, 0.1f, 0.9f, 0.9f, 0.1f, 0.1f, 0.1f, 0.1f},
       recorder,
       {{8, Kind::speechStart, 32768 - 2400}, {13, Kind::speechEnd, 43360}},
       false,
       std::nullopt},
      {"between-threshold chunks neither cancel nor complete a silence",
       {0.9f, 0.1f, 0.75f, 0.8f, 0.75f, 0.1f}, recorder,
       {{0, Kind::speechStart, 0}, {5, Kind::speechEnd, 8192 + 2400 - 4096}}, false,
       std::nullopt},
      {"speech chunk clears the pending mark", {0.9f, 0.1f, 0.75f, 0.9f, 0.1f}, recorder,
       {{0, Kind::speechStart, 0}}, true, 20480},
      {"NaN changes nothing", {nan, 0.9f, nan, 0.1f}, recorder,
       {{1, Kind::speechStart, 4096 - 2400}}, true, 16384},
      {"silence outside speech is ignored", {0.1f, 0.1f}, recorder, {}, false, std::nullopt},
      {"zero minimum silence ends on the first silent chunk", {0.9f, 0.1f},
       streamConfig(0, 0.15),
       {{0, Kind::speechStart, 0}, {1, Kind::speechEnd, 8192 + 2400 - 4096}}, false,
       std::nullopt},
      // Speech threshold 0.55, negative 0.4 whatever the runner's threshold.
      {"explicit negative threshold", {0.6f, 0.5f, 0.3f}, streamConfig(0, 0, 0.4f),
       {{0, Kind::speechStart, 0}, {2, Kind::speechEnd, 8192}}, false, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    VadStreamState state;
    EXPECT_EQ(run(c.probabilities, c.config, &state), c.events);
    EXPECT_EQ(state.triggered, c.triggeredAtEnd);
    EXPECT_EQ(state.tempEndSample, c.markAtEnd);
    EXPECT_EQ(state.processedSamples, static_cast<std::int64_t>(c.probabilities.size()) * 4096);
  }
}

TEST(StreamingStateMachine, CarriesModelStateAndChunkLength) {
  VadState model = VadState::initial();
  model.hiddenState[0] = 0.5f;
  VadStreamState state = VadStreamState::initial();
  state.processedSamples = 8192;
  const VadStreamResult result = streamingStateMachine(0.9f, 1000, model, state,
                                                       streamConfig(0.6, 0.15), 0.85f, true, 2);
  EXPECT_EQ(result.state.modelState, model);
  EXPECT_EQ(result.state.processedSamples, 9192);
  ASSERT_TRUE(result.event.has_value());
  EXPECT_EQ(result.event->sampleIndex, 5792);
  ASSERT_TRUE(result.event->time.has_value());
  EXPECT_DOUBLE_EQ(*result.event->time, 0.36);
}

TEST(StreamingStateMachine, EventTimeRounding) {
  EXPECT_DOUBLE_EQ(roundedEventTime(5792, 2), 0.36);
  EXPECT_DOUBLE_EQ(roundedEventTime(5792, 1), 0.4);
  EXPECT_DOUBLE_EQ(roundedEventTime(8000, 0), 1.0);  // 0.5 rounds away from zero
  EXPECT_DOUBLE_EQ(roundedEventTime(5792, 3), 0.362);
}

TEST(StreamingStateMachine, RefusesDurationsThatAreNotSampleCounts) {
  VadSegmentationConfig config = streamConfig(0.6, 0.15);
  config.speechPadding = std::numeric_limits<double>::infinity();
  EXPECT_THROW(streamingStateMachine(0.9f, 4096, VadState::initial(), VadStreamState::initial(),
                                     config, 0.85f, false, 1),
               std::out_of_range);
  config = streamConfig(0.6, 0.15);
  config.minSilenceDuration = 1e300;
  EXPECT_THROW(streamingStateMachine(0.1f, 4096, VadState::initial(), VadStreamState::initial(),
                                     config, 0.85f, false, 1),
               std::out_of_range);
}

}  // namespace streaming_detection_test
}  // namespace
}  // namespace sonveil
