#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/base/error.h"
#include "sonveil/runtime/app_logger.h"
#include "sonveil/runtime/audio_buffer.h"
#include "sonveil/runtime/audio_file.h"

namespace sonveil {

class AudioConverterError : public platform::Error {
 public:
  enum class Case {
    conversionFailed,
    sampleBufferCopyFailed,
    failedToCreateConverter,
    failedToCreateBuffer,
    sampleBufferFormatMissing,
    failedToCreateSourceFormat,
  };

  // `underlying` is the converter's own error text, when it gave one.
  static AudioConverterError conversionFailed(std::optional<std::string> underlying);
  static AudioConverterError sampleBufferCopyFailed(std::int32_t status);
  static AudioConverterError failedToCreateConverter();
  static AudioConverterError failedToCreateBuffer();
  static AudioConverterError sampleBufferFormatMissing();
  static AudioConverterError failedToCreateSourceFormat();

  Case errorCase() const { return case_; }
  const std::optional<std::string>& underlying() const { return underlying_; }
  std::int32_t status() const { return status_; }

 private:
  AudioConverterError(Case c, std::string description, std::string fullForm)
      : platform::Error(std::move(description), std::move(fullForm)), case_(c) {}
  Case case_;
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
