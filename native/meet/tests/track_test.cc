#include "meet/track.h"

#include <gtest/gtest.h>
#include <sndfile.h>

#include <cmath>
#include <condition_variable>
#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <future>
#include <mutex>
#include <random>

#include "meet/tests/recorder_test_support.h"
#include "platform/concurrency/clock.h"

namespace orvik::meet {
namespace {
namespace track_test {

using testing::EventCapture;
using testing::ScriptedModel;
using testing::TempDir;

std::vector<float> readWav(const std::filesystem::path& path, SF_INFO* infoOut = nullptr) {
  SF_INFO info{};
  SNDFILE* f = sf_open(path.c_str(), SFM_READ, &info);
  if (!f) return {};
  std::vector<float> samples(static_cast<size_t>(info.frames));
  sf_readf_float(f, samples.data(), info.frames);
  sf_close(f);
  if (infoOut) *infoOut = info;
  return samples;
}

// A mono 16 kHz buffer whose samples are `value`.
sonveil::AudioPCMBuffer constant(uint32_t frames, float value, double rate = 16000) {
  return sonveil::AudioPCMBuffer::fromChannels({std::vector<float>(frames, value)}, rate);
}

// Samples that name their own input frame: frame i holds i / 100000.
sonveil::AudioPCMBuffer indexed(int64_t from, uint32_t frames) {
  std::vector<float> v(frames);
  for (uint32_t i = 0; i < frames; ++i) v[i] = static_cast<float>(from + i) / 100000.f;
  return sonveil::AudioPCMBuffer::fromChannels({v}, 16000);
}

size_t zeroRun(const std::vector<float>& s, size_t from) {
  size_t n = 0;
  while (from + n < s.size() && s[from + n] == 0.f) ++n;
  return n;
}

class TrackTest : public ::testing::Test {
 protected:
  std::unique_ptr<Track> make(const char* name = "me") {
    return std::make_unique<Track>(name, dir_.path(), readySpeechModel(model_), clock_);
  }
  TempDir dir_;
  EventCapture events_;
  std::shared_ptr<ScriptedModel> model_ = std::make_shared<ScriptedModel>();
  platform::ManualClock clock_;
};

TEST_F(TrackTest, GapsAreFilledOnlyStrictlyBetweenFiveMillisecondsAndThirtySeconds) {
  struct Case {
    const char* what;
    double gapFrames;  // input frames at 16 kHz between the two buffers
    int64_t silence;
  };
  const std::vector<Case> cases{
      {"on time", 0, 0},          {"exactly 5 ms", 80, 0},     {"just over 5 ms", 81, 81},
      {"half a second", 8000, 8000}, {"exactly 30 s", 480000, 0}, {"a jump past 30 s", 600000, 0},
      {"clock went back", -5000, 0},
  };
  for (const auto& c : cases) {
    TempDir dir;
    auto track = std::make_unique<Track>("them", dir.path(), readySpeechModel(model_), clock_);
    track->add(constant(1600, 0.5f), 1000.0);
    track->add(constant(1600, 0.25f), 1000.0 + 1600 + c.gapFrames);
    EXPECT_DOUBLE_EQ(track->gaps(), c.silence > 0 ? c.gapFrames / 16000 : 0.0) << c.what;
    track->finish();
    auto s = readWav(dir.path() / "them.wav");
    ASSERT_EQ(s.size(), 3200u + c.silence) << c.what;
    EXPECT_EQ(zeroRun(s, 1600), static_cast<size_t>(c.silence)) << c.what;
    EXPECT_NEAR(s[1600 + c.silence], 0.25f, 1e-4) << c.what;
  }
}

TEST_F(TrackTest, AGapAt48kHzIsWrittenInBlocksOfOneSecondAtMost) {
  auto track = make();
  track->add(constant(1024, 0.5f, 48000), 0.0);
  track->add(constant(1024, 0.5f, 48000), 1024 + 2.5 * 48000);
  EXPECT_DOUBLE_EQ(track->gaps(), 2.5);
  auto [peak, secs] = track->level();
  // The resampler may hold the input frames back, but the silence is exact: 40000 frames.
  EXPECT_GE(secs * 16000, 40000);
  EXPECT_LE(secs * 16000, 40000 + 2 * 1024 / 3.0);
  track->finish();
  auto s = readWav(dir_.path() / "me.wav");
  size_t run = 0;
  for (size_t i = 0; i < s.size(); ++i) run = std::max(run, zeroRun(s, i)), i += zeroRun(s, i);
  EXPECT_GE(run, 40000u);
  EXPECT_LT(run, 40100u);
}

// A 300 Hz tone at `rate` from input frame `from`: the same tone at any rate.
std::vector<float> tone(double rate, size_t from, size_t frames) {
  std::vector<float> v(frames);
  for (size_t i = 0; i < frames; ++i) v[i] = 0.5f * static_cast<float>(std::sin(2 * M_PI * 300 * (from + i) / rate));
  return v;
}

TEST_F(TrackTest, ResampledInputLandsWholeAndInPlaceWhateverTheBufferSizes) {
  // How a 48 kHz monitor hands its frames over: whole 20 ms fragments, fragments split at the
  // server's memory block edges (a frame or a few, then the rest), and large blocks.
  struct Case {
    const char* what;
    std::vector<uint32_t> pattern;
  };
  const std::vector<Case> cases{
      {"20 ms fragments", {960}}, {"split fragments", {1, 959, 3, 957, 180, 780}}, {"large blocks", {8192}}};
  const size_t total = 2 * 48000;
  for (const auto& c : cases) {
    TempDir dir;
    auto track = std::make_unique<Track>("them", dir.path(), readySpeechModel(model_), clock_);
    size_t at = 0;
    for (size_t k = 0; at < total; ++k) {
      auto n = static_cast<uint32_t>(std::min<size_t>(c.pattern[k % c.pattern.size()], total - at));
      track->add(sonveil::AudioPCMBuffer::fromChannels({tone(48000, at, n)}, 48000), static_cast<double>(at));
      at += n;
    }
    EXPECT_EQ(track->gaps(), 0.0) << c.what;
    track->finish();
    auto s = readWav(dir.path() / "them.wav");
    ASSERT_NEAR(static_cast<double>(s.size()), 32000.0, 2.0) << c.what;
    auto ref = tone(16000, 0, 32000);
    double worst = 0;
    for (size_t i = 100; i + 100 < s.size(); ++i) worst = std::max(worst, std::fabs(double(s[i]) - ref[i]));
    EXPECT_LT(worst, 1e-3) << c.what;
  }
}

TEST_F(TrackTest, AtAGapTheResamplerHandsOverWhatCameBeforeTheSilence) {
  auto track = make();
  track->add(sonveil::AudioPCMBuffer::fromChannels({tone(48000, 0, 4800)}, 48000), 0.0);
  track->add(sonveil::AudioPCMBuffer::fromChannels({tone(48000, 4800, 4800)}, 48000), 4800 + 0.5 * 48000);
  EXPECT_DOUBLE_EQ(track->gaps(), 0.5);
  track->finish();
  auto s = readWav(dir_.path() / "me.wav");
  ASSERT_NEAR(static_cast<double>(s.size()), 1600 + 8000 + 1600, 2.0);
  // The tone reaches the gap's start, the silence is exact, the tone resumes after it.
  auto before = tone(16000, 0, 1600);
  for (size_t i = 100; i < 1590; ++i) ASSERT_NEAR(s[i], before[i], 1e-3) << i;
  size_t silentFrom = 1600;
  while (silentFrom > 0 && s[silentFrom - 1] == 0.f) --silentFrom;
  EXPECT_GE(silentFrom, 1595u);
  EXPECT_GE(zeroRun(s, silentFrom), 8000u);
  EXPECT_LT(zeroRun(s, silentFrom), 8010u);
}

TEST_F(TrackTest, UntimedBuffersAndFormatChangesSkipTheGapCheck) {
  auto track = make();
  track->add(constant(1600, 0.5f), 0.0);
  track->add(constant(1600, 0.5f), std::nullopt);
  track->add(constant(1600, 0.5f), 50000.0);  // no check: the last buffer had no time
  // Stereo at the same rate: a new format, so no check either, and both channels count.
  auto stereo = sonveil::AudioPCMBuffer::fromChannels(
      {std::vector<float>(1600, 0.2f), std::vector<float>(1600, 0.6f)}, 16000, true);
  track->add(std::move(stereo), 90000.0);
  EXPECT_EQ(track->gaps(), 0.0);
  track->finish();
  auto s = readWav(dir_.path() / "me.wav");
  ASSERT_EQ(s.size(), 6400u);
  EXPECT_NEAR(s[4800], 0.4f, 1e-4);
  EXPECT_NEAR(s[6399], 0.4f, 1e-4);
}

TEST_F(TrackTest, PauseFlushesTheRunnerAndTheNextChunkStartsAtTheResumeFrame) {
  auto track = make();
  track->add(indexed(0, 10000), 0.0);
  track->setPaused(true);
  track->add(indexed(10000, 5000), 10000.0);  // dropped
  track->setPaused(false);
  track->add(indexed(20000, 5000), 20000.0);   // no gap filled across the pause
  EXPECT_EQ(track->gaps(), 0.0);
  EXPECT_DOUBLE_EQ(track->level().second, 15000 / 16000.0);
  track->finish();
  auto fed = model_->fed();
  // Two chunks of 4096, the pause's flush resets the detector (the 1808 samples in hand never
  // reach it), then one chunk made of what followed the resume, then the final flush.
  ASSERT_EQ(fed.size(), 5u);
  EXPECT_FLOAT_EQ(fed[0].first, 0.f);
  EXPECT_FLOAT_EQ(fed[1].first, 4096 / 100000.f);
  EXPECT_TRUE(fed[2].reset);
  EXPECT_EQ(fed[3].size, 4096u);
  EXPECT_FLOAT_EQ(fed[3].first, 20000 / 100000.f);
  EXPECT_TRUE(fed[4].reset);
  EXPECT_EQ(readWav(dir_.path() / "me.wav").size(), 15000u);
}

TEST_F(TrackTest, PiecesAreTimedOnTheTrackAcrossAPause) {
  model_->script[0] = {testing::startAt(0)};
  auto track = make();
  track->add(constant(16000, 0.5f), 0.0);
  track->setPaused(true);  // closes the piece at 1.0 s
  track->setPaused(false);
  track->finish();
  EXPECT_EQ(events_.lines(), (std::vector<std::string>{R"({"piece":{"end":1.0,"side":"me","start":0.0}})"}));
}

TEST_F(TrackTest, ANewCaptureClockBridgesTheRestartByArrivalTime) {
  auto track = make();
  track->add(constant(1600, 0.5f), 5000.0, 1);  // arrives at 0
  clock_.advance(std::chrono::milliseconds(100));
  track->add(constant(1600, 0.5f), 6600.0, 1);  // arrives at 0.1 s
  // The microphone restarts on another device with a clock of its own that reads far ahead;
  // its first buffer (0.1 s long) arrives 0.6 s after the last one: 0.5 s were not captured.
  clock_.advance(std::chrono::milliseconds(600));
  track->add(constant(1600, 0.25f), 987654.0, 2);
  clock_.advance(std::chrono::milliseconds(100));
  track->add(constant(1600, 0.25f), 987654.0 + 1600, 2);
  EXPECT_NEAR(track->gaps(), 0.5, 1e-9);
  track->finish();
  auto s = readWav(dir_.path() / "me.wav");
  ASSERT_EQ(s.size(), 4 * 1600u + 8000u);
  EXPECT_EQ(zeroRun(s, 3200), 8000u);
}

// A file that holds its samples in memory and has no room while `full` is set, except for
// `room` more samples (a write cut short).
class FlakyFile : public SampleFile {
 public:
  struct State {
    std::mutex mutex;
    std::vector<float> data;
    size_t appends = 0;
    bool full = false;
    size_t room = 0;
    bool blocked = false;  // writes wait until it is cleared
    std::condition_variable unblocked;
  };
  explicit FlakyFile(std::shared_ptr<State> state) : state_(std::move(state)) {}
  size_t append(const float* samples, size_t n, std::string& error) override {
    std::unique_lock lock(state_->mutex);
    state_->unblocked.wait(lock, [&] { return !state_->blocked; });
    ++state_->appends;
    size_t take = state_->full ? std::min(n, state_->room) : n;
    if (state_->full) state_->room -= take;
    state_->data.insert(state_->data.end(), samples, samples + take);
    if (take < n) error = "No space left on device";
    return take;
  }
  void close() override {}

