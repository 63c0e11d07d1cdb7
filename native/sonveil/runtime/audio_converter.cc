#include "sonveil/runtime/audio_converter.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <exception>
#include <new>

#include "platform/base/memory.h"
#include "platform/base/number_format.h"
#include "sonveil/runtime/pcm_converter.h"

namespace sonveil {
namespace {

constexpr std::uint32_t kDrainFrames = 4096;


// Frame count of a PCM buffer; larger counts are beyond what a buffer can describe.
std::uint32_t frameCountOrThrow(double frames) {
  if (!std::isfinite(frames) || frames < 0 || frames > static_cast<double>(UINT32_MAX)) {
    throw AudioConverterError::failedToCreateBuffer();
  }
  return static_cast<std::uint32_t>(frames);
}

void appendFirstChannel(std::vector<float>& out, const AudioPCMBuffer& buffer) {
  const float* data = buffer.floatChannelData(0);
  if (data == nullptr || buffer.frameLength() == 0) return;
  out.insert(out.end(), data, data + buffer.frameLength());
}

// Output samples for `frames` input frames, whole and with the converter's drain; saturates
// instead of overflowing for a length no file holds.
std::size_t outputFor(std::int64_t frames, double fromRate, double toRate) {
  const double n = std::ceil(std::max<double>(0.0, static_cast<double>(frames)) * toRate / fromRate);
  if (!std::isfinite(n) || n >= 0x1p62) return std::size_t{1} << 62;
  return static_cast<std::size_t>(n) + kDrainFrames;
}

// An announced length is believed up to this many output samples per byte of the encoded
// stream (low-rate Opus gives about 21) and never past 2^28 samples (1 GiB) before the data is
// there; further room comes as the data does.
constexpr std::size_t kMaxSamplesPerEncodedByte = 64;
constexpr std::size_t kMaxUnverifiedReserve = std::size_t{1} << 28;
// Pages of the output are faulted in this many samples (4 MiB) ahead of the data.
constexpr std::size_t kFaultStep = std::size_t{1} << 20;

// Output samples to reserve before reading: all of a length the file's bytes bound; of an
// announced one, only what the encoded bytes can plausibly hold.
std::size_t initialReserve(const AudioFileReader& file, double rate, double targetRate) {
  if (const auto bounded = file.boundedLength()) return outputFor(*bounded, rate, targetRate);
  const auto bytes = file.encodedBytes();
  if (!bytes) return 0;
  const std::size_t plausible = *bytes >= kMaxUnverifiedReserve / kMaxSamplesPerEncodedByte
                                    ? kMaxUnverifiedReserve
                                    : static_cast<std::size_t>(*bytes) * kMaxSamplesPerEncodedByte;
  return std::min(outputFor(file.length(), rate, targetRate), plausible);
}

// The converted samples of a file in one array: reserved once as far as the file makes its
// length believable, grown with the data past that (doubling, up to what the file announced
// unless the data goes beyond). Pages are faulted in a step ahead of the data, so room the
// data never fills costs address space only.
class FileOutput {
 public:
  FileOutput(std::size_t reserve, std::size_t ceiling) : ceiling_(ceiling) { samples_.reserve(reserve); }

  void append(const AudioPCMBuffer& buffer) {
    const float* data = buffer.floatChannelData(0);
    const std::size_t n = buffer.frameLength();
    if (data == nullptr || n == 0) return;
    const std::size_t needed = samples_.size() + n;
    if (needed > samples_.capacity()) {
      const std::size_t doubled = std::max<std::size_t>(2 * samples_.capacity(), kDrainFrames);
      samples_.reserve(std::max(needed, std::min(doubled, ceiling_)));
      faulted_ = samples_.size();  // the move touched what it copied
    }
    if (needed > faulted_) {
      const std::size_t end = std::min(samples_.capacity(), std::max(needed, faulted_ + kFaultStep));
      platform::prefaultForWrite(samples_.data() + faulted_, (end - faulted_) * sizeof(float));
      faulted_ = end;
    }
    samples_.insert(samples_.end(), data, data + n);
  }
  std::vector<float> take() { return std::move(samples_); }

