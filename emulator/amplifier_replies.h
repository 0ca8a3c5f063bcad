// The frames the amplifier sends, byte for byte.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "device/param_image.h"
#include "device/protocol.h"
#include "device/reply_parser.h"

enum class LevelReplyForm : std::uint8_t { Short, Long };    // 6 or 8 bytes
enum class VersionReplyForm : std::uint8_t { Long, Short };  // VERSION_REPLY_LONG or _SHORT bytes

// The navigation settings as the amplifier keeps them: one byte each, sent in the navigation
// reply at bytes 4-13.
using NavSettingBytes = std::array<std::uint8_t, static_cast<std::size_t>(NAV_SETTING_COUNT)>;

// A reply and the offset of its 16-bit sum; NO_SUM for the replies that carry none.
inline constexpr std::size_t NO_SUM = 0;
struct ReplyFrame {
  std::vector<std::uint8_t> bytes;
  std::size_t sumAt = NO_SUM;
};

// 55 AA 06 12 and the sum of bytes 0-3.
ReplyFrame BuildProbeReply();
// 55 AA 08 13, the signature, the processor status byte (1 = off). No sum.
ReplyFrame BuildHeartbeatReply(const std::array<std::uint8_t, 3>& signature, std::uint8_t status);
// 55 AA 08 71 exit entry and the sum of bytes 0-5.
ReplyFrame BuildGateReply(std::int8_t exitDb, std::int8_t entryDb);
// 55 AA 06 6A first, or 55 AA 08 6A first second; signed 16-bit values, no sum.
ReplyFrame BuildLevelReply(LevelReplyForm form, std::int16_t first, std::int16_t second);
// 55 AA 08 68 and the levels (signed dB bytes) of mixer inputs 0 and 1 of channels 4 and 5.
ReplyFrame BuildMixerReply(const ParamImage& image);
// 55 AA 11 67, the ten settings, a spare zero byte, and the sum of bytes 0-14.
ReplyFrame BuildNavReply(const NavSettingBytes& settings);
// 55 AA L 56, a version text of L - 6 characters that starts with the model prefix and holds
// the model code from byte 12, and the sum of bytes 0 to L - 3.
ReplyFrame BuildVersionReply(const std::array<char, 4>& prefix, const std::string& modelCode,
                             VersionReplyForm form);
// The loader's 'U' form of the version reply: 55 AA 11 55, a date as four binary bytes (century,
// year, month, day), a six-character product name, the version times ten, and the sum of
// bytes 0-14.
inline constexpr std::size_t LOADER_PRODUCT_NAME_LEN = 6;
inline constexpr std::size_t LOADER_VERSION_REPLY_LEN = 17;
ReplyFrame BuildLoaderVersionReply(const std::array<std::uint8_t, 4>& date, const std::string& productName,
                                   std::uint8_t version);
// The image frame: 55 AA C0 02, the image, the sum of bytes 0-707, FRAME_END.
ReplyFrame BuildImageDump(const ParamImage& image);

// The longest model code the version text has room for.
inline constexpr std::size_t MODEL_CODE_MAX = 9;
