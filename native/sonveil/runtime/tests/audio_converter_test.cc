#include "sonveil/runtime/audio_converter.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <fstream>
#include <cstring>
#include <memory>

#include "platform/base/number_format.h"
#include "platform/base/system_log.h"
#include "sonveil/runtime/audio_wav.h"
#include "sonveil/runtime/tests/audio_test_support.h"

namespace sonveil {
namespace {
namespace audio_converter_test {

using testing::TempDir;
using testing::fitTone;
using testing::tone;
using testing::writeAudioFile;

double toDb(double ratio) { return 20.0 * std::log10(ratio); }

TEST(AudioConverterErrorTest, DescriptionsAreExact) {
  struct Case {
    AudioConverterError error;
    const char* text;
  } cases[] = {
      {AudioConverterError::conversionFailed(std::nullopt), "Audio conversion failed: Unknown error"},
      {AudioConverterError::conversionFailed("bad rate"), "Audio conversion failed: bad rate"},
      {AudioConverterError::sampleBufferCopyFailed(-12737),
       "Failed to copy samples from CMSampleBuffer (status: -12737)"},
      {AudioConverterError::failedToCreateConverter(), "Failed to create audio converter"},
      {AudioConverterError::failedToCreateBuffer(), "Failed to create conversion buffer"},
      {AudioConverterError::sampleBufferFormatMissing(),
       "Sample buffer is missing a valid audio format description."},
      {AudioConverterError::failedToCreateSourceFormat(),
       "Failed to create a source audio format description for CMSampleBuffer."},
  };
  for (const auto& c : cases) EXPECT_EQ(c.error.description(), c.text);
}

TEST(AudioConverterTest, EqualRatePathsAreBitExact) {
  AudioConverter converter;
  const std::vector<float> samples = tone(440, 0.5, 16000, 1000);

  EXPECT_EQ(converter.resample(samples, 16000), samples);
  EXPECT_TRUE(converter.resample({}, 44100).empty());
  const auto buffer = AudioPCMBuffer::fromChannels({samples}, 16000);
  EXPECT_EQ(converter.resampleBuffer(buffer), samples);
  // A two-channel destination keeps only its first channel.
  EXPECT_EQ(converter.convertBuffer(buffer, AudioFormat::standard(16000, 2)), samples);

  // Stereo at the target rate: the mean of both channels, no resampling.
  const std::vector<float> right = tone(1000, 0.25, 16000, 1000);
  const auto stereo = AudioPCMBuffer::fromChannels({samples, right}, 16000);
  const auto mixed = converter.resampleBuffer(stereo);
  ASSERT_EQ(mixed.size(), samples.size());
  for (std::size_t i = 0; i < samples.size(); ++i) {
    ASSERT_EQ(mixed[i], (samples[i] + right[i]) * 0.5f) << i;
  }
}

TEST(AudioConverterTest, EqualRateFilesAreBitExact) {
  TempDir dir;
  const std::vector<float> left = tone(440, 0.5, 48000, 30000);
  const std::vector<float> right = tone(3000, 0.3, 48000, 30000);
  writeAudioFile(dir / "mono.wav", {left}, 48000);
  writeAudioFile(dir / "stereo.wav", {left, right}, 48000);

  AudioConverter converter(48000.0);
  EXPECT_EQ(converter.resampleAudioFile(dir / "mono.wav"), left);
  const auto mixed = converter.resampleAudioFile(dir / "stereo.wav");
  ASSERT_EQ(mixed.size(), left.size());
  for (std::size_t i = 0; i < left.size(); ++i) ASSERT_EQ(mixed[i], (left[i] + right[i]) * 0.5f);
}

// Files stream through the converter block by block; the result is bit for bit the
// conversion of the whole file held as one buffer.
TEST(AudioConverterTest, StreamedFilesMatchTheWholeBufferConversion) {
  struct Case {
    double rate, target;
    int channels;
  } cases[] = {{48000, 16000, 2}, {44100, 16000, 1}, {22050, 16000, 2}, {8000, 16000, 1}, {16000, 44100, 3}};
  TempDir dir;
  for (const auto& c : cases) {
    const auto frames = static_cast<std::size_t>(c.rate * 1.2) + 17;  // a block and a partial one
    std::vector<std::vector<float>> channels;
    for (int ch = 0; ch < c.channels; ++ch) channels.push_back(tone(300.0 + 700.0 * ch, 0.4, c.rate, frames));
    const auto path = dir / "in.wav";
    writeAudioFile(path, channels, c.rate);
    const AudioConverter converter(c.target);

    AudioFile file(path);
    AudioPCMBuffer whole(file.processingFormat(), static_cast<std::uint32_t>(frames));
    file.read(whole, static_cast<std::uint32_t>(frames));
    ASSERT_EQ(whole.frameLength(), frames);
    const auto expected = converter.resample(converter.extractMonoFloat32(whole), c.rate);

    EXPECT_EQ(converter.resampleAudioFile(path), expected) << c.rate << " Hz, " << c.channels << " channels";
  }
}

TEST(AudioConverterTest, StereoFileAt44100BecomesMono16kWithoutLagOrLoss) {
  TempDir dir;
  const std::size_t frames = 44100 * 3 + 1234;  // several one-second blocks and a partial one
  // Left and right differ: the mean keeps half of each tone.
  writeAudioFile(dir / "stereo.wav",
                 {tone(440, 0.8, 44100, frames), tone(1000, 0.4, 44100, frames)}, 44100);

  const auto out = AudioConverter().resampleAudioFile(dir / "stereo.wav");
  const double expected = static_cast<double>(frames) * 16000.0 / 44100.0;
  EXPECT_NEAR(static_cast<double>(out.size()), expected, 1.0);

  const std::size_t begin = 2000, end = out.size() - 2000;
  const auto low = fitTone(out, 440, 16000, begin, end);
  const auto high = fitTone(out, 1000, 16000, begin, end);
  EXPECT_LT(std::abs(toDb(low.amplitude / 0.4)), 0.1);
  EXPECT_LT(std::abs(toDb(high.amplitude / 0.2)), 0.1);
  // Zero lag: both tones started at phase 0 at time 0.
  EXPECT_NEAR(low.phase, 0.0, 0.01);
  EXPECT_NEAR(high.phase, 0.0, 0.01);
  // And the first samples already follow the input (no leading filter delay).
  for (std::size_t i = 0; i < 50; ++i) {
    const double t = static_cast<double>(i) / 16000.0;
    const double ideal = 0.4 * std::sin(testing::kTwoPi * 440 * t) + 0.2 * std::sin(testing::kTwoPi * 1000 * t);
    ASSERT_NEAR(out[i], ideal, 0.02) << i;
  }
}

TEST(AudioConverterTest, DownsamplingRejectsAliases) {
  AudioConverter converter;
  const std::size_t frames = 48000;
  // 12 kHz lies above the 8 kHz Nyquist limit of the output and must vanish, not fold to 4 kHz.
  const auto aliased = converter.resample(tone(12000, 0.9, 48000, frames), 48000);
  const auto kept = converter.resample(tone(3000, 0.9, 48000, frames), 48000);
  ASSERT_EQ(aliased.size(), 16000u);
  ASSERT_EQ(kept.size(), 16000u);
  EXPECT_LT(testing::rms(aliased, 100, aliased.size() - 100), 0.9 * 1e-5);
  EXPECT_LT(std::abs(toDb(fitTone(kept, 3000, 16000, 100, kept.size() - 100).amplitude / 0.9)), 0.1);
}

TEST(AudioConverterTest, UpsamplingKeepsLengthAndTone) {
  const auto out = AudioConverter(48000.0).resample(tone(1000, 0.5, 16000, 16000), 16000);
  ASSERT_EQ(out.size(), 48000u);
  const auto fit = fitTone(out, 1000, 48000, 500, out.size() - 500);
  EXPECT_LT(std::abs(toDb(fit.amplitude / 0.5)), 0.1);
  EXPECT_NEAR(fit.phase, 0.0, 0.01);
}

std::vector<std::vector<float>> sixChannels(std::size_t frames) {
  std::vector<std::vector<float>> channels(6, std::vector<float>(frames));
  for (int c = 0; c < 6; ++c) {
    for (std::size_t i = 0; i < frames; ++i) {
      channels[c][i] = static_cast<float>(std::sin(0.01 * static_cast<double>(i) * (c + 1)) * 0.1 * (c + 1));
    }
  }
  return channels;
}

float channelMean(const std::vector<std::vector<float>>& ch, std::size_t i) {
  float sum = 0.0f;
  for (const auto& c : ch) sum += c[i];
  return (1.0f / static_cast<float>(ch.size())) * sum;
}

TEST(AudioConverterTest, SixChannelsUseTheLinearPath) {
  const auto channels = sixChannels(3001);
  AudioConverter converter;

  // 48 kHz to 16 kHz: step 3, fraction 0, so output i is the mean of frame 3i.
  for (bool interleaved : {false, true}) {
    const auto buffer = AudioPCMBuffer::fromChannels(channels, 48000, interleaved);
    const auto out = converter.resampleBuffer(buffer);
    ASSERT_EQ(out.size(), 1000u);
    for (std::size_t i = 0; i < out.size(); ++i) ASSERT_EQ(out[i], channelMean(channels, 3 * i));
  }

  // At the destination rate: exactly the mean.
  const auto same = converter.resampleBuffer(AudioPCMBuffer::fromChannels(channels, 16000));
  ASSERT_EQ(same.size(), 3001u);
  for (std::size_t i = 0; i < same.size(); ++i) ASSERT_EQ(same[i], channelMean(channels, i));

  // Step 0.8 over 5 frames: 6 outputs, the last one sits on the last frame and copies it.
  auto five = sixChannels(5);
  const auto up = converter.linearResample(AudioPCMBuffer::fromChannels(five, 4),
                                           AudioFormat::standard(5));
  ASSERT_EQ(up.size(), 6u);
  EXPECT_EQ(up[5], channelMean(five, 4));
  const float f = static_cast<float>(0.8 - 0.0);
  EXPECT_EQ(up[1], (1.0f - f) * channelMean(five, 0) + channelMean(five, 1) * f);
}

TEST(AudioConverterTest, SixChannelFloatFileIsMixedAndResampled) {
  TempDir dir;
  const auto channels = sixChannels(16000);
  writeAudioFile(dir / "six.wav", channels, 16000);
  const auto same = AudioConverter().resampleAudioFile(dir / "six.wav");
  ASSERT_EQ(same.size(), 16000u);
  for (std::size_t i = 0; i < same.size(); ++i) ASSERT_FLOAT_EQ(same[i], channelMean(channels, i));

  const auto down = AudioConverter(8000.0).resampleAudioFile(dir / "six.wav");
  EXPECT_NEAR(static_cast<double>(down.size()), 8000.0, 1.0);
}

TEST(AudioConverterTest, FileErrorsNameTheFileAndReason) {
  TempDir dir;
  testing::writeBytes(dir / "corrupt.wav", std::string("RIFF\x10\0\0\0WAVEjunkjunkjunk", 24));
  testing::writeBytes(dir / "voice.m4a", std::string("\0\0\0\x20" "ftypM4A ", 12) + std::string(64, 'x'));
  // 40 KB that declare 1 Hz: read as is, they would resample to a 16000-times larger stream.
  for (const auto& [name, rate] : {std::pair<const char*, double>{"one-hertz.wav", 1}, {"too-fast.wav", 800000}}) {
    const auto bytes = AudioWAV::data(std::vector<float>(20000, 0.1f), rate, false);
    testing::writeBytes(dir / name, std::string(bytes.begin(), bytes.end()));
  }
  struct Case {
    std::string name;
    std::string reasonPart;
  } cases[] = {
      {"missing.wav", "no such file"},
      {"corrupt.wav", ""},
      {"voice.m4a", "AAC/M4A audio is not supported"},
      {"one-hertz.wav", "the file declares a sample rate of 1 Hz, outside 1000 to 768000 Hz"},
      {"too-fast.wav", "a sample rate of 800000 Hz"},
  };
  AudioConverter converter;
  for (const auto& c : cases) {
    try {
      converter.resampleAudioFile(dir / c.name);
      ADD_FAILURE() << c.name << " was read";
    } catch (const AudioFileError& e) {
      EXPECT_EQ(e.errorCase(), AudioFileError::Case::openFailed);
      EXPECT_NE(e.description().find((dir / c.name).string()), std::string::npos) << e.description();
      EXPECT_NE(e.description().find(c.reasonPart), std::string::npos) << e.description();
    }
  }
}

TEST(AudioConverterTest, EmptyAndTruncatedFiles) {
  TempDir dir;
  writeAudioFile(dir / "empty.wav", {{}}, 44100);
  EXPECT_TRUE(AudioConverter().resampleAudioFile(dir / "empty.wav").empty());

  // A header announcing more data than the file holds: what is there is the content.
  const auto samples = tone(440, 0.5, 16000, 8000);
  writeAudioFile(dir / "full.wav", {samples}, 16000);
  std::string bytes = testing::readBytes(dir / "full.wav");
  bytes.resize(bytes.size() - 4 * 3000);
  testing::writeBytes(dir / "truncated.wav", bytes);
  const auto out = AudioConverter().resampleAudioFile(dir / "truncated.wav");
  ASSERT_EQ(out.size(), 5000u);
  EXPECT_TRUE(std::equal(out.begin(), out.end(), samples.begin()));
}

// `path` with its FLAC STREAMINFO total of samples (the low 36 bits of the 64-bit field after
// rate, channels and bits per sample) set to `total`.
void claimFlacLength(const std::filesystem::path& path, std::uint64_t total) {
  std::string bytes = testing::readBytes(path);
  ASSERT_EQ(bytes.substr(0, 4), "fLaC");
  ASSERT_EQ(bytes[4] & 0x7f, 0);  // the first block is STREAMINFO
  std::uint64_t word = 0;
  for (int i = 0; i < 8; ++i) word = (word << 8) | static_cast<unsigned char>(bytes[18 + i]);
  const std::uint64_t mask = (std::uint64_t{1} << 36) - 1;
  word = (word & ~mask) | (total & mask);
  for (int i = 7; i >= 0; --i, word >>= 8) bytes[18 + i] = static_cast<char>(word & 0xff);
  testing::writeBytes(path, bytes);
}

// The output grows with what is decoded, whatever length a compressed file announces: run under
// an address-space limit far below what the announced length would take.
TEST(AudioConverterTest, AnAnnouncedLengthDoesNotSizeTheOutput) {
  TempDir dir;
  struct Case {
    int rate;
    std::uint64_t claimed;
  } cases[] = {{16000, std::uint64_t{1} << 29}, {44100, std::uint64_t{1} << 29}, {1000, (std::uint64_t{1} << 36) - 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.rate);
    const auto path = dir / ("claims-" + std::to_string(c.rate) + ".flac");
    writeAudioFile(path, {tone(440, 0.5, c.rate, static_cast<std::size_t>(c.rate))}, c.rate,
                   SF_FORMAT_FLAC | SF_FORMAT_PCM_16);
    const std::vector<float> honest = AudioConverter().resampleAudioFile(path);
    ASSERT_NEAR(static_cast<double>(honest.size()), 16000.0, 16.0);
    claimFlacLength(path, c.claimed);
    ASSERT_EQ(AudioFile(path).length(), static_cast<std::int64_t>(c.claimed));

    std::ifstream statm("/proc/self/statm");
    std::uint64_t pages = 0;
    statm >> pages;
    const rlim_t limit = pages * static_cast<std::uint64_t>(sysconf(_SC_PAGESIZE)) + (rlim_t{256} << 20);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      const rlimit as{limit, limit};
      setrlimit(RLIMIT_AS, &as);
      int code = 0;
      try {
        const std::vector<float> out = AudioConverter().resampleAudioFile(path);
        if (out != honest) code = 2;
        // Room beyond the data: at most what the file's bytes make believable (64 samples a byte).
        else if (out.capacity() > 64 * std::filesystem::file_size(path) + 2 * out.size() + 8192) code = 3;
      } catch (...) {
        code = 1;
      }
      _exit(code);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    // 1: failed (out of memory); 2: other samples than the honest file's; 3: reserved far past them.
    EXPECT_EQ(WEXITSTATUS(status), 0);
  }
}

// A reader whose read number `failAt` (1-based) fails.
class FailingReader : public AudioFileReader {
 public:
  FailingReader(int failAt, std::int64_t length, double rate = 16000)
      : format_(AudioFormat::standard(rate)), failAt_(failAt), length_(length) {}
  const AudioFormat& processingFormat() const override { return format_; }
  std::int64_t length() const override { return length_; }
  std::int64_t framePosition() const override { return position_; }
  void read(AudioPCMBuffer& buffer, std::uint32_t frames) override {
    if (++reads_ == failAt_) throw AudioFileError::readFailed("fake.wav", "disk error");
    capacities_.push_back(buffer.frameCapacity());
    frames = std::min(frames, buffer.frameCapacity());
    for (std::uint32_t i = 0; i < frames; ++i) buffer.floatChannelData(0)[i] = 0.25f;
    buffer.setFrameLength(frames);
    position_ += frames;
  }
  int reads() const { return reads_; }
  const std::vector<std::uint32_t>& capacities() const { return capacities_; }

