#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

#include "platform/concurrency/cancellation.h"
#include "sonveil/runtime/app_logger.h"
#include "sonveil/runtime/audio_file.h"
#include "sonveil/runtime/audio_sample_source.h"
#include "sonveil/runtime/engine_error.h"
#include "sonveil/runtime/pcm_converter.h"

namespace sonveil {

enum class AudioSourceErrorCase { processingFailed };

class AudioSourceError : public EngineErrorOf<AudioSourceError, AudioSourceErrorCase> {
 public:
  static AudioSourceError processingFailed(const std::string& text);
  const std::string& text() const { return subject(); }

 private:
  using EngineErrorOf::EngineErrorOf;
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
