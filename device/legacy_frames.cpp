/*
 * Builds and checks legacy frames, and converts text for the diagnostic senders. Building and
 * checking share SumWords and LegacyCheckWord, so a change to the sum affects both directions
 * alike. The functions keep no state and work only on the caller's buffers.
 */
#include "device/legacy_frames.h"

#include <cstdio>
#include <cstring>

#include "device/wire.h"

namespace {

// Byte 0 counts the command and check word besides the payload.
constexpr std::size_t LENGTH_BYTE_EXTRA = 3;
constexpr char DIAGNOSTIC_LINE_END[] = "\r\n";

// The command is the high half, as when bytes 0 and 1 are read little-endian; CheckLegacyReply
// relies on that when it reads the same word with GetLE16.
std::uint16_t FirstWord(std::uint8_t lengthByte, std::uint8_t command) {
  return static_cast<std::uint16_t>(lengthByte | (command << 8));
}

}  // namespace

std::uint16_t SumWords(const std::uint8_t* bytes, std::size_t length) {
  std::uint32_t sum = 0;
  std::size_t i = 0;
  // Testing i + 1 rather than length - 1 keeps an empty buffer from wrapping around. Bytes 01 02
  // 03 give 0x0201 + 0x0003 = 0x0204.
  for (; i + 1 < length; i += 2) sum += GetLE16(bytes + i);
  if (i < length) sum += bytes[i];
  return static_cast<std::uint16_t>(sum & 0xFFFF);
}

// Command 1 without payload has the first word 0x0103, so the check word is 0xFEFC and the frame
// reads 03 01 FC FE.
std::uint16_t LegacyCheckWord(std::uint16_t firstWord, std::uint16_t payloadWordSum) {
  return static_cast<std::uint16_t>(~(firstWord + payloadWordSum) & 0xFFFF);
}

std::size_t BuildLegacyFrame(LegacyFrame& out, std::uint8_t command, const std::uint8_t* payload,
                             std::size_t payloadLength) {
  if (payloadLength > LEGACY_MAX_PAYLOAD) return 0;
  const auto lengthByte = static_cast<std::uint8_t>(payloadLength + LENGTH_BYTE_EXTRA);
  out[0] = lengthByte;
  out[1] = command;
  // The payload goes in before the check word is computed, because the sum is taken over the copy
  // in out.
  if (payloadLength != 0) std::memcpy(out.data() + LEGACY_HEADER_LEN, payload, payloadLength);
  PutLE16(out.data() + 2, LegacyCheckWord(FirstWord(lengthByte, command),
                                          SumWords(out.data() + LEGACY_HEADER_LEN, payloadLength)));
  return LEGACY_HEADER_LEN + payloadLength;
}

bool CheckLegacyReply(const std::uint8_t* reply, std::size_t available) {
  if (reply == nullptr || available < LEGACY_HEADER_LEN) return false;
  const std::size_t lengthByte = reply[0];
  // The length byte is held as size_t, so adding 1 to 255 cannot wrap. Bytes after the stated
  // frame are ignored: with a length byte of 5, only the first 6 count.
  if (lengthByte < LENGTH_BYTE_EXTRA || 1 + lengthByte > available) return false;
  const std::size_t payloadLength = lengthByte - LENGTH_BYTE_EXTRA;
  const std::uint16_t expected = LegacyCheckWord(
      GetLE16(reply), SumWords(reply + LEGACY_HEADER_LEN, payloadLength));
  return GetLE16(reply + 2) == expected;
}

std::uint8_t HexDigitValue(char digit) {
  if (digit >= '0' && digit <= '9') return static_cast<std::uint8_t>(digit - '0');
  if (digit >= 'A' && digit <= 'F') return static_cast<std::uint8_t>(digit - 'A' + 10);
  if (digit >= 'a' && digit <= 'f') return static_cast<std::uint8_t>(digit - 'a' + 10);
  return 0;
}

std::size_t HexToBytes(const char* text, std::uint8_t* out, std::size_t capacity) {
  std::size_t written = 0;
  // The first digit is tested before the second, so nothing past the terminating zero is read.
  // "1F2" yields only 1F.
  while (written < capacity && text[0] != '\0' && text[1] != '\0') {
    out[written++] = static_cast<std::uint8_t>((HexDigitValue(text[0]) << 4) | HexDigitValue(text[1]));
    text += 2;
  }
  return written;
}

std::size_t FormatDiagnosticLine(DiagnosticLine& out, const char* format, std::va_list args) {
  // Room for the text and its terminating zero; the line end goes where the zero lands.
  const int formatted = std::vsnprintf(out.data(), DIAGNOSTIC_TEXT_MAX + 1, format, args);
  std::size_t length = 0;
  // vsnprintf returns the length the whole text would have had, or a negative value on error. A
  // 700-character text counts as 500 here, and an error leaves just the line end.
  if (formatted > 0) {
    length = static_cast<std::size_t>(formatted) < DIAGNOSTIC_TEXT_MAX
                 ? static_cast<std::size_t>(formatted)
                 : DIAGNOSTIC_TEXT_MAX;
  }
  std::memcpy(out.data() + length, DIAGNOSTIC_LINE_END, sizeof DIAGNOSTIC_LINE_END);
  return length + sizeof DIAGNOSTIC_LINE_END - 1;
}