 private:
  AudioFormat format_;
  std::vector<std::uint32_t> capacities_;
  int failAt_;
  std::int64_t length_;
  std::int64_t position_ = 0;
  int reads_ = 0;
};

TEST(AudioConverterTest, ReadFailuresFirstBlockReportsLaterBlocksEndTheFile) {
  AudioConverter converter;
  FailingReader first(1, 16000 * 10);
  EXPECT_THROW(converter.resampleAudioFile(first), AudioFileError);

  FailingReader fifth(5, 16000 * 10);
  const auto out = converter.resampleAudioFile(fifth);
  EXPECT_EQ(out.size(), 4u * 16000u);
  EXPECT_EQ(fifth.reads(), 5);
}

TEST(AudioConverterTest, FilesAreReadInOneSecondBlocksOfAtLeast4096Frames) {
  struct Case {
    double rate;
    std::int64_t length;
    std::vector<std::uint32_t> blocks;
  } cases[] = {
      {44100, 100000, {44100, 44100, 11800}},
      {44100.9, 44101, {44100, 1}},
      {2000, 10000, {4096, 4096, 1808}},
  };
  for (const auto& c : cases) {
    FailingReader reader(0, c.length, c.rate);
    const auto out = AudioConverter(c.rate).resampleAudioFile(reader);
    EXPECT_EQ(reader.capacities(), c.blocks) << c.rate;
    EXPECT_EQ(out.size(), static_cast<std::size_t>(c.length)) << c.rate;
  }
}

TEST(AudioConverterTest, SampleBuffers) {
  AudioConverter converter;
  MediaSampleBuffer missing;
  missing.sampleCount = 4;
  try {
    converter.resampleSampleBuffer(missing);
    ADD_FAILURE();
  } catch (const AudioConverterError& e) {
    EXPECT_EQ(e.errorCase(), AudioConverterError::Case::sampleBufferFormatMissing);
  }

  // Interleaved 16-bit stereo at 16 kHz, as capture delivers it.
  MediaSampleBuffer pcm;
  pcm.formatDescription = AudioFormat{16000, 2, AudioCommonFormat::int16, true};
  pcm.sampleCount = 3;
  const std::int16_t data[] = {16384, 0, -16384, -16384, 8192, 8192};
  pcm.planes.emplace_back(reinterpret_cast<const std::uint8_t*>(data),
                          reinterpret_cast<const std::uint8_t*>(data) + sizeof(data));
  EXPECT_EQ(converter.resampleSampleBuffer(pcm), (std::vector<float>{0.25f, -0.5f, 0.25f}));

  MediaSampleBuffer shortData = pcm;
  shortData.sampleCount = 4;
  try {
    converter.resampleSampleBuffer(shortData);
    ADD_FAILURE();
  } catch (const AudioConverterError& e) {
    EXPECT_EQ(e.errorCase(), AudioConverterError::Case::sampleBufferCopyFailed);
    EXPECT_EQ(e.description(), "Failed to copy samples from CMSampleBuffer (status: -12737)");
  }

  MediaSampleBuffer badRate = pcm;
  badRate.formatDescription->sampleRate = 0;
  EXPECT_THROW(converter.extractAVAudioPCMBuffer(badRate), AudioConverterError);
}

TEST(AudioConverterTest, DebugLinesWhenAsked) {
  auto sink = std::make_shared<platform::CaptureLogSink>();
  auto previous = platform::setLogSink(sink);
  AudioConverter converter(16000.0, /*debug=*/true);
  converter.resampleBuffer(AudioPCMBuffer::fromChannels(sixChannels(48), 48000));
  converter.resample(std::vector<float>(441, 0.0f), 44100);
  platform::setLogSink(previous);
  std::vector<std::string> messages;
  for (const auto& e : sink->entries()) messages.push_back(e.message);
  ASSERT_EQ(messages.size(), 2u);
  EXPECT_EQ(messages[0], "Manual resampling: 6 channels → mono, 48000.0Hz → 16000.0Hz");
  EXPECT_EQ(messages[1], "Audio conversion: 441 samples → 160 samples, ratio: " +
                             platform::formatShortest(160.0 / 441.0));
}

}  // namespace audio_converter_test
}  // namespace
}  // namespace sonveil

