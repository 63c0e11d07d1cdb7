#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "sonveil/runtime/app_logger.h"
#include "sonveil/runtime/audio_buffer.h"
#include "sonveil/runtime/audio_file.h"
#include "sonveil/runtime/engine_error.h"

namespace sonveil {

enum class AudioConverterErrorCase {
  conversionFailed,
  sampleBufferCopyFailed,
  failedToCreateConverter,
  failedToCreateBuffer,
  sampleBufferFormatMissing,
  failedToCreateSourceFormat,
};

class AudioConverterError : public EngineErrorOf<AudioConverterError, AudioConverterErrorCase> {
 public:
  // `underlying` is the converter's own error text, when it gave one.
  static AudioConverterError conversionFailed(std::optional<std::string> underlying);
  static AudioConverterError sampleBufferCopyFailed(std::int32_t status);
  static AudioConverterError failedToCreateConverter();
  static AudioConverterError failedToCreateBuffer();
  static AudioConverterError sampleBufferFormatMissing();
  static AudioConverterError failedToCreateSourceFormat();

  const std::optional<std::string>& underlying() const { return underlying_; }
  std::int32_t status() const { return status_; }

 private:
  using EngineErrorOf::EngineErrorOf;
  std::optional<std::string> underlying_;
  std::int32_t status_ = 0;
};

// Brings any audio to 32-bit float mono at the target rate (16 kHz unless asked otherwise).
// Holds no state between calls: one converter may serve several threads.
class AudioConverter {
 public:
  explicit AudioConverter(std::optional<AudioFormat> targetFormat = std::nullopt,
                          bool debug = false);
  explicit AudioConverter(double sampleRate, bool debug = false);

  const AudioFormat& targetFormat() const { return targetFormat_; }
  bool debug() const { return debug_; }

  // Whole file to mono samples at the target rate. Open errors and a first-block read error
  // are the reader's own (AudioFileError); a later read error ends the file early.
  std::vector<float> resampleAudioFile(const std::filesystem::path& path) const;
  std::vector<float> resampleAudioFile(AudioFileReader& file) const;
  std::vector<float> resampleBuffer(const AudioPCMBuffer& buffer) const;
  std::vector<float> resample(std::span<const float> samples, double sampleRate) const;
  std::vector<float> resampleSampleBuffer(const MediaSampleBuffer& sampleBuffer) const;
  AudioPCMBuffer extractAVAudioPCMBuffer(const MediaSampleBuffer& sampleBuffer) const;

  // Steps of the conversions, used by engines that convert buffer by buffer.
  bool isTargetFormat(const AudioFormat& format) const;
  std::vector<float> extractFloatArray(const AudioPCMBuffer& buffer) const;
  std::vector<float> extractMonoFloat32(const AudioPCMBuffer& buffer) const;
  std::vector<float> resampleWithAVAudio(std::span<const float> samples, double sourceRate,
                                         double destinationRate) const;
  std::vector<float> convertBuffer(const AudioPCMBuffer& buffer, const AudioFormat& format) const;
  std::vector<float> linearResample(const AudioPCMBuffer& buffer, const AudioFormat& format) const;

 private:
  std::vector<float> convertBufferUnguarded(const AudioPCMBuffer& buffer,
                                            const AudioFormat& format) const;
  AppLogger logger_;
  AudioFormat targetFormat_;
  bool debug_;
};

}  // namespace sonveil
