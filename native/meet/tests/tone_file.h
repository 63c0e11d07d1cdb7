#pragma once

#include <sndfile.h>

#include <cmath>
#include <filesystem>
#include <vector>

namespace orvik::meet::testing {

// A 440 Hz tone at half scale, 48 kHz mono 16-bit WAV, for the test daemon's players.
inline void writeTone(const std::filesystem::path& path, double seconds) {
  SF_INFO info{};
  info.samplerate = 48000;
  info.channels = 1;
  info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
  SNDFILE* f = sf_open(path.c_str(), SFM_WRITE, &info);
  std::vector<float> data(static_cast<size_t>(seconds * 48000));
  for (size_t i = 0; i < data.size(); ++i) data[i] = 0.5f * static_cast<float>(std::sin(2 * M_PI * 440 * i / 48000.0));
  sf_writef_float(f, data.data(), static_cast<sf_count_t>(data.size()));
  sf_close(f);
}

}  // namespace orvik::meet::testing