namespace sonveil {
namespace {
namespace audio_converter_test {

TEST(AudioConverterTest, ReadsTheSupportedFileFormats) {
  TempDir dir;
  struct Case {
    const char* name;
    int format;
    int rate;
    double lengthTolerance;  // lossy coders pad their frames
  } cases[] = {
      {"a.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 44100, 0},
      {"a.aiff", SF_FORMAT_AIFF | SF_FORMAT_PCM_24, 44100, 0},
      {"a.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 44100, 0},
      {"a.ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS, 44100, 0.02},
      {"a.opus", SF_FORMAT_OGG | SF_FORMAT_OPUS, 48000, 0.02},
      {"a.mp3", SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III, 44100, 0.05},
  };
  for (const auto& c : cases) {
    const std::size_t frames = static_cast<std::size_t>(c.rate);
    writeAudioFile(dir / c.name, {tone(440, 0.5, c.rate, frames)}, c.rate, c.format);
    const auto out = AudioConverter().resampleAudioFile(dir / c.name);
    EXPECT_NEAR(static_cast<double>(out.size()), 16000.0, 1.0 + 16000.0 * c.lengthTolerance) << c.name;
    ASSERT_GT(out.size(), 12000u) << c.name;
    const double amplitude = fitTone(out, 440, 16000, 4000, 12000).amplitude;
    EXPECT_LT(std::abs(toDb(amplitude / 0.5)), 0.5) << c.name;
  }
}

}  // namespace audio_converter_test
}  // namespace
}  // namespace sonveil
