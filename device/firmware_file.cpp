/*
 * Checks a firmware file's size and splits it, works out how the payload divides into blocks, and
 * compares a file name with a version text by product code.
 */
#include "device/firmware_file.h"

#include <algorithm>

FirmwareFileCheck ParseFirmwareFile(const std::uint8_t* bytes, std::size_t n, FirmwareFile& out) {
  if (bytes == nullptr || n < FW_HEADER_SIZE) return FirmwareFileCheck::TooShort;
  if (n == FW_HEADER_SIZE) return FirmwareFileCheck::NoPayload;
  if (n > FW_FILE_MAX_SIZE) return FirmwareFileCheck::TooLong;
  std::copy(bytes, bytes + FW_HEADER_SIZE, out.header.begin());
  out.payload.assign(bytes + FW_HEADER_SIZE, bytes + n);
  return FirmwareFileCheck::Ok;
}

std::size_t FirmwareBlockCount(std::size_t payloadSize) {
  // Rounds up: 1025 bytes give 2048 / 1024 = 2 blocks, an empty payload none.
  return (payloadSize + FW_BLOCK_SIZE - 1) / FW_BLOCK_SIZE;
}

std::size_t FirmwareBlockSize(std::size_t payloadSize, std::size_t index) {
  if (index >= FirmwareBlockCount(payloadSize)) return 0;
  // The check above keeps this subtraction from wrapping below zero.
  return std::min(FW_BLOCK_SIZE, payloadSize - index * FW_BLOCK_SIZE);
}

bool FirmwareMatchesVersion(const std::string& fileName, const std::string& versionText) {
  const bool inName = fileName.find(FW_PRODUCT_CODE) != std::string::npos;
  const bool inVersion = versionText.find(FW_PRODUCT_CODE) != std::string::npos;
  return inName == inVersion;
}
