#include <gtest/gtest.h>

#include <atomic>
#include <mutex>

#include "meet/device_queries.h"
#include "meet/mic.h"
#include "meet/tap.h"
#include "platform/audio/audio_system_fake.h"

namespace orvik::meet {
namespace {
namespace capture_test {

using platform::audio::FakeAudioSystem;
using platform::audio::FakeCycle;
using platform::audio::FakeDevice;
using platform::audio::StreamFormat;

FakeDevice device(const char* uid, const char* name, uint32_t inputs, uint32_t outputs) {
  FakeDevice d;
  d.uid = uid;
  d.name = name;
  d.inputStreams = inputs;
  d.outputStreams = outputs;
  return d;
}

struct Seen {
  std::mutex mutex;
  std::vector<std::optional<double>> times;
  std::vector<CaptureClock> clocks;
  std::vector<size_t> bufferCounts;
  CaptureCallback handler() {
    return [this](const platform::audio::BufferList& b, std::optional<double> t, CaptureClock c) {
      std::lock_guard lock(mutex);
      times.push_back(t);
      clocks.push_back(c);
      bufferCounts.push_back(b.buffers.size());
    };
  }
};

class CaptureTest : public ::testing::Test {
 protected:
  void SetUp() override { setAudioSystem(fake_); }
  void TearDown() override { setAudioSystem(nullptr); }
  std::shared_ptr<FakeAudioSystem> fake_ = std::make_shared<FakeAudioSystem>();
};

std::string failure(const std::function<void()>& f) {
  try {
    f();
  } catch (const CaptureError& e) {
    return e.description();
  }
  return "";
}

TEST_F(CaptureTest, MicPicksTheDeviceAskedForElseTheDefault) {
  auto builtIn = fake_->addDevice(device("BuiltInMic", "MacBook Microphone", 1, 0));
  auto usb = fake_->addDevice(device("USB-1", "USB Mic", 1, 0));
  fake_->setDefaultInput(builtIn);
  Seen seen;
  Mic mic(seen.handler());
  EXPECT_FALSE(mic.start(std::nullopt));
  EXPECT_EQ(mic.dev(), builtIn);
  EXPECT_TRUE(mic.start(std::string("USB-1")));
  EXPECT_EQ(mic.device(), usb);
  EXPECT_EQ(fake_->runningInputs(builtIn), 0);  // the old stream stopped first
  EXPECT_EQ(fake_->runningInputs(usb), 1);
  EXPECT_FALSE(mic.start(std::string("gone")));
  EXPECT_EQ(mic.dev(), builtIn);
  mic.stop();
  EXPECT_EQ(mic.dev(), 0u);
  EXPECT_EQ(mic.device(), builtIn);
  EXPECT_EQ(fake_->runningInputs(builtIn), 0);
}

TEST_F(CaptureTest, MicFailuresLeaveNothingRunning) {
  EXPECT_EQ(failure([&] { Mic(nullptr).start(std::nullopt); }), "no input device");
  auto noStreams = fake_->addDevice(device("S", "Speaker", 0, 2));
  fake_->setDefaultInput(noStreams);
  EXPECT_EQ(failure([&] { Mic(nullptr).start(std::nullopt); }), "no input stream");

  auto mic = fake_->addDevice(device("M", "Mic", 1, 0));
  fake_->setDefaultInput(mic);
  Mic m(nullptr);
  ASSERT_FALSE(m.start(std::nullopt));
  fake_->failNextOpen(-7);
  EXPECT_EQ(failure([&] { m.start(std::nullopt); }), "no io proc (-7)");
  EXPECT_EQ(fake_->runningInputs(mic), 0);  // the restart stopped the running stream first
  fake_->failNextStart(-50);
  EXPECT_EQ(failure([&] { m.start(std::nullopt); }), "couldn't start the mic (-50)");
  EXPECT_EQ(m.dev(), 0u);
  EXPECT_EQ(fake_->runningInputs(mic), 0);
}

TEST_F(CaptureTest, MicPassesEveryChannelAndANewClockPerStart) {
  FakeDevice d = device("M", "Mic", 1, 0);
  d.format = {48000, 2, false};
  auto mic = fake_->addDevice(d);
  fake_->setDefaultInput(mic);
  Seen seen;
  Mic m(seen.handler());
  m.start(std::nullopt);
  fake_->deliver(mic, FakeCycle::sine({48000, 2, false}, 480, 440, 0.5f, 100.0));
  m.start(std::nullopt);
  fake_->deliver(mic, FakeCycle::sine({48000, 2, false}, 480, 440, 0.5f, std::nullopt));
  std::lock_guard lock(seen.mutex);
  ASSERT_EQ(seen.times.size(), 2u);
  EXPECT_EQ(seen.bufferCounts[0], 2u);
  EXPECT_EQ(seen.times[0], 100.0);
  EXPECT_EQ(seen.times[1], std::nullopt);
  EXPECT_NE(seen.clocks[0], seen.clocks[1]);
}

TEST_F(CaptureTest, TapRecordsTheHostUnderItsNameAndStopsCleanly) {
  auto out = fake_->addDevice(device("Out", "Speakers", 0, 2));
  fake_->setDefaultOutput(out);
  Seen seen;
  Tap tap(seen.handler());
  tap.build();
  EXPECT_EQ(tap.host(), out);
  EXPECT_EQ(fake_->lastTapName(), "Orvik meeting notes");
  EXPECT_EQ(fake_->deliverTap(FakeCycle::sine({48000, 1, true}, 480, 440, 0.5f, 7.0)), 1);
  tap.stop();
  tap.stop();
  EXPECT_EQ(fake_->runningTaps(), 0);
  EXPECT_EQ(tap.host(), out);
  std::lock_guard lock(seen.mutex);
  EXPECT_EQ(seen.times, (std::vector<std::optional<double>>{7.0}));
}

// The output moves: the new capture starts beside the old one, which feeds the side until the
// new one delivers and falls silent then.
TEST_F(CaptureTest, ATapThatSwitchesOutputKeepsTheOldCaptureUntilTheNewOneDelivers) {
  auto speakers = fake_->addDevice(device("Out", "Speakers", 0, 2));
  auto headset = fake_->addDevice(device("HS", "Headset", 0, 2));
  fake_->setDefaultOutput(speakers);
  Seen seen;
  Tap tap(seen.handler());
  tap.build();
  auto cycle = [](double time) { return FakeCycle::sine({48000, 1, true}, 480, 440, 0.5f, time); };
  fake_->deliverTap(speakers, cycle(1));
  fake_->setDefaultOutput(headset);
  tap.switchHost();
  EXPECT_EQ(tap.host(), headset);
  EXPECT_EQ(fake_->runningTaps(), 2);
  fake_->deliverTap(speakers, cycle(2));  // the new one has not delivered yet
  fake_->deliverTap(headset, cycle(3));
  fake_->deliverTap(speakers, cycle(4));  // silent from now on
  fake_->deliverTap(headset, cycle(5));
  tap.dropOutgoing();
  EXPECT_EQ(fake_->runningTaps(), 1);
  fake_->deliverTap(headset, cycle(6));

  // A switch that fails leaves the capture as it was.
  fake_->setDefaultOutput(speakers);
  fake_->failNextOpen(-10);
  EXPECT_EQ(failure([&] { tap.switchHost(); }), "couldn't make the tap (-10)");
  EXPECT_EQ(tap.host(), headset);
  EXPECT_TRUE(tap.running());
  fake_->deliverTap(headset, cycle(7));
  tap.stop();
  EXPECT_EQ(fake_->runningTaps(), 0);
  std::lock_guard lock(seen.mutex);
  EXPECT_EQ(seen.times, (std::vector<std::optional<double>>{1.0, 2.0, 3.0, 5.0, 6.0, 7.0}));
  EXPECT_EQ(seen.clocks[0], seen.clocks[1]);
  EXPECT_NE(seen.clocks[1], seen.clocks[2]);
}

TEST_F(CaptureTest, TapFailuresCarryTheirStatus) {
  Tap tap(nullptr);
  EXPECT_EQ(failure([&] { tap.build(); }), "no output device");
  auto out = fake_->addDevice(device("Out", "Speakers", 0, 2));
  fake_->setDefaultOutput(out);
  fake_->failNextOpen(-10);
  EXPECT_EQ(failure([&] { tap.build(); }), "couldn't make the tap (-10)");
  tap.stop();
  fake_->failNextStart(-50);
  EXPECT_EQ(failure([&] { tap.build(); }), "couldn't start (-50)");
  tap.stop();
  EXPECT_EQ(fake_->runningTaps(), 0);
}

}  // namespace capture_test
}  // namespace
}  // namespace orvik::meet
