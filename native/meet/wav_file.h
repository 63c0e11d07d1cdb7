#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/base/error.h"

namespace orvik::meet {

// What every recorded file is: 16-bit little-endian PCM WAV, 16 kHz, mono.
struct WavSettings {
  int sampleRate = 16000;
  int channels = 1;
  int bitsPerSample = 16;
  bool floatingPoint = false;
  bool bigEndian = false;
};
const WavSettings& wavSettings();

// The file of a track could not be created.
class TrackError : public platform::Error {
 public:
  explicit TrackError(const std::string& text) : platform::Error(text, platform::caseForm("fileCreationFailed", text)) {}
};

// Where a track's 16 kHz mono samples go.
class SampleFile {
 public:
  virtual ~SampleFile() = default;
  // Appends what it can of `n` samples and returns how many are now in the file; when that is
  // fewer than `n`, `error` says why. Whatever failed, the file holds exactly the samples it
  // says it holds.
  virtual size_t append(const float* samples, size_t n, std::string& error) = 0;
  virtual void close() = 0;
};

// A file of wavSettings() with a plain 44-byte header. The header is
// brought up to date after every append, so the file is valid up to its last sample even if the
// process is killed; a write that fails (a full disk) leaves no partly counted sample behind.
class WavFile final : public SampleFile {
 public:
  static constexpr uint32_t kHeaderBytes = 44;

  // Creates or truncates `path`; throws TrackError ("<file name>: <reason>").
  explicit WavFile(const std::filesystem::path& path);
  ~WavFile() override;
  WavFile(const WavFile&) = delete;
  WavFile& operator=(const WavFile&) = delete;

  size_t append(const float* samples, size_t n, std::string& error) override;
  void close() override;

  // Bytes of samples in the file, as its header counts them.
  uint64_t dataBytes() const { return dataBytes_; }

 private:
  bool writeSizes(uint64_t dataBytes);

  int fd_ = -1;
  uint64_t dataBytes_ = 0;
  std::vector<int16_t> pcm_;
};

// For a program that ends now from any thread (memory ran out): waits a moment for an append
// under way to count its samples in the header, and lets no other begin.
void holdFileWrites();

}  // namespace orvik::meet
