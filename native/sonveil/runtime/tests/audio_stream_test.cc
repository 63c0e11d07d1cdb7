#include "sonveil/runtime/audio_stream.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <numeric>

namespace sonveil {
namespace {
namespace audio_stream_test {

using Chunking = AudioStreamChunkingStrategy;
using Startup = AudioStreamStartupStrategy;

std::vector<float> counting(std::size_t n, float from) {
  std::vector<float> v(n);
  std::iota(v.begin(), v.end(), from);
  return v;
}

struct Delivered {
  std::size_t size;
  double start;
  float first;
  float last;
};

// Binds a recorder and returns what each write delivered.
class Recorder {
 public:
  explicit Recorder(AudioStream& stream) {
    stream.bind([this](const std::vector<float>& chunk, double start) {
      chunks.push_back({chunk.size(), start, chunk.front(), chunk.back()});
    });
  }
  std::vector<Delivered> chunks;
};

TEST(AudioStreamTest, GeometryAndConstructionErrors) {
  AudioStream s(1.0, 0.5, 0, Chunking::useFixedSkip, Startup::waitForFullChunk, 16000);
  EXPECT_EQ(s.chunkSize(), 16000);
  EXPECT_EQ(s.skipSize(), 8000);
  EXPECT_EQ(s.overlapSize(), 8000);
  EXPECT_EQ(s.chunkOverlap(), 0.5);
  EXPECT_EQ(s.capacity(), 24000);
  AudioStream noOverlap(1.0, std::nullopt, 0, Chunking::useFixedSkip, Startup::waitForFullChunk, 16000);
  EXPECT_EQ(noOverlap.skipSize(), 16000);

  struct Case {
    double duration;
    std::optional<double> skip, capacity;
    AudioStreamError::Case error;
  } cases[] = {
      {0.00003, std::nullopt, std::nullopt, AudioStreamError::Case::invalidChunkDuration},
      {1.0, 1.5, std::nullopt, AudioStreamError::Case::invalidChunkSkip},
      {1.0, 0.00001, std::nullopt, AudioStreamError::Case::invalidChunkSkip},
      {1.0, 0.5, 0.5, AudioStreamError::Case::bufferTooSmall},
  };
  for (const auto& c : cases) {
    try {
      AudioStream(c.duration, c.skip, 0, Chunking::useFixedSkip, Startup::startSilent, 16000, c.capacity);
      ADD_FAILURE() << c.duration;
    } catch (const AudioStreamError& e) {
      EXPECT_EQ(e.errorCase(), c.error);
    }
  }
}

TEST(AudioStreamTest, StartupStrategiesWithFixedSkip) {
  {
    AudioStream s(1.0, 0.5, 10.0, Chunking::useFixedSkip, Startup::startSilent, 16000);
    Recorder r(s);
    s.write(counting(8000, 1));
    ASSERT_EQ(r.chunks.size(), 1u);
    EXPECT_EQ(r.chunks[0].size, 16000u);
    EXPECT_EQ(r.chunks[0].start, 9.5);
    EXPECT_EQ(r.chunks[0].first, 0.0f);  // the silence it starts with
    EXPECT_EQ(r.chunks[0].last, 8000.0f);
    s.write(counting(8000, 8001));
    ASSERT_EQ(r.chunks.size(), 2u);
    EXPECT_EQ(r.chunks[1].start, 10.0);
    EXPECT_EQ(r.chunks[1].first, 1.0f);
  }
  {
    AudioStream s(1.0, 0.5, 10.0, Chunking::useFixedSkip, Startup::rampUpChunkSize, 16000);
    Recorder r(s);
    for (int i = 0; i < 4; ++i) s.write(counting(8000, 1 + 8000.0f * i));
    ASSERT_EQ(r.chunks.size(), 4u);
    const std::size_t sizes[] = {8000, 16000, 16000, 16000};
    const double starts[] = {10.0, 10.0, 10.5, 11.0};
    for (int i = 0; i < 4; ++i) {
      EXPECT_EQ(r.chunks[i].size, sizes[i]) << i;
      EXPECT_EQ(r.chunks[i].start, starts[i]) << i;
    }
  }
  {
    AudioStream s(1.0, 0.5, 3.0, Chunking::useFixedSkip, Startup::waitForFullChunk, 16000);
    Recorder r(s);
    s.write(counting(15999, 1));
    EXPECT_TRUE(r.chunks.empty());
    s.write(counting(1, 16000));
    ASSERT_EQ(r.chunks.size(), 1u);
    EXPECT_EQ(r.chunks[0].start, 3.0);
    EXPECT_EQ(r.chunks[0].first, 1.0f);
  }
}

TEST(AudioStreamTest, MostRecentKeepsOnlyTheNewestChunk) {
  AudioStream s(1.0, 0.5, 2.0, Chunking::useMostRecent, Startup::waitForFullChunk, 16000);
  Recorder r(s);
  s.write(counting(40000, 0));
  ASSERT_EQ(r.chunks.size(), 1u);
  EXPECT_EQ(r.chunks[0].size, 16000u);
  EXPECT_EQ(r.chunks[0].first, 24000.0f);
  EXPECT_EQ(r.chunks[0].last, 39999.0f);
  EXPECT_EQ(r.chunks[0].start, 3.5);
  // The overlap stays: 8000 more samples complete the next chunk, which begins with it.
  s.write(counting(8000, 40000));
  ASSERT_EQ(r.chunks.size(), 2u);
  EXPECT_EQ(r.chunks[1].first, 32000.0f);
  EXPECT_EQ(r.chunks[1].start, 4.0);
}

TEST(AudioStreamTest, TimedWritesFillGapsAndOverwrite) {
  AudioStream s(1.0, 0.5, 0.0, Chunking::useFixedSkip, Startup::waitForFullChunk, 16000, 3.0);
  s.write(counting(4000, 1), 0.25);  // stamp = end of these samples: no gap
  s.write(counting(4000, 1001), 0.75);  // 0.25 s beyond the expected end: 4000 zeros first
  s.write(counting(8000, 5001), 1.15);  // 0.1 s before the expected end: overwrite 1600 samples
  auto chunk = s.readChunkIfAvailable();
  ASSERT_TRUE(chunk);
  const auto& c = chunk->first;
  EXPECT_EQ(chunk->second, 0.0);
  EXPECT_EQ(c[3999], 4000.0f);
  EXPECT_EQ(c[4000], 0.0f);
  EXPECT_EQ(c[7999], 0.0f);
  EXPECT_EQ(c[8000], 1001.0f);
  // The second write's last 1600 samples were overwritten by the third write.
  EXPECT_EQ(c[10399], 1001.0f + 2399);
  EXPECT_EQ(c[10400], 5001.0f);
  EXPECT_EQ(c[15999], 5001.0f + 5599);
  EXPECT_FALSE(s.readChunkIfAvailable());

  // An empty write changes nothing.
  s.write(std::vector<float>{}, 100.0);
  EXPECT_FALSE(s.hasNewChunk());
}

TEST(AudioStreamTest, OverwriteBeforeBufferStartMovesStreamTimeBack) {
  AudioStream s(0.01, std::nullopt, 5.0, Chunking::useFixedSkip, Startup::waitForFullChunk, 1000);
  s.write(counting(4, 1));
  s.write(counting(10, 100), 5.0 + 6 / 1000.0);  // ends 6 ms in: starts 4 ms before stream start
  auto chunk = s.readChunkIfAvailable();
  ASSERT_TRUE(chunk);
  EXPECT_NEAR(chunk->second, 4.996, 1e-9);
  EXPECT_EQ(chunk->first.front(), 100.0f);
}

TEST(AudioStreamTest, CallbacksMayUnbindFailOrBePulled) {
  AudioStream s(0.01, std::nullopt, 0, Chunking::useFixedSkip, Startup::waitForFullChunk, 1000);
  int calls = 0;
  s.bind([&](const std::vector<float>&, double) {
    ++calls;
    s.unbind();
  });
  s.write(counting(20, 0));  // two chunks ready, the callback leaves after the first
  EXPECT_EQ(calls, 1);
  auto next = s.withChunkIfAvailable([](std::vector<float> chunk, double start) {
    return std::make_pair(chunk.front(), start);
  });
  ASSERT_TRUE(next);
  EXPECT_EQ(next->first, 10.0f);
  EXPECT_DOUBLE_EQ(next->second, 0.01);

  s.bind([](const std::vector<float>&, double) { throw std::runtime_error("engine failed"); });
  EXPECT_THROW(s.write(counting(10, 0)), std::runtime_error);
  // The chunk handed to the failing callback is gone; the stored samples remain.
  s.unbind();
  EXPECT_FALSE(s.readChunkIfAvailable());

  std::vector<std::deque<float>> asDeque;
  s.bindAs<std::deque<float>>([&](std::deque<float> chunk, double) { asDeque.push_back(chunk); });
  s.write(counting(10, 0));
  ASSERT_EQ(asDeque.size(), 1u);
  EXPECT_EQ(asDeque[0].size(), 10u);
}

TEST(AudioStreamTest, DetachedCallbacksRunOffTheWriter) {
  AudioStream s(0.01, std::nullopt, 0, Chunking::useFixedSkip, Startup::waitForFullChunk, 1000);
  std::mutex m;
  std::condition_variable cv;
  int done = 0;
  s.bindDetached([&](std::vector<float> chunk, double) {
    std::lock_guard lock(m);
    done += static_cast<int>(chunk.size());
    cv.notify_all();
  });
  s.write(counting(20, 0));
  std::unique_lock lock(m);
  ASSERT_TRUE(cv.wait_for(lock, std::chrono::seconds(5), [&] { return done == 20; }));
}

TEST(AudioStreamTest, PcmBuffersAreConvertedToTheStreamFormat) {
  AudioStream s(0.5, std::nullopt, 0, Chunking::useFixedSkip, Startup::waitForFullChunk, 16000);
  const std::vector<float> left(16000, 0.5f), right(16000, -0.25f);
  s.write(AudioPCMBuffer::fromChannels({left, right}, 16000));
  auto chunk = s.readChunkIfAvailable();
  ASSERT_TRUE(chunk);
  EXPECT_EQ(chunk->first[100], 0.125f);

  AudioStream down(1.0, std::nullopt, 0, Chunking::useFixedSkip, Startup::waitForFullChunk, 16000);
  down.write(AudioPCMBuffer::fromChannels({std::vector<float>(48000, 0.1f)}, 48000));
  EXPECT_TRUE(down.hasNewChunk());

  MediaSampleBuffer noFormat;
  noFormat.sampleCount = 10;
  EXPECT_THROW(down.write(noFormat), AudioConverterError);
}

}  // namespace audio_stream_test
}  // namespace
}  // namespace sonveil
