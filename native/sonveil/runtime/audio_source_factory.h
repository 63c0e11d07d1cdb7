#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

#include "platform/base/error.h"
#include "platform/concurrency/cancellation.h"
#include "sonveil/runtime/app_logger.h"
#include "sonveil/runtime/audio_file.h"
#include "sonveil/runtime/audio_sample_source.h"
#include "sonveil/runtime/pcm_converter.h"

namespace sonveil {

class AudioSourceError : public platform::Error {
 public:
  enum class Case { processingFailed };
  static AudioSourceError processingFailed(const std::string& text);
  Case errorCase() const { return Case::processingFailed; }
  const std::string& text() const { return text_; }

 private:
  AudioSourceError(std::string text)
      : platform::Error("Processing failed: " + text, platform::caseForm("processingFailed", text)),
        text_(std::move(text)) {}
  std::string text_;
};

// Converts an audio file, block by block, into a temporary file of mono float samples at the
// wanted rate ("sonveil-streaming-{UUID}.raw" in the temporary directory, created exclusively
// with mode 0600) and maps it. The file is removed again when the operation fails or is
// cancelled (checked between blocks; CancellationError is passed on unchanged).
class AudioSourceFactory {
 public:
  struct Result {
    DiskBackedAudioSampleSource source;
    double loadDuration;  // seconds the whole operation took
  };

  AudioSourceFactory();

  Result makeDiskBackedSource(const std::filesystem::path& url, std::int64_t targetSampleRate,
                              const platform::CancellationToken* cancellation = nullptr) const;

  // Steps, public for engines and tests.
  static std::filesystem::path makeTemporaryURL();
  // Writes the converted samples to `fd`; returns how many were written.
  std::int64_t streamConvert(AudioFileReader& audioFile, PCMConverter& converter, int fd,
                             const platform::CancellationToken* cancellation = nullptr) const;
  static AudioSourceError failedToAllocateBuffer(const std::string& kind, std::uint64_t requestedFrames);

 private:
  AppLogger logger_;
};

}  // namespace sonveil
