#include "platform/audio/audio_system_fake.h"

#include <gtest/gtest.h>

namespace platform::audio {
namespace {
namespace audio_system_fake_test {

FakeDevice mic(const std::string& uid) {
  FakeDevice d;
  d.uid = uid;
  d.name = uid;
  d.inputStreams = 1;
  d.format = {48000, 2, false};
  return d;
}

TEST(FakeAudio, DeliversScriptedCyclesToRunningStreamsOnly) {
  ManualClock clock;
  FakeAudioSystem fake(clock);
  DeviceId m = fake.addDevice(mic("m"));
  std::vector<std::optional<double>> times;
  std::vector<size_t> bufferCounts;
  auto stream = fake.openInput(m, [&](const BufferList& b, std::optional<double> t) {
    times.push_back(t);
    bufferCounts.push_back(b.buffers.size());
  });
  auto cycle = FakeCycle::sine({48000, 2, false}, 480, 440, 0.5f, 1000.0);
  EXPECT_EQ(fake.deliver(m, cycle), 0) << "not started yet";
  stream->start();
  EXPECT_EQ(fake.deliver(m, cycle), 1);
  cycle.time.reset();
  EXPECT_EQ(fake.deliver(m, cycle), 1);
  fake.scheduleDeliver(m, std::chrono::seconds(2), FakeCycle::sine({48000, 2, false}, 480, 440, 0.5f, 500.0));
  clock.advance(std::chrono::seconds(2));
  fake.poke();
  fake.deliver(m, FakeCycle::sine({48000, 2, false}, 1, 1, 0, 0.0));  // runs after the scheduled one
  stream->stop();
  EXPECT_EQ(fake.deliver(m, cycle), 0);
  ASSERT_EQ(times.size(), 4u);
  EXPECT_EQ(times[0], 1000.0);
  EXPECT_FALSE(times[1].has_value());
  EXPECT_EQ(times[2], 500.0);
  EXPECT_EQ(bufferCounts[0], 2u) << "one buffer per channel when not interleaved";
}

TEST(FakeAudio, ScriptedFailuresAndRemovalEndStreams) {
  FakeAudioSystem fake;
  DeviceId m = fake.addDevice(mic("m"));
  fake.failNextOpen(-7);
  try {
    fake.openInput(m, [](const BufferList&, std::optional<double>) {});
    FAIL();
  } catch (const AudioError& e) {
    EXPECT_EQ(e.status(), -7);
  }
  auto s = fake.openInput(m, [](const BufferList&, std::optional<double>) {});
  fake.failNextStart(-50);
  EXPECT_THROW(s->start(), AudioError);
  EXPECT_EQ(fake.runningInputs(m), 0);
  s->start();
  EXPECT_EQ(fake.runningInputs(m), 1);
  int lists = 0;
  fake.addListener(Change::deviceList, [&] { ++lists; }, kNoDevice);
  fake.removeDevice(m);
  EXPECT_EQ(lists, 1);
  EXPECT_EQ(fake.runningInputs(m), 0);
}

TEST(FakeAudio, PermissionIsAskedOnce) {
  FakeAudioSystem fake;
  fake.setPermission(Permission::notDetermined, false);
  std::promise<bool> answer;
  fake.requestMicrophonePermission([&](bool granted) { answer.set_value(granted); });
  EXPECT_FALSE(answer.get_future().get());
  EXPECT_EQ(fake.microphonePermission(), Permission::denied);
  EXPECT_EQ(fake.permissionRequests(), 1);
}

}  // namespace audio_system_fake_test
}  // namespace
}  // namespace platform::audio
