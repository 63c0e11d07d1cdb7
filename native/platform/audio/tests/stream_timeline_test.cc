#include "platform/audio/stream_timeline.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace platform::audio {
namespace {
namespace stream_timeline_test {

using TimePoint = StreamTimeline::TimePoint;

TimePoint at(double seconds) {
  return TimePoint{} + std::chrono::duration_cast<TimePoint::duration>(std::chrono::duration<double>(seconds));
}

// One fragment as a capture stream hands it over: what it holds starts `captured` seconds into
// the recording, it arrives at `arrival`, `backlog` frames already wait behind it.
struct Fragment {
  double captured;
  double arrival;
  size_t backlog = 0;
};

struct Placement {
  double position;   // frames
  double released;   // seconds: when the timeline gave it out
};

// Feeds the fragments in order and asks the timeline again whenever it said it would decide,
// as the capture's timer does.
std::vector<Placement> run(const std::vector<Fragment>& fragments, uint32_t frames, double rate) {
  StreamTimeline timeline(rate, at(0));
  std::vector<Placement> out;
  auto take = [&](double now) {
    for (double p : timeline.place(at(now))) out.push_back({p, now});
  };
  for (const auto& f : fragments) {
    while (auto due = timeline.due()) {
      double d = std::chrono::duration<double>(*due - at(0)).count();
      if (d > f.arrival) break;
      take(d);
    }
    timeline.arrive(at(f.arrival), frames, f.backlog);
    take(f.arrival);
  }
  while (auto due = timeline.due()) take(std::chrono::duration<double>(*due - at(0)).count());
  return out;
}

// A source that delivers in real time for `before` seconds, then stalls for `stall` seconds.
// Of what it should have captured during the stall, the first `kept` seconds come afterwards,
// ten times faster than real time (a server catching up); the rest is lost, and the source
// goes on with fresh sound from where the wall clock is, for two more seconds.
std::vector<Fragment> stalled(double before, double stall, double kept, double fragment) {
  std::vector<Fragment> out;
  double captured = 0;
  for (; captured + fragment <= before + 1e-9; captured += fragment) out.push_back({captured, captured + fragment});
  double arrival = before + stall;
  bool lost = kept < stall;
  double resumeAt = before + kept;
  for (; captured + fragment <= resumeAt + 1e-9; captured += fragment) {
    arrival = std::max(arrival + fragment / 10, captured + fragment);
    out.push_back({captured, arrival});
  }
  if (lost) captured = arrival;
  double end = captured + 2.0;
  for (; captured < end; captured += fragment) {
    // What the server still holds comes at its catch-up pace, the rest as it is captured.
    arrival = lost ? captured + fragment : std::max(arrival + fragment / 10, captured + fragment);
    out.push_back({captured, arrival});
  }
  return out;
}

TEST(StreamTimeline, EveryFragmentLandsAtTheTimeItWasCapturedThroughAnyStall) {
  // Stalls longer than the slack, audio the server kept from none to all of them, two rates and
  // fragment sizes: each fragment is placed once, in order, where it was captured, and is never
  // held back for longer than the decision takes.
  for (double rate : {16000.0, 48000.0}) {
    for (double fragmentSeconds : {0.0075, 0.02}) {
      for (double stall : {0.4, 1.0, 5.0, 35.0}) {
        for (double keptShare : {0.0, 0.5, 1.0}) {
          const auto frames = static_cast<uint32_t>(std::lround(fragmentSeconds * rate));
          const double fragment = frames / rate;
          const auto fragments = stalled(1.0, stall, keptShare * stall, fragment);
          const auto placed = run(fragments, frames, rate);
          const std::string what = "rate " + std::to_string(rate) + ", fragment " + std::to_string(frames) +
                                   ", stall " + std::to_string(stall) + ", kept " + std::to_string(keptShare);
          ASSERT_EQ(placed.size(), fragments.size()) << what;
          for (size_t i = 0; i < placed.size(); ++i) {
            ASSERT_NEAR(placed[i].position, fragments[i].captured * rate, 1.0) << what << ", fragment " << i;
            ASSERT_LE(placed[i].released - fragments[i].arrival, StreamTimeline::kDecide + 1e-9) << what << ", " << i;
          }
        }
      }
    }
  }
}

TEST(StreamTimeline, AShortDelayOrAReaderThatFellBehindIsNoDropout) {
  const double rate = 48000;
  const uint32_t frames = 960;
  const double fragment = frames / rate;
  struct Case {
    const char* what;
    std::vector<Fragment> fragments;
  };
  std::vector<Fragment> jitter, reader;
  double arrival = 0;
  for (int i = 0; i < 50; ++i) {
    // Twice delivery halts for 0.2 s, and what waited comes together after it.
    arrival = std::max(arrival, (i + 1) * fragment + ((i == 10 || i == 30) ? 0.2 : 0));
    jitter.push_back({i * fragment, arrival});
  }
  for (int i = 0; i < 50; ++i) {
    // The reader was held up for a second: what waited comes at once, the rest behind it.
    double arrival = std::max((i + 1) * fragment, 1.0);
    size_t backlog = arrival == 1.0 ? static_cast<size_t>(std::lround((1.0 - (i + 1) * fragment) * rate)) : 0;
    reader.push_back({i * fragment, arrival, backlog});
  }
  for (const auto& c : std::vector<Case>{{"delivery jitter", jitter}, {"a reader held up", reader}}) {
    auto placed = run(c.fragments, frames, rate);
    ASSERT_EQ(placed.size(), c.fragments.size()) << c.what;
    for (size_t i = 0; i < placed.size(); ++i) {
      EXPECT_NEAR(placed[i].position, c.fragments[i].captured * rate, 1.0) << c.what << ", " << i;
      // Nothing waits for a decision.
      EXPECT_EQ(placed[i].released, c.fragments[i].arrival) << c.what << ", " << i;
    }
  }
}

TEST(StreamTimeline, HeldFragmentsAreDecidedByTheirDeadlineWithoutFurtherArrivals) {
  const double rate = 16000;
  StreamTimeline timeline(rate, at(0));
  timeline.arrive(at(0.1), 1600, 0);
  EXPECT_EQ(timeline.place(at(0.1)), std::vector<double>{0});
  // One fragment after a second of nothing, and then nothing more.
  timeline.arrive(at(1.2), 1600, 0);
  EXPECT_TRUE(timeline.place(at(1.2)).empty());
  EXPECT_EQ(timeline.held(), 1u);
  ASSERT_TRUE(timeline.due());
  EXPECT_EQ(*timeline.due(), at(1.2 + StreamTimeline::kDecide));
  EXPECT_TRUE(timeline.place(at(1.3)).empty());
  // A dropout: the fragment lies where the wall clock put it.
  auto placed = timeline.place(*timeline.due());
  ASSERT_EQ(placed.size(), 1u);
  EXPECT_NEAR(placed[0], 1.1 * rate, 1.0);
  EXPECT_FALSE(timeline.due());
}

}  // namespace stream_timeline_test
}  // namespace
}  // namespace platform::audio
