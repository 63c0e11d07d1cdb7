#pragma once

// Fixtures for the audio tests: a private temporary folder and audio files written with
// libsndfile.

#include <sndfile.h>
#include <stdlib.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>
#include "platform/testing/temp_dir.h"

namespace sonveil::testing {

inline constexpr double kTwoPi = 6.283185307179586;

class TempDir : public ::platform::testing::TempDir {
 public:
  TempDir() : ::platform::testing::TempDir("sonveil-audio") {}
  std::vector<std::filesystem::path> entries() const {
    std::vector<std::filesystem::path> out;
    for (const auto& e : std::filesystem::directory_iterator(path())) out.push_back(e.path());
    return out;
  }
};

inline std::vector<float> tone(double frequency, double amplitude, double sampleRate,
                               std::size_t frames, double phase = 0.0) {
  std::vector<float> out(frames);
  for (std::size_t i = 0; i < frames; ++i) {
    out[i] = static_cast<float>(amplitude *
                                std::sin(kTwoPi * frequency * static_cast<double>(i) / sampleRate + phase));
  }
  return out;
}

// Writes channels (equal lengths) to a file; `format` is a libsndfile major|subtype pair.
inline void writeAudioFile(const std::filesystem::path& path,
                           const std::vector<std::vector<float>>& channels, int sampleRate,
                           int format = SF_FORMAT_WAV | SF_FORMAT_FLOAT) {
  SF_INFO info{};
  info.samplerate = sampleRate;
  info.channels = static_cast<int>(channels.size());
  info.format = format;
  SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
  if (file == nullptr) throw std::runtime_error(std::string("sf_open: ") + sf_strerror(nullptr));
  const std::size_t frames = channels.empty() ? 0 : channels[0].size();
  std::vector<float> interleaved(frames * channels.size());
  for (std::size_t c = 0; c < channels.size(); ++c) {
    for (std::size_t i = 0; i < frames; ++i) interleaved[i * channels.size() + c] = channels[c][i];
  }
  if (frames > 0) sf_writef_float(file, interleaved.data(), static_cast<sf_count_t>(frames));
  sf_close(file);
}

inline void writeBytes(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

inline std::string readBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Amplitude and phase of one frequency by least squares over a range (sine and cosine fit).
struct ToneFit {
  double amplitude;
  double phase;
};
inline ToneFit fitTone(const std::vector<float>& x, double frequency, double sampleRate,
                       std::size_t begin, std::size_t end) {
  double ss = 0, sc = 0;
  for (std::size_t i = begin; i < end; ++i) {
    const double w = kTwoPi * frequency * static_cast<double>(i) / sampleRate;
    ss += x[i] * std::sin(w);
    sc += x[i] * std::cos(w);
  }
  const double n = static_cast<double>(end - begin);
  const double a = 2 * ss / n, b = 2 * sc / n;
  return {std::hypot(a, b), std::atan2(b, a)};
}

inline double rms(const std::vector<float>& x, std::size_t begin, std::size_t end) {
  double sum = 0;
  for (std::size_t i = begin; i < end; ++i) sum += static_cast<double>(x[i]) * x[i];
  return std::sqrt(sum / static_cast<double>(end - begin));
}

}  // namespace sonveil::testing
