#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <stdexcept>
#include <thread>

#include "platform/base/system_log.h"
#include "sonveil/asr/nemotron/encoder_cache_manager.h"
#include "sonveil/asr/streaming/engine_lock.h"
#include "sonveil/asr/streaming/streaming_asr_utils.h"
#include "sonveil/runtime/audio_converter.h"

namespace sonveil {
namespace {
namespace streaming_helpers_test {

using coreml::DataType;

TEST(StreamingAsrUtils, ProcessRemainingAudio) {
  struct Case {
    const char* name;
    std::vector<float> buffer;
    bool expectedResult;
    std::vector<float> expectedChunkHead;  // the chunk's first samples; the rest must be zero
  };
  std::vector<float> longBuffer(3000);
  for (std::size_t i = 0; i < longBuffer.size(); ++i) longBuffer[i] = static_cast<float>(i + 1);
  const std::vector<Case> cases = {
      {"empty", {}, false, {}},
      {"one sample", {0.5f}, true, {0.5f}},
      {"more than a chunk", longBuffer, true, std::vector<float>(longBuffer.begin(), longBuffer.begin() + 2560)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<float> buffer = c.buffer;
    std::vector<std::vector<float>> chunks;
    const bool result = StreamingAsrUtils::processRemainingAudio(
        buffer, 2560, [&](std::span<const float> chunk) { chunks.emplace_back(chunk.begin(), chunk.end()); });
    EXPECT_EQ(result, c.expectedResult);
    EXPECT_TRUE(buffer.empty());
    if (!c.expectedResult) {
      EXPECT_TRUE(chunks.empty());
      continue;
    }
    ASSERT_EQ(chunks.size(), 1u);
    ASSERT_EQ(chunks[0].size(), 2560u);
    std::vector<float> expected = c.expectedChunkHead;
    expected.resize(2560, 0.0f);
    EXPECT_EQ(chunks[0], expected);
  }
}

TEST(StreamingAsrUtils, FailingChunkLeavesTheListPadded) {
  std::vector<float> buffer = {1.0f, 2.0f};
  EXPECT_THROW(StreamingAsrUtils::processRemainingAudio(
                   buffer, 2560, [](std::span<const float>) { throw std::runtime_error("model failed"); }),
               std::runtime_error);
  ASSERT_EQ(buffer.size(), 2560u);
  EXPECT_EQ(buffer[1], 2.0f);
  EXPECT_EQ(buffer[2559], 0.0f);
}

TEST(StreamingAsrUtils, AppendAudioExtractsOrConverts) {
  AudioConverter converter;
  std::vector<float> list = {9.0f};
  // Already 16 kHz mono float: the samples as they are.
  StreamingAsrUtils::appendAudio(AudioPCMBuffer::fromChannels({{0.1f, -0.2f, 0.3f}}, 16000), converter, list);
  EXPECT_EQ(list, (std::vector<float>{9.0f, 0.1f, -0.2f, 0.3f}));

  // 48 kHz stereo: mixed and resampled to a third of the frames.
  list.clear();
  std::vector<float> channel(4800, 0.25f);
  StreamingAsrUtils::appendAudio(AudioPCMBuffer::fromChannels({channel, channel}, 48000), converter, list);
  EXPECT_NEAR(static_cast<double>(list.size()), 1600.0, 2.0);

  // A buffer that cannot be converted: the error, and nothing appended.
  list = {1.0f};
  AudioPCMBuffer broken(AudioFormat{0.0, 2, AudioCommonFormat::float32, false}, 16);
  broken.setFrameLength(16);
  EXPECT_THROW(StreamingAsrUtils::appendAudio(broken, converter, list), std::exception);
  EXPECT_EQ(list, std::vector<float>{1.0f});
}

TEST(EncoderCacheManager, InitialCachesAreZeroArraysOfTheGivenShapes) {
  const EncoderCacheManager::CacheConfig config{{17, 1, 70, 512}, {17, 1, 512, 8}, {1}};
  const auto caches = EncoderCacheManager::createInitialCaches(config);
  ASSERT_TRUE(caches.channel && caches.time && caches.len);
  EXPECT_EQ(caches.channel->shape(), config.channelShape);
  EXPECT_EQ(caches.time->shape(), config.timeShape);
  EXPECT_EQ(caches.len->shape(), config.lenShape);
  EXPECT_EQ(caches.channel->dataType(), DataType::Float32);
  EXPECT_EQ(caches.time->dataType(), DataType::Float32);
  EXPECT_EQ(caches.len->dataType(), DataType::Int32);
  for (const auto& array : {caches.channel, caches.time}) {
    const auto values = array->toFloatVector();
    EXPECT_TRUE(std::all_of(values.begin(), values.end(), [](float v) { return v == 0.0f; }));
  }
  EXPECT_EQ(caches.len->value(0), 0.0);

  EXPECT_THROW(EncoderCacheManager::createInitialCaches({{1}, {1}, {-1}}), std::exception);
}

TEST(EncoderCacheManager, ExtractsWhatTheOutputHas) {
  auto channel = coreml::MLMultiArray::make({2}, DataType::Float32);
  auto len = coreml::MLMultiArray::make({1}, DataType::Int32);
  const coreml::MLDictionaryFeatureProvider output({{"ch", coreml::MLFeatureValue(channel)},
                                                    {"len", coreml::MLFeatureValue(len)},
                                                    {"t", coreml::MLFeatureValue::double_(1.0)}});
  const auto caches = EncoderCacheManager::extractCachesFromOutput(output, "ch", "t", "len");
  EXPECT_EQ(caches.channel, channel);
  EXPECT_EQ(caches.time, nullptr);  // a feature that holds no array
  EXPECT_EQ(caches.len, len);
  EXPECT_EQ(EncoderCacheManager::extractCachesFromOutput(output, "x", "y", "z").channel, nullptr);
}

TEST(EngineLock, CallbacksRunAfterTheLockIsReleased) {
  EngineLock lock{AppLogger("EngineLockTest")};
  auto sink = std::make_shared<platform::CaptureLogSink>();
  auto previous = platform::setLogSink(sink);
  std::vector<std::string> calls;
  lock.locked([&](EngineLock::Hold& hold) {
    // A callback that calls back into the engine takes the lock again.
    deferCallback(hold, [&](const std::string& text) { lock.locked([&](EngineLock::Hold&) { calls.push_back(text); }); },
                  "first");
    hold.defer([] { throw std::runtime_error("callback bug"); });
    deferCallback(hold, [&](const std::string& text) { calls.push_back(text); }, "second");
    deferCallback(hold, nullptr, "nobody");
    EXPECT_TRUE(calls.empty());
  });
  platform::setLogSink(previous);
  EXPECT_EQ(calls, (std::vector<std::string>{"first", "second"}));
  bool logged = false;
  for (const auto& entry : sink->entries()) logged |= entry.message == "Callback failed: callback bug";
  EXPECT_TRUE(logged);
}

TEST(EngineLock, UnlockedWorkLetsOtherCallersIn) {
  EngineLock lock{AppLogger("EngineLockTest")};
  std::promise<void> otherDone;
  std::thread other;
  uint64_t stamp = 0;
  bool stillCurrent = true;
  lock.locked([&](EngineLock::Hold& hold) {
    stamp = hold.stamp();
    hold.unlocked([&] {
      other = std::thread([&] {
        lock.locked([](EngineLock::Hold& h) { h.markChanged(); });
        otherDone.set_value();
      });
      // Would dead-lock if the lock were still held.
      otherDone.get_future().wait();
    });
    stillCurrent = hold.unchangedSince(stamp);
    // Thrown work takes the lock again before the error leaves.
    EXPECT_THROW(hold.unlocked([]() -> int { throw std::runtime_error("prediction failed"); }), std::runtime_error);
    hold.markChanged();
  });
  other.join();
  EXPECT_FALSE(stillCurrent);
}

}  // namespace streaming_helpers_test
}  // namespace
}  // namespace sonveil
