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

// The low byte of a value that a frame carries in a one-byte field, and the low 16 bits of one
// it carries in a word: the wire keeps no more of it.
inline std::uint8_t LowByte(int value) { return static_cast<std::uint8_t>(value & 0xFF); }
inline std::uint16_t LowWord(int value) { return static_cast<std::uint16_t>(value & 0xFFFF); }

inline void PutLE16(std::uint8_t* at, std::uint16_t value) {
  at[0] = LowByte(value);
  at[1] = static_cast<std::uint8_t>(value >> 8);
}

inline std::uint16_t GetLE16(const std::uint8_t* at) {
  return static_cast<std::uint16_t>(at[0] | (at[1] << 8));
}

inline void PutLE32(std::uint8_t* at, std::uint32_t value) {
  PutLE16(at, static_cast<std::uint16_t>(value & 0xFFFF));
  PutLE16(at + 2, static_cast<std::uint16_t>(value >> 16));
}

inline std::uint32_t GetLE32(const std::uint8_t* at) {
  return static_cast<std::uint32_t>(GetLE16(at)) | (static_cast<std::uint32_t>(GetLE16(at + 2)) << 16);
}
