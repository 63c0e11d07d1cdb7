#pragma once

#include <bit>
#include <cstdint>

namespace sonveil {

// Little-endian fields of asset files, read from raw bytes; callers check the bounds.
inline std::uint16_t readLE16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }

inline std::uint32_t readLE32(const std::uint8_t* p) {
  return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
         (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

inline float readLEFloat32(const std::uint8_t* p) { return std::bit_cast<float>(readLE32(p)); }
inline float readLEFloat32(const char* p) { return readLEFloat32(reinterpret_cast<const std::uint8_t*>(p)); }

}  // namespace sonveil
