// Little-endian fields and the byte sum that frames carry.
#pragma once

#include <cstddef>
#include <cstdint>

// The 16-bit sum of n bytes, each taken unsigned, carries beyond 16 bits dropped.
inline std::uint16_t Sum16(const std::uint8_t* bytes, std::size_t n) {
  std::uint32_t sum = 0;
  for (std::size_t i = 0; i < n; ++i) sum += bytes[i];
  return static_cast<std::uint16_t>(sum & 0xFFFF);
}

inline void PutLE16(std::uint8_t* at, std::uint16_t value) {
  at[0] = static_cast<std::uint8_t>(value & 0xFF);
  at[1] = static_cast<std::uint8_t>(value >> 8);
}

inline std::uint16_t GetLE16(const std::uint8_t* at) {
  return static_cast<std::uint16_t>(at[0] | (at[1] << 8));
}
