/*
 * Builds each reply in one pass: a zero-filled byte vector of the final length, the fixed head,
 * the payload at its offsets, and last the sum where the reply has one. The sum covers the bytes
 * before it, so the payload has to be complete when PutSum runs. The builders keep no state
 * between calls; each returns a ReplyFrame whose sumAt tells the caller where the sum lies, or
 * NO_SUM.
 */
#include "emulator/amplifier_replies.h"

#include <algorithm>

#include "device/version_text.h"
#include "device/wire.h"

namespace {

constexpr std::uint8_t kReplyProbe = CMD_PROBE;
constexpr std::uint8_t kReplyHeartbeat = CMD_HEARTBEAT;
constexpr std::uint8_t kReplyGate = CMD_READ_GATE;
constexpr std::uint8_t kReplyLevel = CMD_READ_LEVEL;
constexpr std::uint8_t kReplyMixer = CMD_SET_MIX;
constexpr std::uint8_t kReplyNav = CMD_READ_NAV;
constexpr std::uint8_t kReplyLoaderVersion = VERSION_FORM_U;

constexpr int kSubLeft = 4;
constexpr int kSubRight = 5;

// The version text around the model code. Padding is 'X', which the console's version
// display drops; '-' separates the parts.
constexpr char kModelVariant[] = "2B";
constexpr char kPad = 'X';
constexpr char kSep = '-';
// Firmware version 1.0, then the build date 18-01-01, as binary bytes inside the text.
constexpr std::array<std::uint8_t, 4> kFirmwareVersion = {10, 18, 1, 1};
// Long text (28): prefix, variant, "-X", the code padded to MODEL_CODE_MAX, '-', the version
// bytes, padding. Short text (23): prefix, variant, 'X', '-', the code padded to 11, the
// version bytes.
constexpr std::size_t kLongCodeField = MODEL_CODE_MAX;
constexpr std::size_t kShortCodeField = 11;
constexpr std::size_t kVersionTextStart = 4;
// sizeof counts the closing NUL of the variant, hence the - 1: 4 + 4 + 2 + 2 = 12. The last 2
// stands for the two characters, "-X" or "X-", between the variant and the code.
static_assert(kVersionTextStart + MODEL_PREFIX.size() + sizeof(kModelVariant) - 1 + 2 ==
                  VERSION_MODEL_CODE_OFFSET,
              "the model code must start where the console reads it");
// The - 2 keeps the sum's two bytes free. Here 12 + 9 + 1 + 4 = 26 may be less than the limit,
// since padding fills the rest.
static_assert(VERSION_MODEL_CODE_OFFSET + kLongCodeField + 1 + kFirmwareVersion.size() <=
                  VERSION_REPLY_LONG - 2,
              "the long text holds the code field, '-' and the version");
// Equality, because the short text has no trailing padding: 12 + 11 + 4 = 27, and the sum follows
// directly.
static_assert(VERSION_MODEL_CODE_OFFSET + kShortCodeField + kFirmwareVersion.size() ==
                  VERSION_REPLY_SHORT - 2,
              "the short text ends with the version");

// The length goes into one byte, so len must be at least 4 and at most 255. Bytes the caller
// leaves alone stay zero.
std::vector<std::uint8_t> Header(std::size_t len, std::uint8_t command) {
  std::vector<std::uint8_t> f(len, 0);
  f[0] = FRAME_HEAD0;
  f[1] = FRAME_HEAD1;
  f[2] = static_cast<std::uint8_t>(len);
  f[3] = command;
  return f;
}

// Sums bytes 0 to sumAt - 1 and stores the result low byte first, so f needs at least sumAt + 2
// bytes.
void PutSum(std::vector<std::uint8_t>& f, std::size_t sumAt) { PutLE16(&f[sumAt], Sum16(f.data(), sumAt)); }

// Clamps before narrowing, so an extreme level saturates instead of wrapping to the other sign:
// -200 becomes -128 (0x80), while -3 passes unchanged as 0xFD.
std::uint8_t DbByte(std::int16_t level) {
  const std::int16_t clamped = std::clamp<std::int16_t>(level, INT8_MIN, INT8_MAX);
  return static_cast<std::uint8_t>(static_cast<std::int8_t>(clamped));
}

void Append(std::vector<std::uint8_t>& text, const char* s) {
  for (; *s != '\0'; ++s) text.push_back(static_cast<std::uint8_t>(*s));
}

// Adds exactly field bytes whatever the length of s: a shorter string is filled up with 'X' and a
// longer one is cut, so the parts after it keep their offsets.
void AppendPadded(std::vector<std::uint8_t>& text, const std::string& s, std::size_t field) {
  for (std::size_t i = 0; i < field; ++i)
    text.push_back(static_cast<std::uint8_t>(i < s.size() ? s[i] : kPad));
}

}  // namespace

ReplyFrame BuildProbeReply() {
  ReplyFrame r{Header(PROBE_REPLY_LEN, kReplyProbe), 4};
  // 0x55 + 0xAA + 0x06 + 0x12 = 0x0117, sent as 17 01.
  PutSum(r.bytes, r.sumAt);
  return r;
}

ReplyFrame BuildHeartbeatReply(const std::array<std::uint8_t, 3>& signature, std::uint8_t status) {
  ReplyFrame r{Header(STATUS_REPLY_LEN, kReplyHeartbeat), NO_SUM};
  std::copy(signature.begin(), signature.end(), r.bytes.begin() + 4);
  r.bytes[7] = status;
  return r;
}

