#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// Little-endian fields of the Mandarin asset files. Callers check the bounds first.
namespace sonveil::mandarin_le {

inline std::uint32_t u8(std::string_view data, std::size_t at) { return static_cast<unsigned char>(data[at]); }

inline std::uint32_t u16(std::string_view data, std::size_t at) { return u8(data, at) | (u8(data, at + 1) << 8); }

inline std::uint32_t u32(std::string_view data, std::size_t at) {
  return u8(data, at) | (u8(data, at + 1) << 8) | (u8(data, at + 2) << 16) | (u8(data, at + 3) << 24);
}

inline float f32(std::string_view data, std::size_t at) { return std::bit_cast<float>(u32(data, at)); }

inline void appendU32(std::string& out, std::uint32_t v) {
  for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<char>((v >> shift) & 0xFF));
}

inline void appendF32(std::string& out, float v) { appendU32(out, std::bit_cast<std::uint32_t>(v)); }

}  // namespace sonveil::mandarin_le
