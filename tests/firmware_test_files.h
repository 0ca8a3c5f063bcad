// Firmware files for the tests of the emulated loader and of the console's firmware update.
// The emulated loader reads the payload length from header bytes 0-3 and the payload's sum from
// bytes 4-7 (little-endian); the console sends the header as it stands.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "device/firmware_file.h"
#include "device/wire.h"
#include "emulator/firmware_loader.h"

// A file carrying `carried` payload bytes whose header states `stated` of them, with the sum of
// the bytes it carries. No two blocks, and no two reports, of the payload are alike (seed
// tells files apart), so that a block taken twice cannot pass for the next one.
inline std::vector<std::uint8_t> FirmwareFileStating(std::size_t stated, std::size_t carried, std::uint32_t seed = 0) {
  std::vector<std::uint8_t> f(FW_HEADER_SIZE + carried);
  std::uint32_t state = 0x9E3779B9u ^ (seed * 0x85EBCA6Bu);
  for (std::uint8_t& b : f) {
    state = state * 1664525u + 1013904223u;
    b = static_cast<std::uint8_t>(state >> 24);
  }
  PutLE32(f.data() + LOADER_HEADER_LENGTH_AT, static_cast<std::uint32_t>(stated));
  PutLE32(f.data() + LOADER_HEADER_SUM_AT, LoaderPayloadSum(f.data() + FW_HEADER_SIZE, carried));
  return f;
}

// A whole firmware file: its header states the payload it carries.
inline std::vector<std::uint8_t> FirmwareFileOf(std::size_t payload, std::uint32_t seed = 0) {
  return FirmwareFileStating(payload, payload, seed);
}

// The payload's reports as the download sends them: each block of 1024 bytes in reports of 30,
// the last of a block carrying the rest (34 of 30 and one of 4 for a whole block).
inline std::vector<std::vector<std::uint8_t>> DownloadReportsOf(const std::vector<std::uint8_t>& file) {
  std::vector<std::vector<std::uint8_t>> reports;
  const std::size_t payload = file.size() - FW_HEADER_SIZE;
  for (std::size_t block = 0; block < FirmwareBlockCount(payload); ++block) {
    const std::size_t from = FW_HEADER_SIZE + block * FW_BLOCK_SIZE;
    const std::size_t size = FirmwareBlockSize(payload, block);
    for (std::size_t at = 0; at < size; at += FW_BLOCK_REPORT_BYTES) {
      const auto begin = file.begin() + static_cast<std::ptrdiff_t>(from + at);
      reports.emplace_back(begin, begin + static_cast<std::ptrdiff_t>(std::min(FW_BLOCK_REPORT_BYTES, size - at)));
    }
  }
  return reports;
}

// True when no report of the file's payload is among what a loader took as payload twice, or
// before one that came after it in the file: no byte of the payload came twice. Some may have
// been lost on the way; what is no report of the file (the frames and commands that a loader
// waiting for payload takes too) is passed over.
inline bool EachPayloadByteCameAtMostOnce(const std::vector<std::uint8_t>& file,
                                          const std::vector<std::vector<std::uint8_t>>& received) {
  const std::vector<std::vector<std::uint8_t>> sent = DownloadReportsOf(file);
  std::size_t next = 0;
  for (const std::vector<std::uint8_t>& report : received) {
    const auto it = std::find(sent.begin(), sent.end(), report);
    if (it == sent.end()) continue;
    const auto index = static_cast<std::size_t>(it - sent.begin());
    if (index < next) return false;
    next = index + 1;
  }
  return true;
}