 private:
  std::vector<float> samples_;
  std::size_t ceiling_;
  std::size_t faulted_ = 0;
};

}  // namespace

AudioConverterError AudioConverterError::conversionFailed(std::optional<std::string> underlying) {
  AudioConverterError e(Case::conversionFailed, Kind::invalidInput,
                        "Audio conversion failed: " + underlying.value_or("Unknown error"),
                        underlying ? platform::caseForm("conversionFailed", *underlying)
                                   : platform::caseForm("conversionFailed"));
  e.underlying_ = std::move(underlying);
  return e;
}

AudioConverterError AudioConverterError::sampleBufferCopyFailed(std::int32_t status) {
  AudioConverterError e(Case::sampleBufferCopyFailed, Kind::invalidInput,
                        "Failed to copy samples from CMSampleBuffer (status: " + std::to_string(status) + ")",
                        "sampleBufferCopyFailed(" + std::to_string(status) + ")");
  e.status_ = status;
  return e;
}

AudioConverterError AudioConverterError::failedToCreateConverter() {
  return bare(Case::failedToCreateConverter, Kind::invalidInput, "failedToCreateConverter",
              "Failed to create audio converter");
}

AudioConverterError AudioConverterError::failedToCreateBuffer() {
  return bare(Case::failedToCreateBuffer, Kind::invalidInput, "failedToCreateBuffer",
              "Failed to create conversion buffer");
}

AudioConverterError AudioConverterError::sampleBufferFormatMissing() {
  return bare(Case::sampleBufferFormatMissing, Kind::invalidInput, "sampleBufferFormatMissing",
              "Sample buffer is missing a valid audio format description.");
}

AudioConverterError AudioConverterError::failedToCreateSourceFormat() {
  return bare(Case::failedToCreateSourceFormat, Kind::invalidInput, "failedToCreateSourceFormat",
              "Failed to create a source audio format description for CMSampleBuffer.");
}

AudioConverter::AudioConverter(std::optional<AudioFormat> targetFormat, bool debug)
    : logger_("AudioConverter"),
      targetFormat_(targetFormat.value_or(AudioFormat::standard(16000.0))),
      debug_(debug) {}

AudioConverter::AudioConverter(double sampleRate, bool debug)
    : AudioConverter(AudioFormat::standard(sampleRate), debug) {}

bool AudioConverter::isTargetFormat(const AudioFormat& format) const {
  return format.sampleRate == targetFormat_.sampleRate &&
         format.channelCount == targetFormat_.channelCount &&
         format.commonFormat == targetFormat_.commonFormat &&
         format.interleaved == targetFormat_.interleaved;
}

std::vector<float> AudioConverter::extractFloatArray(const AudioPCMBuffer& buffer) const {
  std::vector<float> out;
  appendFirstChannel(out, buffer);
  return out;
}

std::vector<float> AudioConverter::resampleAudioFile(const std::filesystem::path& path) const {
  AudioFile file(path);
  return resampleAudioFile(file);
}

std::vector<float> AudioConverter::resampleAudioFile(AudioFileReader& file) const {
  const AudioFormat format = file.processingFormat();
  const double rate = format.sampleRate;
  const AudioFormat target = AudioFormat::standard(targetFormat_.sampleRate);
  if (!target.isValid()) throw AudioConverterError::failedToCreateSourceFormat();
  // One converter mixes and resamples block by block, straight into the output: no whole-file
  // intermediate copies. The output is sized up front from the file's length only as far as the
  // file's bytes bear it out (a few bytes of FLAC header can claim 2^36 frames); past that it
  // grows with what is decoded.
  auto converter = PCMConverter::create(format, target);
  if (!converter) throw AudioConverterError::failedToCreateConverter();
  const auto blockFrames = static_cast<std::uint32_t>(
      std::max<double>(4096.0, std::min<double>(std::trunc(rate), UINT32_MAX)));
  FileOutput samples(initialReserve(file, rate, target.sampleRate),
                     outputFor(file.length(), rate, target.sampleRate));

  std::optional<AudioPCMBuffer> block;
  std::exception_ptr readError;
  bool readAny = false;
  const PCMConverter::InputBlock input =
      [&](std::uint32_t, PCMConverter::InputStatus& st) -> const AudioPCMBuffer* {
    st = PCMConverter::InputStatus::endOfStream;
    if (file.framePosition() >= file.length()) return nullptr;
    const auto remaining = static_cast<std::uint64_t>(file.length() - file.framePosition());
    const auto capacity =
        static_cast<std::uint32_t>(std::min<std::uint64_t>(remaining, blockFrames));
    if (!block || block->frameCapacity() != capacity) block.emplace(format, capacity);
    try {
      file.read(*block, capacity);
    } catch (...) {
      if (!readAny) readError = std::current_exception();
      return nullptr;  // a later error: what was read so far is the file's content
    }
    if (block->frameLength() == 0) return nullptr;
    readAny = true;
    st = PCMConverter::InputStatus::haveData;
    return &*block;
  };
  AudioPCMBuffer output(target, std::max<std::uint32_t>(blockFrames, kDrainFrames));
  for (;;) {
    std::exception_ptr error;
    const auto status = converter->convert(output, input, &error);
    if (readError) std::rethrow_exception(readError);
    if (status == PCMConverter::OutputStatus::error) {
      throw AudioConverterError::conversionFailed(
          error ? std::optional<std::string>(platform::describe(error, "Unknown error"))
                : std::nullopt);
    }
    samples.append(output);
    if (status != PCMConverter::OutputStatus::haveData) break;
  }
  return samples.take();
}

std::vector<float> AudioConverter::extractMonoFloat32(const AudioPCMBuffer& buffer) const {
  if (buffer.frameLength() == 0) return {};
  const AudioFormat& format = buffer.format();
  if (format.channelCount == 1 && format.commonFormat == AudioCommonFormat::float32 &&
      !format.interleaved) {
    return extractFloatArray(buffer);
  }
  const AudioFormat mono = AudioFormat::standard(format.sampleRate);
  if (!mono.isValid()) throw AudioConverterError::failedToCreateSourceFormat();
  auto converter = PCMConverter::create(format, mono);
  if (!converter) throw AudioConverterError::failedToCreateConverter();
  AudioPCMBuffer output(mono, buffer.frameCapacity());
  bool supplied = false;
  std::exception_ptr error;
  auto status = converter->convert(
      output,
      [&](std::uint32_t, PCMConverter::InputStatus& st) -> const AudioPCMBuffer* {
        if (supplied) {
          st = PCMConverter::InputStatus::endOfStream;
          return nullptr;
        }
        supplied = true;
        st = PCMConverter::InputStatus::haveData;
        return &buffer;
      },
      &error);
  if (status == PCMConverter::OutputStatus::error) {
    throw AudioConverterError::conversionFailed(
        error ? std::optional<std::string>(platform::describe(error, "Unknown error")) : std::nullopt);
  }
  return extractFloatArray(output);
}

std::vector<float> AudioConverter::resampleBuffer(const AudioPCMBuffer& buffer) const {
  if (isTargetFormat(buffer.format())) return extractFloatArray(buffer);
  return convertBuffer(buffer, targetFormat_);
}

std::vector<float> AudioConverter::resample(std::span<const float> samples,
                                            double sampleRate) const {
  if (samples.empty()) return {};
  if (sampleRate == targetFormat_.sampleRate) return {samples.begin(), samples.end()};
  return resampleWithAVAudio(samples, sampleRate, targetFormat_.sampleRate);
}

std::vector<float> AudioConverter::resampleSampleBuffer(const MediaSampleBuffer& sampleBuffer) const {
  return convertBuffer(extractAVAudioPCMBuffer(sampleBuffer), targetFormat_);
}

AudioPCMBuffer AudioConverter::extractAVAudioPCMBuffer(const MediaSampleBuffer& sampleBuffer) const {
  if (!sampleBuffer.formatDescription) throw AudioConverterError::sampleBufferFormatMissing();
  const AudioFormat format = *sampleBuffer.formatDescription;
  if (!format.isValid()) throw AudioConverterError::failedToCreateSourceFormat();
  const std::uint32_t count = frameCountOrThrow(static_cast<double>(sampleBuffer.sampleCount));
  AudioPCMBuffer buffer(format, count);
  buffer.setFrameLength(count);
  if (count != 0) {
    const std::int32_t status = copyMediaSamples(sampleBuffer, buffer);
    if (status != kMediaSampleBufferNoErr) throw AudioConverterError::sampleBufferCopyFailed(status);
  }
  return buffer;
}

std::vector<float> AudioConverter::resampleWithAVAudio(std::span<const float> samples,
                                                       double sourceRate,
                                                       double destinationRate) const {
  const AudioFormat source = AudioFormat::standard(sourceRate);
  if (!source.isValid()) throw AudioConverterError::failedToCreateSourceFormat();
  const std::uint32_t count = frameCountOrThrow(static_cast<double>(samples.size()));
  AudioPCMBuffer buffer(source, count);
  buffer.setFrameLength(count);
  if (count > 0) std::memcpy(buffer.floatChannelData(0), samples.data(), count * sizeof(float));
  const AudioFormat destination = AudioFormat::standard(destinationRate);
  if (!destination.isValid()) throw AudioConverterError::failedToCreateSourceFormat();
  return convertBuffer(buffer, destination);
}

std::vector<float> AudioConverter::convertBuffer(const AudioPCMBuffer& buffer,
                                                 const AudioFormat& format) const {
  try {
    return convertBufferUnguarded(buffer, format);
  } catch (const std::bad_alloc&) {
    // Output sized past what memory holds: the buffers could not be made.
    throw AudioConverterError::failedToCreateBuffer();
  }
}

std::vector<float> AudioConverter::convertBufferUnguarded(const AudioPCMBuffer& buffer,
                                                          const AudioFormat& format) const {
  if (buffer.format().channelCount >= 3) return linearResample(buffer, format);
  auto converter = PCMConverter::create(buffer.format(), format);
  if (!converter) throw AudioConverterError::failedToCreateConverter();

  const std::uint32_t inputFrames = buffer.frameLength();
  const std::uint32_t firstCapacity = frameCountOrThrow(
      std::ceil(format.sampleRate / buffer.format().sampleRate * static_cast<double>(inputFrames)));
  std::vector<float> out;
  out.reserve(firstCapacity);

  // The converter gets the whole input exactly once, then end of stream.
  bool supplied = false;
  const PCMConverter::InputBlock input =
      [&](std::uint32_t, PCMConverter::InputStatus& st) -> const AudioPCMBuffer* {
    if (supplied) {
      st = PCMConverter::InputStatus::endOfStream;
      return nullptr;
    }
    supplied = true;
    st = PCMConverter::InputStatus::haveData;
    return &buffer;
  };
  auto fail = [](const std::exception_ptr& error) {
    return AudioConverterError::conversionFailed(
        error ? std::optional<std::string>(platform::describe(error, "Unknown error")) : std::nullopt);
  };

  std::exception_ptr error;
  AudioPCMBuffer first(format, firstCapacity);
  if (converter->convert(first, input, &error) == PCMConverter::OutputStatus::error) {
    throw fail(error);
  }
  appendFirstChannel(out, first);
  for (;;) {
    AudioPCMBuffer drain(format, kDrainFrames);
    const auto status = converter->convert(drain, input, &error);
    if (status == PCMConverter::OutputStatus::error) throw fail(error);
    appendFirstChannel(out, drain);
    if (status == PCMConverter::OutputStatus::endOfStream) break;
  }
  if (debug_) {
    logger_.debug("Audio conversion: " + std::to_string(inputFrames) + " samples → " +
                  std::to_string(out.size()) + " samples, ratio: " +
                  platform::formatShortest(static_cast<double>(out.size()) /
                                           static_cast<double>(inputFrames)));
  }
  return out;
}

std::vector<float> AudioConverter::linearResample(const AudioPCMBuffer& buffer,
                                                  const AudioFormat& format) const {
  const AudioFormat& in = buffer.format();
  if (in.commonFormat != AudioCommonFormat::float32 || buffer.floatChannelData(0) == nullptr) {
    throw AudioConverterError::failedToCreateBuffer();
  }
  const int channels = in.channelCount;
  const std::size_t frames = buffer.frameLength();
  // Interleaved input is read with its stride rather than as separate planes.
  auto sampleAt = [&](std::size_t i, int c) {
    return in.interleaved ? buffer.floatChannelData(0)[i * channels + c]
                          : buffer.floatChannelData(c)[i];
  };
  const float scale = 1.0f / static_cast<float>(channels);
  std::vector<float> mono(frames);
  for (std::size_t i = 0; i < frames; ++i) {
    float sum = 0.0f;
    for (int c = 0; c < channels; ++c) sum += sampleAt(i, c);
    mono[i] = scale * sum;
  }
  if (in.sampleRate == format.sampleRate) return mono;

  const double step = in.sampleRate / format.sampleRate;
  const auto outCount = static_cast<std::size_t>(static_cast<double>(frames) / step);
  std::vector<float> out(outCount, 0.0f);
  for (std::size_t i = 0; i < outCount; ++i) {
    const double position = step * static_cast<double>(i);
    const auto index = static_cast<std::size_t>(position);
    const float fraction = static_cast<float>(position - static_cast<double>(index));
    if (index + 1 < frames) {
      out[i] = (1.0f - fraction) * mono[index] + mono[index + 1] * fraction;
    } else if (index < frames) {
      out[i] = mono[index];
    }
  }
  if (debug_) {
    logger_.debug("Manual resampling: " + std::to_string(channels) + " channels → mono, " +
                  platform::formatShortest(in.sampleRate) + "Hz → " +
                  platform::formatShortest(format.sampleRate) + "Hz");
  }
  return out;
}

}  // namespace sonveil
