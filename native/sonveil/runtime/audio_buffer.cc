#include "sonveil/runtime/audio_buffer.h"

#include <algorithm>
#include <cstring>

#include "platform/base/number_format.h"

namespace sonveil {

std::size_t bytesPerSample(AudioCommonFormat format) {
  switch (format) {
    case AudioCommonFormat::float32: return 4;
    case AudioCommonFormat::float64: return 8;
    case AudioCommonFormat::int16: return 2;
    case AudioCommonFormat::int32: return 4;
  }
  return 4;
}

const char* commonFormatName(AudioCommonFormat format) {
  switch (format) {
    case AudioCommonFormat::float32: return "Float32";
    case AudioCommonFormat::float64: return "Float64";
    case AudioCommonFormat::int16: return "Int16";
    case AudioCommonFormat::int32: return "Int32";
  }
  return "Float32";
}

AudioFormat AudioFormat::standard(double sampleRate, int channelCount) {
  return AudioFormat{sampleRate, channelCount, AudioCommonFormat::float32, false};
}

bool AudioFormat::isValid() const {
  return sampleRate > 0 && sampleRate < 1e9 && channelCount >= 1 && channelCount <= 1024;
}

std::size_t AudioFormat::bytesPerFrame() const {
  return bytesPerSample(commonFormat) * static_cast<std::size_t>(interleaved ? channelCount : 1);
}

std::string AudioFormat::description() const {
  std::string rate = platform::formatShortest(sampleRate);
  if (rate.size() > 2 && rate.compare(rate.size() - 2, 2, ".0") == 0) rate.resize(rate.size() - 2);
  return std::to_string(channelCount) + " ch, " + rate + " Hz, " + commonFormatName(commonFormat) +
         (interleaved ? ", interleaved" : ", non-interleaved");
}

AudioPCMBuffer::AudioPCMBuffer(AudioFormat format, std::uint32_t frameCapacity)
    : format_(format), frameCapacity_(frameCapacity) {
  int planes = std::max(0, format_.planeCount());
  planes_.resize(static_cast<std::size_t>(planes));
  for (auto& plane : planes_) plane.assign(format_.bytesPerFrame() * frameCapacity_, 0);
}

void AudioPCMBuffer::setFrameLength(std::uint32_t frames) {
  frameLength_ = std::min(frames, frameCapacity_);
}

float* AudioPCMBuffer::floatChannelData(int plane) {
  if (format_.commonFormat != AudioCommonFormat::float32) return nullptr;
  if (plane < 0 || plane >= static_cast<int>(planes_.size())) return nullptr;
  return reinterpret_cast<float*>(planes_[plane].data());
}

const float* AudioPCMBuffer::floatChannelData(int plane) const {
  return const_cast<AudioPCMBuffer*>(this)->floatChannelData(plane);
}

AudioPCMBuffer AudioPCMBuffer::fromChannels(const std::vector<std::vector<float>>& channels,
                                            double sampleRate, bool interleaved) {
  const int count = static_cast<int>(channels.size());
  const std::size_t frames = channels.empty() ? 0 : channels[0].size();
  AudioFormat format{sampleRate, count, AudioCommonFormat::float32, interleaved};
  AudioPCMBuffer buffer(format, static_cast<std::uint32_t>(frames));
  for (int c = 0; c < count; ++c) {
    const std::size_t n = std::min(frames, channels[c].size());
    if (interleaved) {
      float* dst = buffer.floatChannelData(0);
      for (std::size_t i = 0; i < n; ++i) dst[i * count + c] = channels[c][i];
    } else if (n > 0) {
      std::memcpy(buffer.floatChannelData(c), channels[c].data(), n * sizeof(float));
    }
  }
  buffer.setFrameLength(static_cast<std::uint32_t>(frames));
  return buffer;
}

std::int32_t copyMediaSamples(const MediaSampleBuffer& source, AudioPCMBuffer& destination) {
  const AudioFormat& format = destination.format();
  const std::size_t frames = static_cast<std::size_t>(std::max<std::int64_t>(0, source.sampleCount));
  if (frames > destination.frameCapacity()) return kMediaSampleBufferErrorDataTooShort;
  const std::size_t bytes = frames * format.bytesPerFrame();
  if (static_cast<int>(source.planes.size()) < format.planeCount()) {
    return kMediaSampleBufferErrorDataTooShort;
  }
  for (int p = 0; p < format.planeCount(); ++p) {
    if (source.planes[p].size() < bytes) return kMediaSampleBufferErrorDataTooShort;
  }
  for (int p = 0; p < format.planeCount(); ++p) {
    if (bytes > 0) std::memcpy(destination.planeData(p), source.planes[p].data(), bytes);
  }
  return kMediaSampleBufferNoErr;
}

}  // namespace sonveil
