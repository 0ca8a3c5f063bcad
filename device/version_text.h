// The firmware version as the firmware dialog shows it, formatted from the version reply that
// the amplifier (or its loader) sends in one of two forms: 'U' with a binary date, 'V' with the
// model text. Plain computation over a copy of the receive log; every read stays inside it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "device/protocol.h"

inline constexpr std::uint8_t VERSION_FORM_U = 0x55;  // 'U'
inline constexpr std::uint8_t VERSION_FORM_V = REPLY_VERSION;
// The 'V' reply whose text has a fixed layout; any other length is reassembled from its parts.
inline constexpr std::size_t VERSION_REPLY_FIXED_LEN = 29;
// Only this many leading log positions are searched for the reply's start.
inline constexpr std::size_t VERSION_REPLY_SEARCH = 10;

enum class VersionForm : std::uint8_t { None = 0, U = 1, V = 2 };

struct VersionText {
  VersionForm form = VersionForm::None;
  std::string text;
};

// '0'-'9' for 0-9, 'A'-'F' for 10-15, a blank for anything else.
char HexDigitChar(int value);

// The first position below VERSION_REPLY_SEARCH where the log holds 55 AA; 0 when none does.
std::size_t FindReplyStart(const std::uint8_t* log, std::size_t n);

// The version text of the reply found in the first n log bytes, or nothing when the reply is
// incomplete, fails its sum, has another command byte, or lacks the parts its form needs.
std::optional<VersionText> FormatVersionReply(const std::uint8_t* log, std::size_t n);
