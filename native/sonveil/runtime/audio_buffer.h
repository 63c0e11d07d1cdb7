#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace sonveil {

// Sample encodings a PCM buffer can carry.
enum class AudioCommonFormat { float32, float64, int16, int32 };

std::size_t bytesPerSample(AudioCommonFormat format);
const char* commonFormatName(AudioCommonFormat format);

// Layout of PCM audio: what the engines and the recorder hand to the converter.
struct AudioFormat {
  double sampleRate = 16000.0;
  int channelCount = 1;
  AudioCommonFormat commonFormat = AudioCommonFormat::float32;
  bool interleaved = false;

  // 32-bit float, non-interleaved, at the given rate and channel count.
  static AudioFormat standard(double sampleRate, int channelCount = 1);

  // A rate above zero and at least one channel.
  bool isValid() const;
  std::size_t bytesPerFrame() const;  // per plane: all channels when interleaved, else one
  int planeCount() const { return interleaved ? 1 : channelCount; }
  // "2 ch, 44100 Hz, Float32, interleaved"
  std::string description() const;

  bool operator==(const AudioFormat&) const = default;
};

// A block of PCM frames in a given format. Planes: one per channel when non-interleaved,
// one holding all channels frame after frame when interleaved.
class AudioPCMBuffer {
 public:
  AudioPCMBuffer(AudioFormat format, std::uint32_t frameCapacity);

  const AudioFormat& format() const { return format_; }
  std::uint32_t frameCapacity() const { return frameCapacity_; }
  std::uint32_t frameLength() const { return frameLength_; }
  // Clipped to the capacity.
  void setFrameLength(std::uint32_t frames);

  // Raw bytes of a plane (capacity-sized).
  std::uint8_t* planeData(int plane) { return planes_[plane].data(); }
  const std::uint8_t* planeData(int plane) const { return planes_[plane].data(); }

  // Float view of a plane; null unless the common format is 32-bit float.
  float* floatChannelData(int plane);
  const float* floatChannelData(int plane) const;

  // Convenience for tests and callers holding float samples: one vector per channel.
  static AudioPCMBuffer fromChannels(const std::vector<std::vector<float>>& channels,
                                     double sampleRate, bool interleaved = false);

 private:
  AudioFormat format_;
  std::uint32_t frameCapacity_;
  std::uint32_t frameLength_ = 0;
  std::vector<std::vector<std::uint8_t>> planes_;
};

// Audio as a capture pipeline delivers it: an optional stream description, a frame count
// and the sample bytes laid out per the description (one byte block per plane).
struct MediaSampleBuffer {
  std::optional<AudioFormat> formatDescription;
  std::int64_t sampleCount = 0;
  std::vector<std::vector<std::uint8_t>> planes;
};

// Status of copying a sample buffer's bytes into a PCM buffer.
inline constexpr std::int32_t kMediaSampleBufferNoErr = 0;
// The sample buffer holds fewer bytes (or planes) than its description and count promise.
inline constexpr std::int32_t kMediaSampleBufferErrorDataTooShort = -12737;

std::int32_t copyMediaSamples(const MediaSampleBuffer& source, AudioPCMBuffer& destination);

}  // namespace sonveil
