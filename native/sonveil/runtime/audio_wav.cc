#include "sonveil/runtime/audio_wav.h"

#include <cmath>
#include <stdexcept>

namespace sonveil {
namespace {
void put32(std::vector<uint8_t>& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
void put16(std::vector<uint8_t>& out, uint16_t v) {
  out.push_back(static_cast<uint8_t>(v));
  out.push_back(static_cast<uint8_t>(v >> 8));
}
void putTag(std::vector<uint8_t>& out, const char* tag) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(tag[i]));
}

int16_t quantize(float x) {
  if (std::isnan(x) || x >= 1.0f) return 32767;
  if (x < -1.0f) return -32767;
  return static_cast<int16_t>(x * 32767.0f);  // truncation toward zero
}
}  // namespace

std::vector<uint8_t> AudioWAV::data(const std::vector<float>& samples, double sampleRate,
                                    bool normalize) {
  constexpr double kFieldLimit = 4294967296.0;
  if (!std::isfinite(sampleRate) || sampleRate < 0 || sampleRate >= kFieldLimit ||
      sampleRate * 2 >= kFieldLimit)
    throw std::invalid_argument("WAV sample rate out of range");
  if (samples.size() > 2147483629ULL) throw std::invalid_argument("WAV data too long");

  float peak = 0;
  for (float s : samples) peak = std::max(peak, std::fabs(s));
  bool scale = normalize && peak > 0;

  const uint32_t dataBytes = static_cast<uint32_t>(samples.size() * 2);
  std::vector<uint8_t> out;
  out.reserve(44 + dataBytes);
  putTag(out, "RIFF");
  put32(out, 36 + dataBytes);
  putTag(out, "WAVE");
  putTag(out, "fmt ");
  put32(out, 16);
  put16(out, 1);
  put16(out, 1);
  put32(out, static_cast<uint32_t>(sampleRate));
  put32(out, static_cast<uint32_t>(sampleRate * 2.0));
  put16(out, 2);
  put16(out, 16);
  putTag(out, "data");
  put32(out, dataBytes);
  for (float s : samples) put16(out, static_cast<uint16_t>(quantize(scale ? s / peak : s)));
  return out;
}

}  // namespace sonveil
