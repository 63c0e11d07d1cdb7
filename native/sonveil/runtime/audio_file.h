#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "sonveil/runtime/audio_buffer.h"
#include "sonveil/runtime/engine_error.h"

namespace sonveil {

enum class AudioFileErrorCase { openFailed, readFailed };

// Failures of the audio file reader. Descriptions name the file and the reason.
class AudioFileError : public EngineErrorOf<AudioFileError, AudioFileErrorCase> {
 public:
  // subject() is the path, reason() why it failed.
  static AudioFileError openFailed(const std::filesystem::path& path, const std::string& reason);
  static AudioFileError readFailed(const std::filesystem::path& path, const std::string& reason);

 private:
  using EngineErrorOf::EngineErrorOf;
};

// What the file conversions read from: a processing format, a length and block reads.
class AudioFileReader {
 public:
  virtual ~AudioFileReader() = default;
  virtual const AudioFormat& processingFormat() const = 0;
  virtual std::int64_t length() const = 0;
  // length() where the reader's own bytes bound it (samples stored uncompressed); none where the
  // length is only announced (a compressed stream's header may claim any length), so nothing may
  // be sized by it.
  virtual std::optional<std::int64_t> boundedLength() const { return std::nullopt; }
  // The size in bytes of the encoded stream, when known: what an announced length is weighed
  // against.
  virtual std::optional<std::uint64_t> encodedBytes() const { return std::nullopt; }
  virtual std::int64_t framePosition() const = 0;
  // Reads up to the buffer's capacity (and at most `frames`) into it and sets its frame
  // length; 0 frames means the data ended. Throws on a decoder error.
  virtual void read(AudioPCMBuffer& buffer, std::uint32_t frames) = 0;
};

// A readable audio file (libsndfile: WAV, AIFF, FLAC, Ogg Vorbis/Opus, MP3 and the other
// formats it knows). Its processing format is 32-bit float, non-interleaved, at the file's
// rate and channel count. Not thread-safe; one reader per file.
class AudioFile : public AudioFileReader {
 public:
  // Sample rates a file may declare; others fail to open.
  static constexpr int kMinSampleRate = 1000;
  static constexpr int kMaxSampleRate = 768000;

  // Throws AudioFileError::openFailed.
  explicit AudioFile(const std::filesystem::path& path);
  ~AudioFile();
  AudioFile(const AudioFile&) = delete;
  AudioFile& operator=(const AudioFile&) = delete;

  const std::filesystem::path& path() const { return path_; }
  const AudioFormat& processingFormat() const override { return processingFormat_; }
  // Frames the header announces; a truncated file delivers fewer.
  std::int64_t length() const override { return length_; }
  // For uncompressed samples in a plain container: the length, at most what the file's size holds.
  std::optional<std::int64_t> boundedLength() const override { return boundedLength_; }
  // The file's size.
  std::optional<std::uint64_t> encodedBytes() const override { return encodedBytes_; }
  std::int64_t framePosition() const override { return position_; }
  // Throws AudioFileError::readFailed when the decoder reports an error.
  void read(AudioPCMBuffer& buffer, std::uint32_t frames) override;

 private:
  std::filesystem::path path_;
  void* handle_ = nullptr;
  AudioFormat processingFormat_;
  std::int64_t length_ = 0;
  std::optional<std::int64_t> boundedLength_;
  std::optional<std::uint64_t> encodedBytes_;
  std::int64_t position_ = 0;
  std::vector<float> interleaved_;
};

}  // namespace sonveil
