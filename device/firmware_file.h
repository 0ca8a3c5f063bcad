// The firmware file and the loader's handshake constants. A firmware file is a 9-byte header,
// which goes to the loader behind its write marker, and the payload, which goes down in blocks
// of 1024 bytes, each sent as reports of 30 bytes and acknowledged on its own. Plain
// computation: no platform calls.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// The largest file the download takes (header included).
inline constexpr std::size_t FW_FILE_MAX_SIZE = 120000;
inline constexpr std::size_t FW_HEADER_SIZE = 9;
inline constexpr std::size_t FW_BLOCK_SIZE = 1024;
inline constexpr std::size_t FW_BLOCK_REPORT_BYTES = 30;

// The product line whose version text and firmware file names carry this code.
inline constexpr char FW_PRODUCT_CODE[] = "QX902";

// The loader's handshake: it echoes the hello, answers the write marker (sent in front of the
// header, in the same report) with the marker's first two bytes, and acknowledges each block.
inline constexpr std::array<std::uint8_t, 2> LOADER_HELLO = {0x3C, 0xC3};
inline constexpr std::array<std::uint8_t, 5> LOADER_WRITE_MARKER = {0x5B, 0xB5, 0x57, 0x52, 0x54};
inline constexpr std::array<std::uint8_t, 2> LOADER_MARKER_ANSWER = {LOADER_WRITE_MARKER[0], LOADER_WRITE_MARKER[1]};
inline constexpr std::uint8_t LOADER_BLOCK_ACK = 0xAA;

struct FirmwareFile {
  std::array<std::uint8_t, FW_HEADER_SIZE> header{};
  std::vector<std::uint8_t> payload;
};

// TooShort: not even a whole header. NoPayload: a header and nothing to write behind it, which
// would wake the loader for a download that never comes.
enum class FirmwareFileCheck : std::uint8_t { Ok, TooShort, NoPayload, TooLong };

// Splits a whole file into header and payload; out changes only when the file is accepted.
FirmwareFileCheck ParseFirmwareFile(const std::uint8_t* bytes, std::size_t n, FirmwareFile& out);

// Blocks of a payload: all full but the last, which carries the rest.
std::size_t FirmwareBlockCount(std::size_t payloadSize);
// The bytes of block index (0-based) of a payload of payloadSize bytes; 0 past the end.
std::size_t FirmwareBlockSize(std::size_t payloadSize, std::size_t index);

// The product check: the code occurs in the file name exactly when it occurs in the version text.
bool FirmwareMatchesVersion(const std::string& fileName, const std::string& versionText);
