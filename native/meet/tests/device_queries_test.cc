#include "meet/device_queries.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "platform/audio/audio_system_fake.h"

namespace orvik::meet {
namespace {
namespace device_queries_test {

using namespace platform::audio;

FakeDevice dev(std::optional<std::string> uid, std::optional<std::string> name, uint32_t in, uint32_t out,
               std::optional<Transport> transport = Transport::builtIn,
               std::optional<DataSource> source = std::nullopt) {
  FakeDevice d;
  d.uid = std::move(uid);
  d.name = std::move(name);
  d.inputStreams = in;
  d.outputStreams = out;
  d.transport = transport;
  d.outputDataSource = source;
  return d;
}

class Queries : public ::testing::Test {
 protected:
  void SetUp() override {
    fake_ = std::make_shared<FakeAudioSystem>();
    setAudioSystem(fake_);
  }
  void TearDown() override { setAudioSystem(nullptr); }
  std::shared_ptr<FakeAudioSystem> fake_;
};

TEST_F(Queries, InputAndOutputDevicesFollowTheirStreams) {
  DeviceId speakers = fake_->addDevice(dev("spk", "Speakers", 0, 2));
  DeviceId headset = fake_->addDevice(dev("hs", "Headset", 1, 1));
  DeviceId noUid = fake_->addDevice(dev(std::nullopt, "Ghost", 1, 0));
  DeviceId noName = fake_->addDevice(dev("anon", std::nullopt, 1, 0));
  (void)noUid;
  auto inputs = inputDevices();
  ASSERT_EQ(inputs.size(), 2u);
  EXPECT_EQ(inputs[0].id, "hs");
  EXPECT_EQ(inputs[0].name, "Headset");
  EXPECT_EQ(inputs[0].device, headset);
  EXPECT_EQ(inputs[1].id, "anon");
  EXPECT_EQ(inputs[1].name, "");
  EXPECT_EQ(inputs[1].device, noName);
  EXPECT_EQ(outputDevices(), (std::vector<DeviceId>{speakers, headset}));
  fake_->setDeviceListReadable(false);
  EXPECT_TRUE(inputDevices().empty());
  EXPECT_TRUE(outputDevices().empty());
}

TEST_F(Queries, OutputInfoMapsTransportsAndHeadphones) {
  struct Case {
    std::optional<Transport> transport;
    std::optional<DataSource> source;
    std::string text;
    bool speakers;
  };
  std::vector<Case> cases{
      {Transport::airPlay, {}, "airplay", true},
      {Transport::bluetoothLE, {}, "bluetooth", false},
      {Transport::bluetooth, {}, "bluetooth", false},
      {Transport::builtIn, DataSource::speakers, "builtin", true},
      {Transport::builtIn, DataSource::headphones, "builtin", false},
      {Transport::builtIn, {}, "builtin", true},
      {Transport::displayPort, {}, "displayport", true},
      {Transport::hdmi, {}, "hdmi", true},
      {Transport::usb, {}, "usb", false},
      {Transport::virtualDevice, {}, "virtual", true},
      {Transport::other, {}, "other", true},
      {std::nullopt, {}, "other", true},
  };
  for (const auto& c : cases) {
    DeviceId id = fake_->addDevice(dev("out", "Out", 0, 1, c.transport, c.source));
    fake_->setDefaultOutput(id);
    EXPECT_EQ(json(outputInfo()), json(Object{{"name", "Out"}, {"speakers", c.speakers}, {"transport", c.text}}))
        << c.text;
    fake_->removeDevice(id);
  }
  fake_->setDefaultOutput(kNoDevice);
  EXPECT_EQ(json(outputInfo()), R"({"name":"","speakers":true,"transport":"unknown"})");
  fake_->setDefaultOutput(std::nullopt);
  EXPECT_EQ(json(outputInfo()), R"({"name":"","speakers":true,"transport":"unknown"})");
}

TEST_F(Queries, TapHostIsTheDefaultOutputElseTheBuiltInOne) {
  DeviceId usb = fake_->addDevice(dev("usb", "USB", 0, 1, Transport::usb));
  DeviceId builtIn = fake_->addDevice(dev("bi", "Built-in", 0, 1, Transport::builtIn));
  fake_->setDefaultOutput(usb);
  EXPECT_EQ(tapHost(), usb);
  fake_->setDefaultOutput(kNoDevice);
  EXPECT_EQ(tapHost(), builtIn);
  fake_->removeDevice(builtIn);
  EXPECT_EQ(tapHost(), kNoDevice);
}

TEST_F(Queries, DeviceNameIsEmptyWhenUnreadable) {
  DeviceId d = fake_->addDevice(dev("x", std::nullopt, 1, 0));
  EXPECT_EQ(deviceName(d), "");
  EXPECT_EQ(deviceName(9999), "");
}

TEST(Ancestors, WalksUpToTheFirstProcess) {
  auto mine = ancestors(getpid());
  ASSERT_GE(mine.size(), 2u);
  EXPECT_EQ(mine[0], getpid());
  EXPECT_EQ(mine[1], getppid());
  EXPECT_LE(mine.size(), 13u);
  EXPECT_EQ(ancestors(1), std::vector<pid_t>{1});
  EXPECT_EQ(ancestors(999999999), std::vector<pid_t>{999999999});
}

TEST_F(Queries, OthersRunningInputIgnoresThisProgramsFamily) {
  EXPECT_FALSE(othersRunningInput());
  fake_->setProcessesRunningInput(std::nullopt);
  EXPECT_FALSE(othersRunningInput());
  pid_t child = fork();
  if (child == 0) {
    pause();
    _exit(0);
  }
  fake_->setProcessesRunningInput(std::vector<pid_t>{getpid(), child, getppid()});
  EXPECT_FALSE(othersRunningInput()) << "itself, a child and the parent are family";
  fake_->setProcessesRunningInput(std::vector<pid_t>{child, 1});
  EXPECT_TRUE(othersRunningInput()) << "the first process is no relative";
  kill(child, SIGKILL);
  waitpid(child, nullptr, 0);
}

}  // namespace device_queries_test
}  // namespace
}  // namespace orvik::meet