ReplyFrame BuildGateReply(std::int8_t exitDb, std::int8_t entryDb) {
  ReplyFrame r{Header(STATUS_REPLY_LEN, kReplyGate), 6};
  r.bytes[4] = static_cast<std::uint8_t>(exitDb);
  r.bytes[5] = static_cast<std::uint8_t>(entryDb);
  PutSum(r.bytes, r.sumAt);
  return r;
}

ReplyFrame BuildLevelReply(LevelReplyForm form, std::int16_t first, std::int16_t second) {
  const bool isLong = form == LevelReplyForm::Long;
  ReplyFrame r{Header(isLong ? STATUS_REPLY_LEN : SHORT_LEVEL_REPLY_LEN, kReplyLevel), NO_SUM};
  PutLE16(&r.bytes[4], static_cast<std::uint16_t>(first));
  // The short form has no room for the second value and ignores it. The casts keep the two's
  // complement bits, so -10 goes out as F6 FF.
  if (isLong) PutLE16(&r.bytes[6], static_cast<std::uint16_t>(second));
  return r;
}

ReplyFrame BuildMixerReply(const ParamImage& image) {
  ReplyFrame r{Header(STATUS_REPLY_LEN, kReplyMixer), NO_SUM};
  r.bytes[4] = DbByte(image.ch[kSubLeft].mix[0]);
  r.bytes[5] = DbByte(image.ch[kSubLeft].mix[1]);
  r.bytes[6] = DbByte(image.ch[kSubRight].mix[0]);
  r.bytes[7] = DbByte(image.ch[kSubRight].mix[1]);
  return r;
}

ReplyFrame BuildNavReply(const NavSettingBytes& settings) {
  // The sum sits at 15; the settings end at byte 13, and byte 14 keeps the zero from Header.
  ReplyFrame r{Header(NAV_REPLY_LEN, kReplyNav), NAV_REPLY_LEN - 2};
  std::copy(settings.begin(), settings.end(), r.bytes.begin() + 4);
  PutSum(r.bytes, r.sumAt);
  return r;
}

ReplyFrame BuildVersionReply(const std::array<char, 4>& prefix, const std::string& modelCode,
                             VersionReplyForm form) {
  const bool isLong = form == VersionReplyForm::Long;
  const std::size_t len = isLong ? VERSION_REPLY_LONG : VERSION_REPLY_SHORT;
  std::vector<std::uint8_t> text;
  for (char c : prefix) text.push_back(static_cast<std::uint8_t>(c));
  Append(text, kModelVariant);
  // Both branches put two characters between variant and code, in opposite order, so the code
  // starts at text offset 8, frame byte 12, in either form.
  if (isLong) {
    text.push_back(kSep);
    text.push_back(kPad);
    AppendPadded(text, modelCode, kLongCodeField);
    text.push_back(kSep);
    text.insert(text.end(), kFirmwareVersion.begin(), kFirmwareVersion.end());
  } else {
    text.push_back(kPad);
    text.push_back(kSep);
    AppendPadded(text, modelCode, kShortCodeField);
    text.insert(text.end(), kFirmwareVersion.begin(), kFirmwareVersion.end());
  }
  // Six bytes are not text: four of head and two of sum. The long text has 4 + 2 + 2 + 9 + 1 + 4 =
  // 22 characters here and gains six 'X'; the short one already has its 23.
  const std::size_t textLen = len - 6;
  text.resize(textLen, kPad);  // the long text ends in padding

  ReplyFrame r{Header(len, REPLY_VERSION), len - 2};
  std::copy(text.begin(), text.end(), r.bytes.begin() + kVersionTextStart);
  PutSum(r.bytes, r.sumAt);
  return r;
}

ReplyFrame BuildLoaderVersionReply(const std::array<std::uint8_t, 4>& date, const std::string& productName,
                                   std::uint8_t version) {
  ReplyFrame r{Header(LOADER_VERSION_REPLY_LEN, kReplyLoaderVersion), LOADER_VERSION_REPLY_LEN - 2};
  std::copy(date.begin(), date.end(), r.bytes.begin() + 4);
  // The name field is fixed at bytes 8-13: longer names are cut, and shorter ones are filled with
  // spaces, not with the 'X' of the other version texts.
  for (std::size_t i = 0; i < LOADER_PRODUCT_NAME_LEN; ++i)
    r.bytes[8 + i] = static_cast<std::uint8_t>(i < productName.size() ? productName[i] : ' ');
  r.bytes[14] = version;
  PutSum(r.bytes, r.sumAt);
  return r;
}

ReplyFrame BuildImageDump(const ParamImage& image) {
  // Header does not fit here, because bytes 2-3 hold a 16-bit payload length, 704 as C0 02, and no
  // command. The frame is 4 + 704 + 2 + 1 = 711 bytes, which puts the sum at 708.
  ReplyFrame r{std::vector<std::uint8_t>(IMAGE_FRAME_LEN, 0), IMAGE_FRAME_LEN - 3};
  r.bytes[0] = FRAME_HEAD0;
  r.bytes[1] = FRAME_HEAD1;
  PutLE16(&r.bytes[2], static_cast<std::uint16_t>(PARAM_IMAGE_SIZE));
  const ParamImageBytes payload = EncodeParamImage(image);
  std::copy(payload.begin(), payload.end(), r.bytes.begin() + 4);
  PutSum(r.bytes, r.sumAt);
  // The end byte follows the sum and is not covered by it.
  r.bytes[IMAGE_FRAME_LEN - 1] = FRAME_END;
  return r;
}
