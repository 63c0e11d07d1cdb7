#pragma once

#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "sonveil/runtime/audio_buffer.h"

namespace sonveil {

// Pull-style PCM format converter: sample encoding, layout, channel count and rate.
// Channels: N -> 1 is the mean of the N channels, 1 -> 2 duplicates, equal counts copy.
// Rates: equal rates never touch the resampler; otherwise libsoxr at very high quality,
// linear phase, float, no dither, with its filter delay removed so output starts at input time 0.
class PCMConverter {
 public:
  enum class InputStatus { haveData, noDataNow, endOfStream };
  enum class OutputStatus { haveData, inputRanDry, endOfStream, error };

  // Called by `convert` whenever it needs input. Returns the buffer to consume (which must
  // stay valid until the next call) or null together with a status other than haveData.
  using InputBlock = std::function<const AudioPCMBuffer*(std::uint32_t framesWanted,
                                                         InputStatus& status)>;

  // Empty when the pair of formats is not supported. Throws std::bad_alloc when memory is short
  // (so does `convert`, through its error).
  static std::unique_ptr<PCMConverter> create(const AudioFormat& from, const AudioFormat& to);
  ~PCMConverter();

  const AudioFormat& inputFormat() const { return from_; }
  const AudioFormat& outputFormat() const { return to_; }

  // Fills `output` (from frame 0) pulling input as needed. endOfStream comes with the call
  // that delivers the last frames (or none). On `error`, `error` holds the reason.
  OutputStatus convert(AudioPCMBuffer& output, const InputBlock& input,
                       std::exception_ptr* error = nullptr);

 private:
  PCMConverter(const AudioFormat& from, const AudioFormat& to);
  void pushInput(const AudioPCMBuffer& buffer);
  void flushResampler();
  void drainResampler(const float* in, std::size_t frames);

  AudioFormat from_;
  AudioFormat to_;
  int workChannels_;
  void* soxr_ = nullptr;
  std::vector<float> pending_;  // interleaved output-channel frames not yet handed out
  std::size_t pendingStart_ = 0;
  std::vector<float> mixed_;
  std::vector<float> scratch_;
  bool inputEnded_ = false;
};

}  // namespace sonveil
