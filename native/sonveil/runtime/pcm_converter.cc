#include "sonveil/runtime/pcm_converter.h"

#include <soxr.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <stdexcept>

#include "platform/base/memory.h"

namespace sonveil {
namespace {

constexpr std::size_t kResamplerChunk = 4096;

// libsoxr does not check its allocations, which it makes in every call: without room it
// crashes. What it takes at once stays well under this, for any rate and block size.
constexpr std::size_t kResamplerRoom = std::size_t{1} << 20;

void needResamplerRoom() {
  if (!platform::hasAddressSpaceFor(kResamplerRoom)) throw std::bad_alloc();
}

float decodeSample(const std::uint8_t* p, AudioCommonFormat format) {
  switch (format) {
    case AudioCommonFormat::float32: {
      float v;
      std::memcpy(&v, p, 4);
      return v;
    }
    case AudioCommonFormat::float64: {
      double v;
      std::memcpy(&v, p, 8);
      return static_cast<float>(v);
    }
    case AudioCommonFormat::int16: {
      std::int16_t v;
      std::memcpy(&v, p, 2);
      return static_cast<float>(v) / 32768.0f;
    }
    case AudioCommonFormat::int32: {
      std::int32_t v;
      std::memcpy(&v, p, 4);
      return static_cast<float>(static_cast<double>(v) / 2147483648.0);
    }
  }
  return 0.0f;
}

void encodeSample(float v, AudioCommonFormat format, std::uint8_t* p) {
  switch (format) {
    case AudioCommonFormat::float32:
      std::memcpy(p, &v, 4);
      return;
    case AudioCommonFormat::float64: {
      double d = v;
      std::memcpy(p, &d, 8);
      return;
    }
    case AudioCommonFormat::int16: {
      double s = std::nearbyint(static_cast<double>(v) * 32768.0);
      if (std::isnan(s)) s = 0;
      auto i = static_cast<std::int16_t>(std::clamp(s, -32768.0, 32767.0));
      std::memcpy(p, &i, 2);
      return;
    }
    case AudioCommonFormat::int32: {
      double s = std::nearbyint(static_cast<double>(v) * 2147483648.0);
      if (std::isnan(s)) s = 0;
      auto i = static_cast<std::int32_t>(std::clamp(s, -2147483648.0, 2147483647.0));
      std::memcpy(p, &i, 4);
      return;
    }
  }
}

}  // namespace

std::unique_ptr<PCMConverter> PCMConverter::create(const AudioFormat& from, const AudioFormat& to) {
  if (!from.isValid() || !to.isValid()) return nullptr;
  // Supported channel maps: N -> 1, 1 -> 2, N -> N.
  if (!(to.channelCount == 1 || from.channelCount == to.channelCount ||
        (from.channelCount == 1 && to.channelCount == 2))) {
    return nullptr;
  }
  std::unique_ptr<PCMConverter> converter(new PCMConverter(from, to));
  if (from.sampleRate != to.sampleRate) {
    soxr_error_t err = nullptr;
    soxr_io_spec_t io = soxr_io_spec(SOXR_FLOAT32_I, SOXR_FLOAT32_I);
    io.flags |= SOXR_NO_DITHER;
    soxr_quality_spec_t quality = soxr_quality_spec(SOXR_VHQ | SOXR_LINEAR_PHASE, 0);
    needResamplerRoom();
    soxr_t s = soxr_create(from.sampleRate, to.sampleRate,
                           static_cast<unsigned>(converter->workChannels_), &err, &io, &quality,
                           nullptr);
    if (s == nullptr || err != nullptr) {
      if (s != nullptr) soxr_delete(s);
      return nullptr;
    }
    converter->soxr_ = s;
  }
  return converter;
}

PCMConverter::PCMConverter(const AudioFormat& from, const AudioFormat& to)
    : from_(from), to_(to), workChannels_(to.channelCount) {}

PCMConverter::~PCMConverter() {
  if (soxr_ != nullptr) soxr_delete(static_cast<soxr_t>(soxr_));
}

void PCMConverter::pushInput(const AudioPCMBuffer& buffer) {
  if (!(buffer.format() == from_)) {
    throw std::invalid_argument("input buffer format " + buffer.format().description() +
                                " does not match the converter's " + from_.description());
  }
  const std::size_t frames = buffer.frameLength();
  const int inChannels = from_.channelCount;
  const std::size_t sampleBytes = bytesPerSample(from_.commonFormat);
  mixed_.resize(frames * workChannels_);
  auto sampleAt = [&](std::size_t frame, int channel) {
    if (from_.interleaved) {
      return decodeSample(buffer.planeData(0) + (frame * inChannels + channel) * sampleBytes,
                          from_.commonFormat);
    }
    return decodeSample(buffer.planeData(channel) + frame * sampleBytes, from_.commonFormat);
  };
  if (workChannels_ == 1 && from_.commonFormat == AudioCommonFormat::float32 && !from_.interleaved) {
    // The common case (file and capture buffers): planes read directly, same sums as below.
    const float scale = 1.0f / static_cast<float>(inChannels);
    std::vector<const float*> planes(static_cast<std::size_t>(inChannels));
    for (int c = 0; c < inChannels; ++c) planes[c] = buffer.floatChannelData(c);
    if (inChannels == 1) {
      std::memcpy(mixed_.data(), planes[0], frames * sizeof(float));
    } else if (inChannels == 2) {
      for (std::size_t i = 0; i < frames; ++i) {
        float sum = 0.0f;
        sum += planes[0][i];
        sum += planes[1][i];
        mixed_[i] = sum * 0.5f;
      }
    } else {
      for (std::size_t i = 0; i < frames; ++i) {
        float sum = 0.0f;
        for (int c = 0; c < inChannels; ++c) sum += planes[c][i];
        mixed_[i] = sum * scale;
      }
    }
  } else if (workChannels_ == 1 && inChannels > 1) {
    const float scale = 1.0f / static_cast<float>(inChannels);
    for (std::size_t i = 0; i < frames; ++i) {
      float sum = 0.0f;
      for (int c = 0; c < inChannels; ++c) sum += sampleAt(i, c);
      mixed_[i] = inChannels == 2 ? sum * 0.5f : sum * scale;
    }
  } else {
    for (std::size_t i = 0; i < frames; ++i) {
      for (int c = 0; c < workChannels_; ++c) {
        mixed_[i * workChannels_ + c] = sampleAt(i, inChannels == 1 ? 0 : c);
      }
    }
  }
  if (soxr_ != nullptr) {
    drainResampler(mixed_.data(), frames);
  } else {
    pending_.insert(pending_.end(), mixed_.begin(), mixed_.end());
  }
}

void PCMConverter::drainResampler(const float* in, std::size_t frames) {
  auto* s = static_cast<soxr_t>(soxr_);
  const std::size_t ch = static_cast<std::size_t>(workChannels_);
  scratch_.resize(kResamplerChunk * ch);
  std::size_t consumed = 0;
  std::size_t produced = 0;
  do {
    std::size_t idone = 0;
    produced = 0;
    needResamplerRoom();
    soxr_error_t err = soxr_process(s, in + consumed * ch, frames - consumed, &idone,
                                    scratch_.data(), kResamplerChunk, &produced);
    if (err != nullptr) throw std::runtime_error(std::string("resampler failed: ") + err);
    pending_.insert(pending_.end(), scratch_.begin(), scratch_.begin() + produced * ch);
    consumed += idone;
  } while (consumed < frames || produced == kResamplerChunk);
}

void PCMConverter::flushResampler() {
  if (soxr_ == nullptr) return;
  auto* s = static_cast<soxr_t>(soxr_);
  const std::size_t ch = static_cast<std::size_t>(workChannels_);
  scratch_.resize(kResamplerChunk * ch);
  for (;;) {
    std::size_t produced = 0;
    needResamplerRoom();
    soxr_error_t err = soxr_process(s, nullptr, 0, nullptr, scratch_.data(), kResamplerChunk,
                                    &produced);
    if (err != nullptr) throw std::runtime_error(std::string("resampler failed: ") + err);
    if (produced == 0) break;
    pending_.insert(pending_.end(), scratch_.begin(), scratch_.begin() + produced * ch);
  }
}

PCMConverter::OutputStatus PCMConverter::convert(AudioPCMBuffer& output, const InputBlock& input,
                                                 std::exception_ptr* error) {
  output.setFrameLength(0);
  try {
    if (!(output.format() == to_)) {
      throw std::invalid_argument("output buffer format " + output.format().description() +
                                  " does not match the converter's " + to_.description());
    }
    const std::size_t ch = static_cast<std::size_t>(workChannels_);
    const std::size_t capacity = output.frameCapacity();
    const std::size_t sampleBytes = bytesPerSample(to_.commonFormat);
    std::size_t produced = 0;
    bool ranDry = false;
    while (produced < capacity) {
      const std::size_t available = (pending_.size() - pendingStart_) / ch;
      if (available > 0) {
        const std::size_t n = std::min(available, capacity - produced);
        const float* src = pending_.data() + pendingStart_;
        if (to_.commonFormat == AudioCommonFormat::float32 && !to_.interleaved) {
          for (std::size_t c = 0; c < ch; ++c) {
            float* dst = output.floatChannelData(static_cast<int>(c)) + produced;
            if (ch == 1) {
              std::memcpy(dst, src, n * sizeof(float));
            } else {
              for (std::size_t i = 0; i < n; ++i) dst[i] = src[i * ch + c];
            }
          }
        } else {
          for (std::size_t i = 0; i < n; ++i) {
            for (std::size_t c = 0; c < ch; ++c) {
              std::uint8_t* dst =
                  to_.interleaved
                      ? output.planeData(0) + ((produced + i) * ch + c) * sampleBytes
                      : output.planeData(static_cast<int>(c)) + (produced + i) * sampleBytes;
              encodeSample(src[i * ch + c], to_.commonFormat, dst);
            }
          }
        }
        pendingStart_ += n * ch;
        produced += n;
        if (pendingStart_ == pending_.size()) {
          pending_.clear();
          pendingStart_ = 0;
        }
        continue;
      }
      if (inputEnded_) break;
      InputStatus status = InputStatus::endOfStream;
      const auto wanted = static_cast<std::uint32_t>(std::min<std::size_t>(
          UINT32_MAX, static_cast<std::size_t>(std::ceil(static_cast<double>(capacity - produced) *
                                                         from_.sampleRate / to_.sampleRate))));
      const AudioPCMBuffer* block = input(std::max<std::uint32_t>(wanted, 1), status);
      if (status == InputStatus::haveData && block != nullptr) {
        if (block->frameLength() == 0) {
          ranDry = true;
          break;
        }
        pushInput(*block);
      } else if (status == InputStatus::noDataNow) {
        ranDry = true;
        break;
      } else {
        inputEnded_ = true;
        flushResampler();
      }
    }
    output.setFrameLength(static_cast<std::uint32_t>(produced));
    if (inputEnded_ && pending_.size() == pendingStart_) return OutputStatus::endOfStream;
    return ranDry ? OutputStatus::inputRanDry : OutputStatus::haveData;
  } catch (...) {
    if (error != nullptr) *error = std::current_exception();
    return OutputStatus::error;
  }
}

}  // namespace sonveil
