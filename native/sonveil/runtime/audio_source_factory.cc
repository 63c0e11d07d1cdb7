#include "sonveil/runtime/audio_source_factory.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <bit>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <mutex>
#include <optional>
#include <system_error>

#include "platform/base/number_format.h"
#include "platform/base/paths.h"
#include "sonveil/runtime/random_uuid.h"
#include "sonveil/runtime/timing_text.h"

namespace sonveil {
namespace {

static_assert(std::endian::native == std::endian::little,
              "temporary sample files hold little-endian floats written as-is");

constexpr std::uint32_t kReadBlockFrames = 16384;

void writeAll(int fd, const void* data, std::size_t bytes) {
  const auto* p = static_cast<const std::uint8_t*>(data);
  while (bytes > 0) {
    const ssize_t w = ::write(fd, p, bytes);
    if (w < 0 && errno == EINTR) continue;
    if (w < 0) throw std::system_error(errno, std::generic_category(), "write temporary audio file");
    p += w;
    bytes -= static_cast<std::size_t>(w);
  }
}


// Closes the descriptor on every way out; a close failure is ignored there.
struct FdCloser {
  int fd = -1;
  ~FdCloser() {
    if (fd >= 0) ::close(fd);
  }
};

}  // namespace

AudioSourceError AudioSourceError::processingFailed(const std::string& text) {
  return withText(Case::processingFailed, Kind::invalidInput, "processingFailed", "Processing failed: ", text);
}

AudioSourceFactory::AudioSourceFactory() : logger_("AudioSourceFactory") {}

AudioSourceError AudioSourceFactory::failedToAllocateBuffer(const std::string& kind,
                                                            std::uint64_t requestedFrames) {
  std::string lower = kind;
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return AudioSourceError::processingFailed("Failed to allocate " + lower + " buffer (" +
                                            std::to_string(requestedFrames) + " frames)");
}

std::filesystem::path AudioSourceFactory::makeTemporaryURL() {
  return platform::temporaryDirectory() / ("sonveil-streaming-" + randomUuidText() + ".raw");
}

std::int64_t AudioSourceFactory::streamConvert(AudioFileReader& audioFile, PCMConverter& converter,
                                               int fd, const platform::CancellationToken* cancellation) const {
  const AudioFormat& inFormat = converter.inputFormat();
  const AudioFormat& outFormat = converter.outputFormat();
  std::optional<AudioPCMBuffer> input;
  try {
    input.emplace(inFormat, kReadBlockFrames);
  } catch (const std::bad_alloc&) {
    throw failedToAllocateBuffer("Input", kReadBlockFrames);
  }
  const double wanted = std::ceil(outFormat.sampleRate * kReadBlockFrames / inFormat.sampleRate);
  if (!std::isfinite(wanted) || wanted < 0 || wanted > static_cast<double>(UINT32_MAX)) {
    throw failedToAllocateBuffer("Output", std::isfinite(wanted) && wanted > 0
                                               ? static_cast<std::uint64_t>(wanted)
                                               : 0);
  }
  const auto requested = static_cast<std::uint32_t>(wanted);
  std::optional<AudioPCMBuffer> output;
  try {
    output.emplace(outFormat, std::max<std::uint32_t>(requested, 1024));
  } catch (const std::bad_alloc&) {
    throw failedToAllocateBuffer("Output", requested);
  }

  bool endOfInput = false;
  std::exception_ptr readError;
  const PCMConverter::InputBlock supplier =
      [&](std::uint32_t, PCMConverter::InputStatus& status) -> const AudioPCMBuffer* {
    if (endOfInput) {
      status = PCMConverter::InputStatus::endOfStream;
      return nullptr;
    }
    const std::int64_t left = audioFile.length() - audioFile.framePosition();
    const auto frames = static_cast<std::uint32_t>(
        std::clamp<std::int64_t>(left, 0, static_cast<std::int64_t>(kReadBlockFrames)));
    if (frames > 0) {
      try {
        audioFile.read(*input, frames);
      } catch (...) {
        readError = std::current_exception();
        input->setFrameLength(0);
      }
    } else {
      input->setFrameLength(0);
    }
    if (input->frameLength() > 0) {
      status = PCMConverter::InputStatus::haveData;
      return &*input;
    }
    endOfInput = true;
    status = PCMConverter::InputStatus::endOfStream;
    return nullptr;
  };

  std::int64_t total = 0;
  for (;;) {
    if (cancellation) cancellation->checkCancelled();
    output->setFrameLength(0);
    std::exception_ptr error;
    const auto status = converter.convert(*output, supplier, &error);
    if (error) {
      throw AudioSourceError::processingFailed("Audio conversion failed: " + platform::describe(error, "Unknown error"));
    }
    if (readError) {
      throw AudioSourceError::processingFailed("Failed while reading audio: " +
                                               platform::describe(readError, "Unknown error"));
    }
    if (output->frameLength() > 0) {
      const float* data = output->floatChannelData(0);
      if (data == nullptr) {
        throw AudioSourceError::processingFailed("Missing channel data during conversion");
      }
      writeAll(fd, data, static_cast<std::size_t>(output->frameLength()) * sizeof(float));
      total += output->frameLength();
    }
    if (status == PCMConverter::OutputStatus::endOfStream) break;
  }
  return total;
}

AudioSourceFactory::Result AudioSourceFactory::makeDiskBackedSource(
    const std::filesystem::path& url, std::int64_t targetSampleRate,
    const platform::CancellationToken* cancellation) const {
  const auto started = std::chrono::steady_clock::now();
  std::optional<std::filesystem::path> tempPath;
  try {
    AudioFile file(url);
    const AudioFormat inFormat = file.processingFormat();
    const AudioFormat outFormat = AudioFormat::standard(static_cast<double>(targetSampleRate));

    const std::filesystem::path path = makeTemporaryURL();
    FdCloser handle;
    handle.fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (handle.fd < 0) {
      throw AudioSourceError::processingFailed("Failed to create temporary audio buffer at " +
                                               path.string());
    }
    tempPath = path;

    auto converter = PCMConverter::create(inFormat, outFormat);
    if (!converter) {
      throw AudioSourceError::processingFailed("Unsupported audio format " +
                                               inFormat.description() +
                                               "; failed to create converter");
    }
    logger_.debug("Streaming conversion " + platform::formatShortest(inFormat.sampleRate) + "Hz×" +
                  std::to_string(inFormat.channelCount) + "ch → " +
                  platform::formatShortest(outFormat.sampleRate) + "Hz×" +
                  std::to_string(outFormat.channelCount) + "ch");

    std::int64_t written = 0;
    try {
      written = streamConvert(file, *converter, handle.fd, cancellation);
    } catch (const platform::CancellationError&) {
      throw;
    } catch (const std::exception& e) {
      logger_.error("Streaming conversion failed before file mapping: " + platform::describe(e));
      throw;
    }

    if (::fsync(handle.fd) != 0) {
      throw std::system_error(errno, std::generic_category(), "flush temporary audio file");
    }
    const int fd = handle.fd;
    handle.fd = -1;
    if (::close(fd) != 0) {
      throw std::system_error(errno, std::generic_category(), "close temporary audio file");
    }
    logger_.debug("Streaming audio temp file size=" +
                  std::to_string(std::filesystem::file_size(path)) + " bytes");
    logger_.debug("Streaming audio total samples=" + std::to_string(written));

    auto mapped = std::make_shared<const MappedFileData>(path);
    DiskBackedAudioSampleSource source(std::move(mapped), path);
    if (source.sampleCount() != written) {
      logger_.warning("Mapped sample count mismatch (reported=" +
                      std::to_string(source.sampleCount()) + ", tracked=" +
                      std::to_string(written) + "); continuing");
    }
    return Result{std::move(source), secondsSince(started)};
  } catch (const platform::CancellationError&) {
    if (tempPath) {
      std::error_code ignored;
      std::filesystem::remove(*tempPath, ignored);
    }
    throw;
  } catch (const AudioSourceError&) {
    if (tempPath) {
      std::error_code ignored;
      std::filesystem::remove(*tempPath, ignored);
    }
    throw;
  } catch (const std::exception& e) {
    if (tempPath) {
      std::error_code ignored;
      std::filesystem::remove(*tempPath, ignored);
    }
    const std::string text = "Streaming audio source creation failed: " + platform::describe(e);
    logger_.error(text);
    throw AudioSourceError::processingFailed(text);
  }
}

}  // namespace sonveil
