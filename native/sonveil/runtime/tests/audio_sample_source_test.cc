#include "sonveil/runtime/audio_sample_source.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <memory>
#include <optional>
#include <regex>
#include <thread>

#include "sonveil/runtime/audio_converter.h"
#include "sonveil/runtime/audio_source_factory.h"
#include "sonveil/runtime/tests/audio_test_support.h"

namespace sonveil {
namespace {
namespace audio_sample_source_test {

using testing::TempDir;
using testing::tone;
using testing::writeAudioFile;

// Points the temporary directory at a private folder for the test's lifetime.
class SampleSourceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* old = getenv("TMPDIR");
    if (old) oldTmp_ = old;
    setenv("TMPDIR", tmp_.path().c_str(), 1);
  }
  void TearDown() override {
    if (oldTmp_) setenv("TMPDIR", oldTmp_->c_str(), 1);
    else unsetenv("TMPDIR");
  }
  TempDir tmp_;
  TempDir files_;
  std::optional<std::string> oldTmp_;
};

std::vector<float> ramp(std::size_t n) {
  std::vector<float> v(n);
  for (std::size_t i = 0; i < n; ++i) v[i] = static_cast<float>(i) + 0.5f;
  return v;
}

void expectCopyContract(const AudioSampleSource& source) {
  const std::int64_t total = source.sampleCount();
  struct Case {
    std::int64_t offset, count;
    std::int64_t firstSample;  // expected source index at destination 0, -1 when nothing
    std::int64_t copied;
  } cases[] = {
      {0, 0, -1, 0},           {3, -4, -1, 0},          {-5, 10, 0, 10},
      {total, 10, -1, 0},      {total + 7, 1, -1, 0},   {total - 3, 10, total - 3, 3},
      {2, 5, 2, 5},
  };
  const float sentinel = -99.0f;
  for (const auto& c : cases) {
    std::vector<float> dest(12, sentinel);
    source.copySamples(dest.data(), c.offset, c.count);
    for (std::int64_t i = 0; i < 12; ++i) {
      const float expected =
          i < c.copied ? static_cast<float>(c.firstSample + i) + 0.5f : sentinel;
      ASSERT_EQ(dest[i], expected) << "offset " << c.offset << " count " << c.count << " at " << i;
    }
  }
}

TEST_F(SampleSourceTest, ArrayAndDiskSourcesShareTheCopyContract) {
  ArrayAudioSampleSource array(ramp(100));
  EXPECT_EQ(array.sampleCount(), 100);
  expectCopyContract(array);

  const auto path = files_ / "ramp.raw";
  const auto samples = ramp(100);
  testing::writeBytes(path, std::string(reinterpret_cast<const char*>(samples.data()), 400));
  DiskBackedAudioSampleSource disk(std::make_shared<const MappedFileData>(path), path);
  EXPECT_EQ(disk.sampleCount(), 100);
  expectCopyContract(disk);

  // Empty sources write nothing for any request.
  ArrayAudioSampleSource empty({});
  float x = 7.0f;
  empty.copySamples(&x, 0, 1);
  EXPECT_EQ(x, 7.0f);
}

TEST_F(SampleSourceTest, FactoryConvertsFileToPrivateMappedTempFile) {
  const std::size_t frames = 48000 * 2 + 777;
  writeAudioFile(files_ / "stereo48k.wav",
                 {tone(440, 0.6, 48000, frames), tone(2000, 0.2, 48000, frames)}, 48000);
  AudioSourceFactory factory;
  auto result = factory.makeDiskBackedSource(files_ / "stereo48k.wav", 16000);
  const auto& source = result.source;
  EXPECT_GE(result.loadDuration, 0.0);

  const auto entries = tmp_.entries();
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0], source.fileURL());
  EXPECT_TRUE(std::regex_match(
      source.fileURL().filename().string(),
      std::regex("sonveil-streaming-[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}\\.raw")));
  struct stat st {};
  ASSERT_EQ(stat(source.fileURL().c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_EQ(static_cast<std::int64_t>(st.st_size), 4 * source.sampleCount());
  EXPECT_NEAR(static_cast<double>(source.sampleCount()), frames / 3.0, 1.0);

  // Block-wise conversion agrees with the whole-file conversion.
  const auto whole = AudioConverter().resampleAudioFile(files_ / "stereo48k.wav");
  ASSERT_EQ(static_cast<std::int64_t>(whole.size()), source.sampleCount());
  std::vector<float> streamed(whole.size());
  source.copySamples(streamed.data(), 0, source.sampleCount());
  for (std::size_t i = 0; i < whole.size(); ++i) ASSERT_NEAR(streamed[i], whole[i], 1e-5) << i;

  // Several readers at once, then cleanup; the mapping outlives the file.
  std::vector<std::thread> readers;
  std::vector<int> mismatches(4, 0);
  for (int t = 0; t < 4; ++t) {
    readers.emplace_back([&, t] {
      std::vector<float> chunk(1000);
      for (std::int64_t off = t * 100; off < source.sampleCount(); off += 1000) {
        source.copySamples(chunk.data(), off, 1000);
        if (chunk[0] != streamed[static_cast<std::size_t>(off)]) ++mismatches[t];
      }
    });
  }
  for (auto& r : readers) r.join();
  EXPECT_EQ(mismatches, std::vector<int>(4, 0));
  source.cleanup();
  EXPECT_TRUE(tmp_.entries().empty());
  source.cleanup();  // already gone: nothing reported
  float first = 0;
  source.copySamples(&first, 0, 1);
  EXPECT_EQ(first, streamed[0]);
}

TEST_F(SampleSourceTest, EmptyFileGivesEmptySource) {
  writeAudioFile(files_ / "empty.wav", {{}}, 44100);
  auto result = AudioSourceFactory().makeDiskBackedSource(files_ / "empty.wav", 16000);
  EXPECT_EQ(result.source.sampleCount(), 0);
  result.source.cleanup();
}

TEST_F(SampleSourceTest, FailuresAreWrappedAndLeaveNoTempFile) {
  writeAudioFile(files_ / "ok.wav", {tone(440, 0.5, 48000, 4800)}, 48000);
  testing::writeBytes(files_ / "corrupt.wav", std::string("RIFF\x10\0\0\0WAVEjunk", 16));
  struct Case {
    std::string file;
    std::int64_t rate;
    std::string prefix;
  } cases[] = {
      {"missing.wav", 16000, "Processing failed: Streaming audio source creation failed: "},
      {"corrupt.wav", 16000, "Processing failed: Streaming audio source creation failed: "},
      {"ok.wav", 0, "Processing failed: Unsupported audio format 1 ch, 48000 Hz, Float32, non-interleaved; failed to create converter"},
  };
  for (const auto& c : cases) {
    try {
      AudioSourceFactory().makeDiskBackedSource(files_ / c.file, c.rate);
      ADD_FAILURE() << c.file;
    } catch (const AudioSourceError& e) {
      EXPECT_EQ(e.description().rfind(c.prefix, 0), 0u) << e.description();
    }
    EXPECT_TRUE(tmp_.entries().empty()) << c.file;
  }
}

TEST_F(SampleSourceTest, CancellationIsPassedOnAndLeavesNoTempFile) {
  writeAudioFile(files_ / "ok.wav", {tone(440, 0.5, 48000, 48000)}, 48000);
  platform::CancellationToken cancel;
  cancel.cancel();
  EXPECT_THROW(AudioSourceFactory().makeDiskBackedSource(files_ / "ok.wav", 16000, &cancel),
               platform::CancellationError);
  EXPECT_TRUE(tmp_.entries().empty());
}

TEST(AudioSourceErrorTest, Texts) {
  EXPECT_EQ(AudioSourceError::processingFailed("x").description(), "Processing failed: x");
  EXPECT_EQ(AudioSourceFactory::failedToAllocateBuffer("Output", 342).description(),
            "Processing failed: Failed to allocate output buffer (342 frames)");
}

}  // namespace audio_sample_source_test
}  // namespace
}  // namespace sonveil
