// The amplifier's legacy frame format, kept beside the 55 AA protocol, and the byte work of the
// diagnostic senders. Plain computation: no platform calls, no allocation.
//
// A legacy frame:
//   byte 0     the number of bytes after it: payload length + 3
//   byte 1     command
//   bytes 2-3  check word, little-endian
//   bytes 4..  payload
//
// The check word is the ones' complement word sum: take the frame as 16-bit little-endian words
// (bytes 0-1, then the payload two bytes at a time, an odd last byte as a word of its own), leave
// the check word itself out, add them keeping 16 bits, and invert the result. For a frame without
// payload it depends on the length and command bytes alone.
#pragma once

#include <array>
#include <cstdarg>
#include <cstddef>
#include <cstdint>

inline constexpr std::size_t LEGACY_HEADER_LEN = 4;
// Byte 0 is one byte: at most 255, so at most 252 payload bytes.
inline constexpr std::size_t LEGACY_MAX_PAYLOAD = 0xFF - 3;
inline constexpr std::size_t LEGACY_MAX_FRAME = LEGACY_HEADER_LEN + LEGACY_MAX_PAYLOAD;

using LegacyFrame = std::array<std::uint8_t, LEGACY_MAX_FRAME>;

// The sum of the 16-bit little-endian words of a buffer, two bytes at a time, carries beyond 16
// bits dropped; an odd last byte counts as a word whose high byte is 0.
std::uint16_t SumWords(const std::uint8_t* bytes, std::size_t length);

// The check word of a frame from its first word (length byte | command << 8) and the word sum
// of its payload.
std::uint16_t LegacyCheckWord(std::uint16_t firstWord, std::uint16_t payloadWordSum);

// Writes the frame for command and payload from byte 0 of out and returns its length, payload
// length + 4; 0, and nothing written, for a payload above LEGACY_MAX_PAYLOAD.
std::size_t BuildLegacyFrame(LegacyFrame& out, std::uint8_t command, const std::uint8_t* payload,
                             std::size_t payloadLength);

// True when the available bytes hold a whole frame (its length byte at least 3) whose check word
// matches its length, command and payload.
bool CheckLegacyReply(const std::uint8_t* reply, std::size_t available);

// The value of a hexadecimal digit ('0'-'9', 'A'-'F', 'a'-'f'); 0 for any other character.
std::uint8_t HexDigitValue(char digit);

// Turns a text of hexadecimal digit pairs into bytes, the first digit of each pair the high half,
// and returns the number written. Stops at the terminating zero, at a digit without partner, or
// when out is full.
std::size_t HexToBytes(const char* text, std::uint8_t* out, std::size_t capacity);

// The diagnostic print's line: up to DIAGNOSTIC_TEXT_MAX characters of text, "\r\n" and the
// terminating zero.
inline constexpr std::size_t DIAGNOSTIC_TEXT_MAX = 500;
using DiagnosticLine = std::array<char, DIAGNOSTIC_TEXT_MAX + 3>;

// Formats into out (a longer text is cut at DIAGNOSTIC_TEXT_MAX characters), appends "\r\n"
// and returns the line's length without the terminating zero.
std::size_t FormatDiagnosticLine(DiagnosticLine& out, const char* format, std::va_list args);
