// Firmware files for the tests of the emulated loader and of the console's firmware update.
// The emulated loader reads the payload length from header bytes 0-3 (little-endian); the
// console sends the header as it stands.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "device/firmware_file.h"

// A file carrying `carried` payload bytes whose header states `stated` of them.
inline std::vector<std::uint8_t> FirmwareFileStating(std::size_t stated, std::size_t carried) {
  std::vector<std::uint8_t> f(FW_HEADER_SIZE + carried);
  for (std::size_t i = 0; i < f.size(); ++i) f[i] = static_cast<std::uint8_t>(i * 31 + 7);
  for (std::size_t i = 0; i < 4; ++i) f[i] = static_cast<std::uint8_t>((stated >> (8 * i)) & 0xFF);
  return f;
}

// A whole firmware file: its header states the payload it carries.
inline std::vector<std::uint8_t> FirmwareFileOf(std::size_t payload) { return FirmwareFileStating(payload, payload); }