 private:
  std::shared_ptr<State> state_;
};

class TrackWrites : public TrackTest {
 protected:
  std::unique_ptr<Track> make() {
    return std::make_unique<Track>("me", dir_.path() / "me.wav", std::make_unique<FlakyFile>(file_),
                                   readySpeechModel(model_), clock_);
  }
  // Adds frames [from, from + 1600) and waits until the track has handled them and their
  // writes are done.
  void add(Track& track, int64_t from) {
    track.add(indexed(from, 1600), static_cast<double>(from));
    track.gaps();
  }
  void setFull(bool full, size_t room = 0) {
    std::lock_guard lock(file_->mutex);
    file_->full = full;
    file_->room = room;
  }
  std::shared_ptr<FlakyFile::State> file_ = std::make_shared<FlakyFile::State>();
};

TEST_F(TrackWrites, AStretchThatFailedIsWrittenAsSilenceOnceThereIsRoomWithOneWarningAStretch) {
  auto track = make();
  add(*track, 0);
  setFull(true, 100);  // the next write gets 100 samples in, then nothing fits
  add(*track, 1600);
  add(*track, 3200);
  setFull(false);
  add(*track, 4800);
  setFull(true);
  add(*track, 6400);
  setFull(false);
  add(*track, 8000);
  EXPECT_DOUBLE_EQ(track->level().second, 9600 / 16000.0);
  EXPECT_DOUBLE_EQ(track->gaps(), (1500 + 1600 + 1600) / 16000.0);
  track->finish();

  // The file keeps the recording's time: each sample at its own frame, silence for the rest.
  std::vector<float> expected;
  auto put = [&](int64_t from, size_t n) {
    for (size_t i = 0; i < n; ++i) expected.push_back(static_cast<float>(from + i) / 100000.f);
  };
  put(0, 1700);
  expected.insert(expected.end(), 3100, 0.f);
  put(4800, 1600);
  expected.insert(expected.end(), 1600, 0.f);
  put(8000, 1600);
  EXPECT_EQ(file_->data, expected);
  EXPECT_EQ(events_.lines(), (std::vector<std::string>(2, R"({"warn":"me: write failed: No space left on device"})")));
  // The detector got every sample, written or not.
  auto fed = model_->fed();
  ASSERT_GE(fed.size(), 2u);
  EXPECT_FLOAT_EQ(fed[1].first, 4096 / 100000.f);
}

// Capture cycles of 20 ms reach the worker and the file half a second at a time, and
// whatever is asked of the track next (here the level) sees every cycle handed over before it.
TEST_F(TrackWrites, CaptureCyclesReachTheFileHalfASecondAtATimeInOrder) {
  for (uint32_t cycle : {160u, 320u, 1000u}) {
    file_ = std::make_shared<FlakyFile::State>();
    auto track = make();
    const uint32_t cycles = 16000 / cycle;
    for (uint32_t i = 0; i < cycles; ++i) track->add(indexed(i * cycle, cycle), static_cast<double>(i * cycle));
    EXPECT_DOUBLE_EQ(track->level().second, cycles * cycle / 16000.0) << cycle;
    track->gaps();  // and the writes are done
    std::vector<float> expected;
    for (uint32_t i = 0; i < cycles * cycle; ++i) expected.push_back(static_cast<float>(i) / 100000.f);
    std::lock_guard lock(file_->mutex);
    EXPECT_EQ(file_->data, expected) << cycle;
    // One write per half second, and one for what was left when the level was asked.
    EXPECT_LE(file_->appends, 3u) << cycle;
  }
}

// The disk blocks every write for a while: capture, the level and the stop's fill go on at
// once, and the file gets all of it, in place, once the disk is back.
TEST_F(TrackWrites, ADiskThatBlocksHoldsUpNeitherCaptureNorTheLevelNorTheStop) {
  auto track = make();
  track->startNow();
  {
    std::lock_guard lock(file_->mutex);
    file_->blocked = true;
  }
  auto withoutTheDisk = std::async(std::launch::async, [&] {
    for (int64_t i = 0; i < 70; ++i) {
      track->add(indexed(i * 1600, 1600), static_cast<double>(i * 1600), 1, clock_.now());
      clock_.advance(std::chrono::milliseconds(100));
    }
    double secs = track->level().second;
    // Nothing came for the last 2 s before the stop.
    clock_.advance(std::chrono::seconds(2));
    track->fillTo(clock_.now(), 0.25);
    return std::max(secs, track->level().second);
  });
  bool done = withoutTheDisk.wait_for(std::chrono::seconds(20)) == std::future_status::ready;
  {
    std::lock_guard lock(file_->mutex);
    file_->blocked = false;
  }
  file_->unblocked.notify_all();
  ASSERT_TRUE(done) << "capture waited for the disk";
  EXPECT_DOUBLE_EQ(withoutTheDisk.get(), 9.0);
  EXPECT_NEAR(track->gaps(), 2.0, 1e-9);
  track->finish();
  std::vector<float> expected;
  for (int64_t i = 0; i < 70 * 1600; ++i) expected.push_back(static_cast<float>(i) / 100000.f);
  expected.insert(expected.end(), 2 * 16000, 0.f);
  std::lock_guard lock(file_->mutex);
  EXPECT_EQ(file_->data, expected);
}

TEST_F(TrackWrites, FinishingPaysWhatIsStillOwedIfThereIsRoomThen) {
  for (bool roomAtEnd : {true, false}) {
    file_ = std::make_shared<FlakyFile::State>();
    auto track = make();
    add(*track, 0);
    setFull(true);
    add(*track, 1600);
    setFull(!roomAtEnd);
    track->finish();
    // Without room the file simply ends where writing stopped; no second warning.
    EXPECT_EQ(file_->data.size(), roomAtEnd ? 3200u : 1600u) << roomAtEnd;
    EXPECT_DOUBLE_EQ(track->gaps(), 0.1) << roomAtEnd;
  }
  EXPECT_EQ(events_.lines().size(), 2u);
}

TEST_F(TrackTest, TheFileStartsWhenTheRecordingStartsNotWhenSoundFirstComes) {
  struct Case {
    const char* what;
    std::optional<std::chrono::milliseconds> captured;  // from the start; else by arrival
    size_t silence;
  };
  // The first buffer (0.1 s) arrives 0.3 s after the start: captured at 0.2 s by its arrival,
  // or when the system says it was.
  const std::vector<Case> cases{{"by arrival", std::nullopt, 3200}, {"as the system says", std::chrono::milliseconds(250), 4000}};
  for (const auto& c : cases) {
    TempDir dir;
    auto track = std::make_unique<Track>("me", dir.path(), readySpeechModel(model_), clock_);
    auto start = clock_.now();
    track->startNow();
    clock_.advance(std::chrono::milliseconds(300));
    std::optional<platform::Clock::time_point> captured;
    if (c.captured) captured = start + *c.captured;
    track->add(constant(1600, 0.5f), 1000.0, 1, captured);
    // Nothing was lost: no gap.
    EXPECT_EQ(track->gaps(), 0.0) << c.what;
    track->finish();
    auto s = readWav(dir.path() / "me.wav");
    ASSERT_EQ(s.size(), c.silence + 1600) << c.what;
    EXPECT_EQ(zeroRun(s, 0), c.silence) << c.what;
  }
  // Paused before the first sound: the time until the pause is silence, the pause is absent.
  auto track = make();
  track->startNow();
  clock_.advance(std::chrono::milliseconds(200));
  track->setPaused(true);
  clock_.advance(std::chrono::seconds(1));
  track->setPaused(false);
  track->add(constant(1600, 0.5f), 1000.0, 1);
  track->finish();
  auto s = readWav(dir_.path() / "me.wav");
  ASSERT_EQ(s.size(), 3200u + 1600);
  EXPECT_EQ(zeroRun(s, 0), 3200u);
}

TEST_F(TrackTest, ACaptureThatWasLostIsFilledUpToNowAsAGap) {
  struct Case {
    const char* what;
    std::chrono::milliseconds since;  // the last buffer's end
    double after;                     // what counts as lost
    double gap;
    bool delivered = true;  // a buffer came before, or nothing since the recording started
  };
  const std::vector<Case> cases{{"lost for 2 s", std::chrono::milliseconds(2000), 0, 2.0},
                                {"behind by more than asked", std::chrono::milliseconds(400), 0.25, 0.4},
                                {"within what delivery takes", std::chrono::milliseconds(100), 0.25, 0},
                                // The whole recording is missing, however short.
                                {"never delivered", std::chrono::milliseconds(1200), 0.25, 1.2, false},
                                {"never delivered in a short recording", std::chrono::milliseconds(100), 0.25, 0.1, false}};
  for (const auto& c : cases) {
    TempDir dir;
    auto track = std::make_unique<Track>("me", dir.path(), readySpeechModel(model_), clock_);
    track->startNow();
    if (c.delivered) track->add(constant(1600, 0.5f), 0.0, 1);  // ends on arrival
    const double before = c.delivered ? 0.1 : 0;
    clock_.advance(c.since);
    track->fillTo(clock_.now(), c.after);
    EXPECT_NEAR(track->gaps(), c.gap, 1e-9) << c.what;
    EXPECT_NEAR(track->level().second, before + c.gap, 1e-9) << c.what;
    track->finish();
    EXPECT_EQ(readWav(dir.path() / "me.wav").size(), static_cast<size_t>(std::lround((before + c.gap) * 16000))) << c.what;
  }
}

// A sound server that stalls for half a minute or more: the jump in the sample clock is
// believed as far as the steady clock saw the time pass, never further.
TEST_F(TrackTest, AJumpOfHalfAMinuteOrMoreIsFilledAsFarAsTheTimeReallyPassed) {
  struct Case {
    const char* what;
    double jump;    // seconds the sample clock moved on past the buffer before
    double passed;  // seconds the steady clock moved on
    double gap;
  };
  const std::vector<Case> cases{{"a 35 s stall", 35, 35, 35},
                                {"a device clock that leapt minutes for 40 s away", 600, 40, 40},
                                {"a device clock that leapt with no time passing", 35, 0, 0}};
  for (const auto& c : cases) {
    TempDir dir;
    auto track = std::make_unique<Track>("them", dir.path(), readySpeechModel(model_), clock_);
    auto start = clock_.now();
    auto seconds = [](double s) { return std::chrono::duration_cast<platform::Clock::duration>(std::chrono::duration<double>(s)); };
    track->add(constant(1600, 0.5f), 0.0, 1, start);
    track->add(constant(1600, 0.25f), 1600 + c.jump * 16000, 1, start + seconds(0.1 + c.passed));
    EXPECT_NEAR(track->gaps(), c.gap, 1e-6) << c.what;
    track->finish();
    auto s = readWav(dir.path() / "them.wav");
    EXPECT_EQ(s.size(), 3200u + static_cast<size_t>(c.gap * 16000)) << c.what;
    EXPECT_EQ(zeroRun(s, 1600), static_cast<size_t>(c.gap * 16000)) << c.what;
  }
}

// The tap moving to another output starts its new capture before the old one ends: what both
// heard is in the file once, so the side keeps its time.
TEST_F(TrackTest, ANewCaptureThatOverlapsTheOldOneStartsWhereTheOldOneEnded) {
  auto track = make("them");
  auto start = clock_.now();
  track->add(constant(1600, 0.5f), 0.0, 1, start);
  track->add(constant(1600, 0.25f), 777.0, 2, start + std::chrono::milliseconds(50));
  track->add(constant(1600, 0.25f), 777.0 + 1600, 2, start + std::chrono::milliseconds(150));
  EXPECT_EQ(track->gaps(), 0.0);
  track->finish();
  auto s = readWav(dir_.path() / "them.wav");
  // 0.1 s, then the new capture from 0.1 s on: its first 50 ms were heard already.
  ASSERT_EQ(s.size(), 1600u + 800u + 1600u);
  EXPECT_NEAR(s[1599], 0.5f, 1e-4);
  EXPECT_NEAR(s[1600], 0.25f, 1e-4);
}

// The default output flaps: each new capture of the tap starts a little before the old one
// ended (what both heard, over one or several of its buffers) or a little after (a hole), by
// less than a fragment or more. Each frame of the call lands at its own time, once: the side
// neither gains nor loses time however often the output changes, and every hole is silence
// counted as a gap.
TEST_F(TrackTest, AnOutputThatFlapsLeavesEveryFrameAtItsTimeOnce) {
  // Frame i of the call holds a value that tells it from its neighbours in the 16-bit file
  // (never 0, so silence shows).
  auto value = [](int64_t i) { return static_cast<float>(i % 1000 + 1) / 2000.f; };
  for (uint32_t fragment : {120u, 320u, 1600u}) {
    TempDir dir;
    auto track = std::make_unique<Track>("them", dir.path(), readySpeechModel(model_), clock_);
    auto start = clock_.now();
    auto at = [&](int64_t frame) {
      return start + std::chrono::duration_cast<platform::Clock::duration>(std::chrono::duration<double>(frame / 16000.0));
    };
    std::mt19937 rng(fragment);
    std::uniform_int_distribution<int> shift(-400, 80);  // 25 ms over, 5 ms apart
    std::vector<float> expected;
    double holes = 0;
    int64_t from = 0;
    const CaptureClock captures = 60;
    for (CaptureClock clock = 1; clock <= captures; ++clock) {
      int64_t length = 2000 + clock * 37;
      // This capture's buffers, on a frame clock of its own.
      for (int64_t i = from; i < from + length; i += fragment) {
        auto n = static_cast<uint32_t>(std::min<int64_t>(fragment, from + length - i));
        std::vector<float> v(n);
        for (uint32_t k = 0; k < n; ++k) v[k] = value(i + k);
        track->add(sonveil::AudioPCMBuffer::fromChannels({v}, 16000), 1e6 * clock + (i - from), clock, at(i));
      }
      // What the file holds of it: what no earlier capture gave.
      for (int64_t i = std::max<int64_t>(from, static_cast<int64_t>(expected.size())); i < from + length; ++i) expected.push_back(value(i));
      int64_t next = from + length + shift(rng);
      // (A hole after the last capture is none: nothing follows it.)
      if (next > from + length && clock < captures) {
        holes += (next - from - length) / 16000.0;
        expected.insert(expected.end(), static_cast<size_t>(next - from - length), 0.f);
      }
      from = std::max<int64_t>(next, 0);
    }
    EXPECT_NEAR(track->gaps(), holes, 1e-6) << fragment;
    track->finish();
    auto s = readWav(dir.path() / "them.wav");
    ASSERT_EQ(s.size(), expected.size()) << fragment;
    size_t wrong = 0;
    for (size_t i = 0; i < s.size(); ++i) wrong += std::fabs(s[i] - expected[i]) > 1e-4f;
    EXPECT_EQ(wrong, 0u) << fragment;
  }
}

// A Bluetooth headset takes over: the 48 kHz capture ends and a 16 kHz one goes on from the
// same moment. What the resampler still held of the old capture is written, not lost, so the
// side keeps its time.
TEST_F(TrackTest, AFormatChangeLosesNothingTheOldConverterHeld) {
  auto track = make("them");
  auto start = clock_.now();
  track->add(sonveil::AudioPCMBuffer::fromChannels({tone(48000, 0, 24000)}, 48000), 0.0, 1, start);
  track->add(sonveil::AudioPCMBuffer::fromChannels({tone(16000, 8000, 8000)}, 16000), 5.0, 2,
             start + std::chrono::milliseconds(500));
  EXPECT_EQ(track->gaps(), 0.0);
  track->finish();
  auto s = readWav(dir_.path() / "them.wav");
  ASSERT_NEAR(static_cast<double>(s.size()), 16000.0, 1.0);
  auto ref = tone(16000, 0, 16000);
  double worst = 0;
  for (size_t i = 100; i + 100 < s.size(); ++i) worst = std::max(worst, std::fabs(double(s[i]) - ref[i]));
  // The edge between the two captures rings a little (each resampler saw silence beyond it).
  EXPECT_LT(worst, 0.05);
}

// How the old and the new capture of a switch heard the stretch they share.
enum class Shared {
  moved,       // the call left the old output for the new one somewhere in it
  same,        // both heard the call
  oldQuieter,  // the old output played it more quietly
  oldLouder,
};

const char* nameOf(Shared s) {
  switch (s) {
    case Shared::moved: return "moved";
    case Shared::same: return "same";
    case Shared::oldQuieter: return "old quieter";
    case Shared::oldLouder: return "old louder";
  }
  return "?";
}

// One capture of a flapping output: frames [from, end) of the call's time, on a clock of its
// own, and how it shares its start and its end with its neighbours (`moveIn`, `moveOut`: the
// frame at which the call moved, for a moved stretch).
struct Capture {
  int64_t from = 0, end = 0;
  Shared in = Shared::same, out = Shared::same;
  int64_t moveIn = 0, moveOut = 0;
  int64_t sharedUntil = 0;  // the end of the previous capture, where it reaches into this one
  int64_t sharedFrom = 0;   // the start of the next capture, where it reaches into this one
};

// Captures with an overlap of up to `maxOverlap` frames or a hole of up to 5 ms between them.
std::vector<Capture> flapping(std::mt19937& rng, int count, int64_t maxOverlap, std::vector<Shared> modes) {
  std::uniform_int_distribution<int64_t> length(4000, 6000), shift(-maxOverlap, 80);
  std::uniform_int_distribution<size_t> mode(0, modes.size() - 1);
  std::vector<Capture> out;
  int64_t from = 0;
  for (int k = 0; k < count; ++k) {
    Capture c;
    c.from = from;
    c.end = from + length(rng);
    c.sharedFrom = c.end;
    if (!out.empty()) {
      Capture& prev = out.back();
      c.sharedUntil = std::max(prev.end, c.from);
      prev.sharedFrom = std::min(prev.end, c.from);
      c.in = prev.out = modes[mode(rng)];
      std::uniform_int_distribution<int64_t> at(c.from, c.sharedUntil);
      c.moveIn = prev.moveOut = at(rng);
    } else {
      c.sharedUntil = c.from;
    }
    out.push_back(c);
    // The tap stops the old capture once the new one delivers: a capture reaches into the next
    // one only.
    from = std::max(c.end + shift(rng), c.sharedUntil);
  }
  return out;
}

// What capture `c` heard at frame i of a call whose own sound is `call`.
float heard(const Capture& c, int64_t i, float call) {
  if (i < c.sharedUntil) {
    if (c.in == Shared::moved) return i < c.moveIn ? 0.f : call;
    return c.in == Shared::oldLouder ? 0.25f * call : call;
  }
  if (i >= c.sharedFrom) {
    if (c.out == Shared::moved) return i < c.moveOut ? call : 0.f;
    return c.out == Shared::oldQuieter ? 0.25f * call : call;
  }
  return call;
}

// A switch under way, as the recording drives it: announced before the new capture starts,
// while the old one still delivers.
class TrackSwitches : public TrackTest {
 protected:
  platform::Clock::time_point at(int64_t frame) const {
    return start_ + std::chrono::duration_cast<platform::Clock::duration>(std::chrono::duration<double>(frame / 16000.0));
  }
  // Feeds the captures in `rate`-Hz buffers of `fragment` frames (of the 16 kHz timeline),
  // announcing each switch when the old capture reaches the new one's start.
  void feed(Track& track, const std::vector<Capture>& captures, int64_t fragment,
            const std::function<sonveil::AudioPCMBuffer(const Capture&, int64_t, uint32_t)>& make) {
    for (size_t k = 0; k < captures.size(); ++k) {
      const Capture& c = captures[k];
      bool announced = k + 1 == captures.size();
      for (int64_t i = c.from; i < c.end; i += fragment) {
        auto n = static_cast<uint32_t>(std::min(fragment, c.end - i));
        if (!announced && i + n > captures[k + 1].from) {
          clock_.advance(at(std::max(i, captures[k + 1].from)) - clock_.now());
          track.expectSwitch();
          announced = true;
        }
        auto buffer = make(c, i, n);
        double time = 1e6 * static_cast<double>(k + 1) + static_cast<double>(i - c.from) * buffer.format().sampleRate / 16000;
        track.add(std::move(buffer), time, k + 1, at(i));
      }
    }
  }
  // Holes between the captures, in frames of the 16 kHz timeline (none after the last).
  static std::vector<std::pair<int64_t, int64_t>> holes(const std::vector<Capture>& captures) {
    std::vector<std::pair<int64_t, int64_t>> out;
    for (size_t k = 1; k < captures.size(); ++k)
      if (captures[k].from > captures[k - 1].end) out.push_back({captures[k - 1].end, captures[k].from});
    return out;
  }
  platform::Clock::time_point start_ = clock_.now();
};

// Over the stretch two captures share, the file keeps what the louder one heard, block by
// block: where the call moved from one output to the other, the call is whole but for a part
// of the one block the move fell in; where both heard the same, it is that sound once. Every
// frame lies at its time, and every hole is silence counted as a gap.
TEST_F(TrackSwitches, WhatTheLouderCaptureHeardIsKeptOverTheirOverlapOnce) {
  auto value = [](int64_t i) { return static_cast<float>(i % 1000 + 1) / 2000.f; };
  struct Case {
    const char* what;
    std::vector<Shared> modes;
    int64_t maxOverlap;
    int64_t fragment;
  };
  const std::vector<Case> cases{
      {"moved, 20 ms fragments", {Shared::moved}, 3200, 320},
      {"moved, split fragments", {Shared::moved}, 3200, 120},
      {"moved, 100 ms buffers", {Shared::moved}, 3200, 1600},
      {"same sound", {Shared::same}, 3200, 320},
      {"old quieter", {Shared::oldQuieter}, 3200, 320},
      {"old louder", {Shared::oldLouder}, 3200, 320},
      {"every kind, short overlaps", {Shared::moved, Shared::same, Shared::oldQuieter, Shared::oldLouder}, 400, 320},
      {"every kind", {Shared::moved, Shared::same, Shared::oldQuieter, Shared::oldLouder}, 3200, 120},
  };
  for (const auto& c : cases) {
    for (unsigned seed = 1; seed <= 3; ++seed) {
      SCOPED_TRACE(std::string(c.what) + ", seed " + std::to_string(seed));
      TempDir dir;
      auto track = std::make_unique<Track>("them", dir.path(), readySpeechModel(model_), clock_);
      std::mt19937 rng(seed);
      auto captures = flapping(rng, 40, c.maxOverlap, c.modes);
      feed(*track, captures, c.fragment, [&](const Capture& cap, int64_t from, uint32_t n) {
        std::vector<float> v(n);
        for (uint32_t k = 0; k < n; ++k) v[k] = heard(cap, from + k, value(from + k));
        return sonveil::AudioPCMBuffer::fromChannels({v}, 16000);
      });
      double holeSeconds = 0;
      for (auto [a, b] : holes(captures)) holeSeconds += (b - a) / 16000.0;
      EXPECT_NEAR(track->gaps(), holeSeconds, 1e-6);
      track->finish();
      auto s = readWav(dir.path() / "them.wav");
      ASSERT_EQ(static_cast<int64_t>(s.size()), captures.back().end);
      // Frames of the call missing in the file, for each switch where the call moved.
      size_t wrong = 0, worstMissing = 0;
      auto hs = holes(captures);
      size_t missingHere = 0;
      int64_t lastMove = -1;
      for (int64_t i = 0; i < static_cast<int64_t>(s.size()); ++i) {
        bool inHole = std::any_of(hs.begin(), hs.end(), [&](auto h) { return i >= h.first && i < h.second; });
        float expected = inHole ? 0.f : value(i);
        if (std::fabs(s[i] - expected) <= 1e-4f) continue;
        // Only a part of the block a move fell in may be missing, and only as silence.
        int64_t move = -1;
        for (const auto& cap : captures)
          if (cap.in == Shared::moved && std::abs(i - cap.moveIn) < 80) move = cap.moveIn;
        if (move < 0 || s[i] != 0.f) {
          ++wrong;
          continue;
        }
        missingHere = move == lastMove ? missingHere + 1 : 1;
        lastMove = move;
        worstMissing = std::max(worstMissing, missingHere);
      }
      EXPECT_EQ(wrong, 0u);
      EXPECT_LT(worstMissing, 80u);
    }
  }
}

// The same through the resampler, the output moving between 48 kHz stereo and 16 kHz mono
// outputs (a Bluetooth headset taking over and giving back) and between two 48 kHz ones: the
// call's tone is whole in every 10 ms of the file but the holes, which are counted.
TEST_F(TrackSwitches, ResampledCapturesOfOtherFormatsKeepTheCallWholeOverTheirOverlap) {
  struct Format {
    double rate;
    int channels;
  };
  const std::vector<Format> formats{{48000, 2}, {16000, 1}, {48000, 2}, {48000, 2}, {16000, 1}, {16000, 1}};
  for (Shared mode : {Shared::moved, Shared::same, Shared::oldQuieter}) {
    SCOPED_TRACE(nameOf(mode));
    TempDir dir;
    auto track = std::make_unique<Track>("them", dir.path(), readySpeechModel(model_), clock_);
    std::mt19937 rng(7);
    auto captures = flapping(rng, 30, 3200, {mode});
    std::map<const Capture*, Format> formatOf;
    for (size_t k = 0; k < captures.size(); ++k) formatOf[&captures[k]] = formats[k % formats.size()];
    feed(*track, captures, 320, [&](const Capture& cap, int64_t from, uint32_t n) {
      const Format f = formatOf.at(&cap);
      const auto per = static_cast<int64_t>(f.rate / 16000);
      auto wave = tone(f.rate, static_cast<size_t>(from * per), static_cast<size_t>(n * per));
      for (size_t j = 0; j < wave.size(); ++j) wave[j] = heard(cap, from + static_cast<int64_t>(j) / per, wave[j]);
      return sonveil::AudioPCMBuffer::fromChannels(std::vector<std::vector<float>>(f.channels, wave), f.rate);
    });
    auto hs = holes(captures);
    double holeSeconds = 0;
    for (auto [a, b] : hs) holeSeconds += (b - a) / 16000.0;
    EXPECT_NEAR(track->gaps(), holeSeconds, 1e-6);
    track->finish();
    auto s = readWav(dir.path() / "them.wav");
    // Each capture's resampler ends on a whole output frame.
    EXPECT_NEAR(static_cast<double>(s.size()), static_cast<double>(captures.back().end), captures.size());
    size_t quiet = 0;
    for (int64_t b = 1; (b + 2) * 160 < static_cast<int64_t>(s.size()); ++b) {
      bool nearHole = std::any_of(hs.begin(), hs.end(), [&](auto h) { return b * 160 < h.second + 160 && (b + 1) * 160 > h.first - 160; });
      if (nearHole) continue;
      double energy = 0;
      for (int64_t i = b * 160; i < (b + 1) * 160; ++i) energy += double(s[i]) * s[i];
      // The tone's RMS is 0.35; a block that lost half of it to a move still has 0.25.
      quiet += std::sqrt(energy / 160) < 0.2;
    }
    EXPECT_EQ(quiet, 0u);
  }
}

// The call leaves the old output at the switch, before the new capture runs: the old capture
// hears silence from then on, the new one may hear silence at first too (the call's player
// arrives a moment later), and the call audio in between is gone. That stretch counts as a gap,
// once, whether the captures overlap or leave a hole (which is filled and counted as well), and
// however long after the switch was announced the new capture came (a busy machine). A pause in
// the call that began well before the switch, or lasts well after it, is no loss.
TEST_F(TrackSwitches, CallAudioThatVanishesAtASwitchIsCountedOnce) {
  struct Case {
    const char* what;
    int64_t quietFrom;  // where the old capture falls silent, in frames of the 16 kHz timeline
    int64_t newFrom;    // where the new capture starts (before 8000: they overlap)
    int64_t loudFrom;   // where the new capture hears the call
    double vanished;    // seconds counted, the hole included
    int64_t announced = -1;  // where the switch is announced; by default where the new capture starts
  };
  const std::vector<Case> cases{
      {"the call moves with the switch", 8000, 8000, 8000, 0},
      {"30 ms away, the captures overlapping", 7200, 7680, 7680, 480 / 16000.0},
      {"the player arrives 20 ms after the new capture", 7200, 7680, 8000, 800 / 16000.0},
      {"a hole of 50 ms between the captures", 7500, 8800, 8800, 1300 / 16000.0},
      {"a hole and the player late", 7500, 8800, 9200, 1700 / 16000.0},
      {"the old capture stopped: only the hole", 8000, 8800, 8800, 800 / 16000.0},
      {"a pause in the call long before the switch", 2000, 7680, 7680, 0},
      {"a pause going on long after the switch", 7200, 7680, 16000, 0},
      {"a flicker shorter than 5 ms", 7950, 8000, 8000, 0},
      {"the new capture 0.36 s after the announcement", 1600, 7680, 7680, 6080 / 16000.0, 2000},
      {"a pause long before a late switch's announcement", 400, 7680, 7680, 0, 5200},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    auto track = std::make_unique<Track>("them", dir.path(), readySpeechModel(model_), clock_);
    auto tone16k = [&](int64_t from, uint32_t n, int64_t loudFrom, int64_t loudTo) {
      auto v = tone(16000, static_cast<size_t>(from), n);
      for (uint32_t k = 0; k < n; ++k)
        if (from + k < loudFrom || from + k >= loudTo) v[k] = 0.f;
      return sonveil::AudioPCMBuffer::fromChannels({v}, 16000);
    };
    // Each case on a time of its own, the announcement where the old capture reaches the new one.
    const auto base = clock_.now() + std::chrono::seconds(1);
    auto when = [&](int64_t frame) { return base + (at(frame) - start_); };
    bool announced = false;
    const int64_t announceAt = c.announced >= 0 ? c.announced : std::min<int64_t>(c.newFrom, 8000);
    for (int64_t i = 0; i < 8000; i += 320) {
      if (!announced && i + 320 >= announceAt) {
        clock_.advance(when(std::min(c.newFrom, i)) - clock_.now());
        track->expectSwitch();
        announced = true;
      }
      track->add(tone16k(i, 320, 0, c.quietFrom), double(i), 1, when(i));
    }
    for (int64_t i = c.newFrom; i < 24000; i += 320) {
      auto n = static_cast<uint32_t>(std::min<int64_t>(320, 24000 - i));
      track->add(tone16k(i, n, c.loudFrom, 1 << 30), double(i - c.newFrom), 2, when(i));
    }
    EXPECT_NEAR(track->gaps(), c.vanished, 1.5 / 16000);
    track->finish();
    EXPECT_EQ(readWav(dir.path() / "them.wav").size(), 24000u);
  }
}

// A switch holds the newest samples back only until the new capture has taken over, or a
// second when none comes; a stop writes what is held, and the level counts it all along.
TEST_F(TrackSwitches, HeldSamplesReachTheFileWhenTheSwitchEndsOrTheRecordingStops) {
  auto call = [](int64_t from, uint32_t n) { return indexed(from, n); };
  {
    // No new capture comes: after a second the file has caught up with the capture.
    auto track = make("them");
    track->add(call(0, 1600), 0.0, 1, at(0));
    track->expectSwitch();
    for (int64_t i = 1600; i < 16000 * 2; i += 1600) track->add(call(i, 1600), double(i), 1, at(i));
    EXPECT_DOUBLE_EQ(track->level().second, 2.0);
    track->gaps();
    auto s = readWav(dir_.path() / "them.wav");
    ASSERT_EQ(s.size(), 32000u);
    EXPECT_NEAR(s[31999], 31999 / 100000.f, 1e-4);
    track->finish();
  }
  for (bool overlapping : {false, true}) {
    SCOPED_TRACE(overlapping ? "the new capture ends in the overlap" : "no new capture yet");
    TempDir dir;
    auto track = std::make_unique<Track>("them", dir.path(), readySpeechModel(model_), clock_);
    track->add(call(0, 1600), 0.0, 1, at(0));
    track->expectSwitch();
    track->add(call(1600, 1600), 1600.0, 1, at(1600));
    // Half of the new capture's 0.1 s overlap came before the stop.
    if (overlapping) track->add(call(1600, 800), 0.0, 2, at(1600));
    EXPECT_DOUBLE_EQ(track->level().second, 0.2);
    track->finish();
    auto s = readWav(dir.path() / "them.wav");
    ASSERT_EQ(s.size(), 3200u);
    for (size_t i = 0; i < s.size(); i += 400) EXPECT_NEAR(s[i], i / 100000.f, 1e-4) << i;
  }
}

TEST_F(TrackTest, LevelReportsThePeakOnceAndTheRecordedSeconds) {
  auto track = make();
  auto b = constant(1600, 0.1f);
  b.floatChannelData(0)[7] = -0.75f;
  b.floatChannelData(0)[9] = std::nanf("");
  track->add(std::move(b), 0.0);
  auto first = track->level();
  auto second = track->level();
  EXPECT_FLOAT_EQ(first.first, 0.75f);
  EXPECT_EQ(second.first, 0.f);
  EXPECT_DOUBLE_EQ(first.second, 0.1);
  EXPECT_DOUBLE_EQ(second.second, 0.1);
}

TEST_F(TrackTest, TheFileIsReadableUpToTheLastSampleBeforeItIsClosed) {
  auto track = make();
  for (int i = 0; i < 10; ++i) track->add(constant(1600, 0.5f), 1600.0 * i);
  track->gaps();  // waits for the queue and the file's writes
  SF_INFO info{};
  auto s = readWav(dir_.path() / "me.wav", &info);
  EXPECT_EQ(s.size(), 16000u);
  EXPECT_EQ(info.samplerate, 16000);
  EXPECT_EQ(info.channels, 1);
  EXPECT_EQ(info.format, SF_FORMAT_WAV | SF_FORMAT_PCM_16);
}

// Killed before the first block, a recording still leaves valid, empty WAV files.
TEST_F(TrackTest, TheHeaderIsCompleteRightAfterCreation) {
  auto track = make();
  std::ifstream in(dir_.path() / "me.wav", std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), {});
  ASSERT_EQ(bytes.size(), 44u);
  auto u32 = [&](size_t at) {
    uint32_t v;
    std::memcpy(&v, bytes.data() + at, 4);
    return v;
  };
  EXPECT_EQ(bytes.substr(0, 4), "RIFF");
  EXPECT_EQ(u32(4), 36u);
  EXPECT_EQ(bytes.substr(8, 8), "WAVEfmt ");
  EXPECT_EQ(u32(24), 16000u);
  EXPECT_EQ(bytes.substr(36, 4), "data");
  EXPECT_EQ(u32(40), 0u);
}

TEST_F(TrackTest, FinishingAnEmptyTrackLeavesAnEmptyWavAndDropsLaterBuffers) {
  auto track = make();
  track->finish();
  track->add(constant(1600, 0.5f), 0.0);
  track->setPaused(true);
  EXPECT_EQ(track->level().second, 0.0);
  SF_INFO info{};
  EXPECT_TRUE(readWav(dir_.path() / "me.wav", &info).empty());
  EXPECT_EQ(info.samplerate, 16000);
  auto fed = model_->fed();
  ASSERT_EQ(fed.size(), 1u);
  EXPECT_TRUE(fed[0].reset);
  EXPECT_TRUE(events_.lines().empty());
}

TEST_F(TrackTest, SamplesBeyondFullScaleClipInsteadOfWrapping) {
  auto track = make();
  track->add(constant(160, 1.5f), 0.0);
  track->add(constant(160, -1.5f), 160.0);
  track->finish();
  auto s = readWav(dir_.path() / "me.wav");
  ASSERT_EQ(s.size(), 320u);
  EXPECT_GT(s[0], 0.99f);
  EXPECT_LT(s[319], -0.99f);
}

TEST(TrackCreation, AFolderThatCannotBeWrittenFailsWithTheReason) {
  TempDir dir;
  auto missing = dir.path() / "not-there";
  try {
    Track track("me", missing, readySpeechModel(nullptr));
    FAIL() << "created";
  } catch (const TrackError& e) {
    EXPECT_EQ(e.description(), "me.wav: No such file or directory");
  }
}

TEST(Copy, CopiesEveryBufferOfTheCycle) {
  std::vector<float> left(64, 0.25f), right(64, -0.5f);
  platform::audio::BufferList list;
  list.format = {44100, 2, false};
  list.frames = 64;
  list.buffers = {left, right};
  auto copied = copy(list);
  ASSERT_TRUE(copied);
  left.assign(64, 0.f);
  EXPECT_EQ(copied->frameLength(), 64u);
  EXPECT_EQ(copied->format().channelCount, 2);
  EXPECT_EQ(copied->floatChannelData(0)[63], 0.25f);
  EXPECT_EQ(copied->floatChannelData(1)[0], -0.5f);
  list.format.sampleRate = 0;
  EXPECT_FALSE(copy(list));
}

}  // namespace track_test
}  // namespace
}  // namespace orvik::meet
