/*
 * Turns a logged version reply into display text. FormatVersionReply finds the reply's start,
 * checks the length byte and the sum against the bytes at hand, and only then picks a formatter by
 * the form byte. The two fixed layouts are read by offset and rely on those checks; other 'V'
 * lengths are cut apart around a separator, with checks of their own, and put together again. A
 * check that fails gives nullopt, not a partial text.
 */
#include "device/version_text.h"

#include "device/protocol.h"
#include "device/wire.h"

namespace {

// Reply layout from the reply's start.
constexpr std::size_t kLenAt = 2;
constexpr std::size_t kFormAt = 3;
constexpr std::size_t kTextAt = 4;

// 'U' form: a date in four binary bytes, six characters as they stand, a version byte.
constexpr std::size_t kUDateAt = 4;
constexpr std::size_t kUNameAt = 8;
constexpr std::size_t kUNameLen = 6;
constexpr std::size_t kUVersionAt = 14;

// The fixed 'V' form: model prefix and variant, a padding-or-part character, a separator, the
// model code (up to the first padding character), and four version bytes.
constexpr std::size_t kVModelLen = 6;
constexpr std::size_t kVOptionalAt = 10;
constexpr std::size_t kVSeparatorAt = 11;
constexpr std::size_t kVCodeAt = 12;
constexpr std::size_t kVCodeMax = 10;
// The last byte read is 23 + 3 = 26, just before the sum of a 29-byte reply, which sits at 27 and
// 28.
constexpr std::size_t kVVersionAt = 23;
constexpr std::size_t kVDateCount = 3;

// Other 'V' lengths: the version bytes follow the first separator from this index of the text.
constexpr std::size_t kSeparatorFrom = 17;
constexpr std::size_t kVersionBytes = 4;
constexpr char kPad = 'X';
constexpr char kSep = '-';
// All eight digits are placeholders: each version byte overwrites the two at its kTemplateDigits
// indexes, so a change to this text must move those indexes too.
constexpr char kVersionTemplate[] = "-V1.0-18-01-01";
constexpr std::size_t kTemplateDigits[kVersionBytes][2] = {{2, 4}, {6, 7}, {9, 10}, {12, 13}};

// Two decimal digits hold for 0 to 99. From 100 the tens go on as letters, so 105 gives "A5", and
// from 160 they become a blank.
void AppendTwoDigits(std::string& out, std::uint8_t b) {
  out.push_back(HexDigitChar(b / 10));
  out.push_back(HexDigitChar(b % 10));
}

void DeleteFirstDoubleSeparator(std::string& s) {
  const std::size_t at = s.find("--");
  if (at != std::string::npos) s.erase(at, 1);
}

// The date bytes 20, 18, 1, 15 and version byte 12 give "2018-01-15", two blanks, the six
// characters and "1.2". The caller must have made sure that index 14 lies inside the reply.
std::string FormatU(const std::uint8_t* r) {
  std::string t;
  AppendTwoDigits(t, r[kUDateAt]);
  AppendTwoDigits(t, r[kUDateAt + 1]);
  t.push_back(kSep);
  AppendTwoDigits(t, r[kUDateAt + 2]);
  t.push_back(kSep);
  AppendTwoDigits(t, r[kUDateAt + 3]);
  t += "  ";
  for (std::size_t i = 0; i < kUNameLen; ++i) t.push_back(static_cast<char>(r[kUNameAt + i]));
  t.push_back(HexDigitChar(r[kUVersionAt] / 10));
  t.push_back('.');
  t.push_back(HexDigitChar(r[kUVersionAt] % 10));
  return t;
}

std::string FormatFixedV(const std::uint8_t* r) {
  std::string t;
  for (std::size_t i = 0; i < kVModelLen; ++i) t.push_back(static_cast<char>(r[kTextAt + i]));
  if (r[kVOptionalAt] != kPad) t.push_back(static_cast<char>(r[kVOptionalAt]));
  t.push_back(static_cast<char>(r[kVSeparatorAt]));
  // A code that fills all ten places needs no padding; the count ends the loop then.
  for (std::size_t i = 0; i < kVCodeMax && r[kVCodeAt + i] != kPad; ++i) t.push_back(static_cast<char>(r[kVCodeAt + i]));
  t += "-V";
  t.push_back(HexDigitChar(r[kVVersionAt] / 10));
  t.push_back('.');
  t.push_back(HexDigitChar(r[kVVersionAt] % 10));
  for (std::size_t i = 1; i <= kVDateCount; ++i) {
    t.push_back(kSep);
    AppendTwoDigits(t, r[kVVersionAt + i]);
  }
  return t;
}

std::optional<std::string> FormatOtherV(const std::uint8_t* r, std::size_t n) {
  // The unsigned subtraction below would wrap for a shorter body.
  if (n < kTextAt) return std::nullopt;
  std::string s(reinterpret_cast<const char*>(r + kTextAt), n - kTextAt);
  const std::size_t d = s.find(kSep, kSeparatorFrom);
  // Without the separator, or without the four version bytes behind it, there is no version.
  if (d == std::string::npos || d + 1 + kVersionBytes > s.size()) return std::nullopt;
  // The version bytes are cut out before the padding is removed: one with the value 88 is the
  // character 'X' and would be lost in the loop below.
  const std::string tail = s.substr(d + 1 + kVersionBytes);
  const std::string version = s.substr(d + 1, kVersionBytes);
  s = s.substr(0, tail.empty() ? d : d + 1) + tail;
  std::string cleaned;
  for (char c : s) {
    if (c != kPad) cleaned.push_back(c);
  }
  DeleteFirstDoubleSeparator(cleaned);
  std::string v = kVersionTemplate;
  for (std::size_t i = 0; i < kVersionBytes; ++i) {
    const auto b = static_cast<std::uint8_t>(version[i]);
    v[kTemplateDigits[i][0]] = static_cast<char>('0' + b / 10);
    v[kTemplateDigits[i][1]] = static_cast<char>('0' + b % 10);
  }
  cleaned += v;
  // A tail of padding alone leaves the kept separator at the end, and the template brings another:
  // "-" and "-V1.0" make "--V1.0", of which one '-' goes.
  DeleteFirstDoubleSeparator(cleaned);
  return cleaned;
}

}  // namespace

char HexDigitChar(int value) {
  if (value >= 0 && value <= 9) return static_cast<char>('0' + value);
  if (value >= 10 && value <= 15) return static_cast<char>('A' + value - 10);
  return ' ';
}

std::size_t FindReplyStart(const std::uint8_t* log, std::size_t n) {
  // Testing i + 1 keeps the second read inside the log; with 0 or 1 bytes the search ends at once.
  for (std::size_t i = 0; i < VERSION_REPLY_SEARCH && i + 1 < n; ++i) {
    if (log[i] == FRAME_HEAD0 && log[i + 1] == FRAME_HEAD1) return i;
  }
  return 0;
}

std::optional<VersionText> FormatVersionReply(const std::uint8_t* log, std::size_t n) {
  if (log == nullptr) return std::nullopt;
  const std::size_t p = FindReplyStart(log, n);
  if (p + kFormAt >= n) return std::nullopt;
  const std::uint8_t* r = log + p;
  const std::size_t avail = n - p;
  const std::uint8_t len = r[kLenAt];
  // The length byte counts the two sum bytes too: 29 leaves a body of 27. A length of 0 or 1 wraps
  // to 254 or 255 and must pass the same test against avail.
  const auto body = static_cast<std::size_t>(static_cast<std::uint8_t>(len - 2));  // bytes before the sum
  if (body + 2 > avail) return std::nullopt;
  // The sum runs from the reply's first byte, so it covers the head and the length byte as well as
  // the text.
  if (Sum16(r, body) != GetLE16(r + body)) return std::nullopt;

  VersionText out;
  if (r[kFormAt] == VERSION_FORM_U) {
    // The body needs at least 15 bytes for the version byte at 14 to come before the sum.
    if (body <= kUVersionAt) return std::nullopt;
    out.form = VersionForm::U;
    out.text = FormatU(r);
  } else if (r[kFormAt] == VERSION_FORM_V && len == VERSION_REPLY_FIXED_LEN) {
    out.form = VersionForm::V;
    out.text = FormatFixedV(r);
  } else if (r[kFormAt] == VERSION_FORM_V) {
    std::optional<std::string> text = FormatOtherV(r, body);
    if (!text) return std::nullopt;
    out.form = VersionForm::V;
    out.text = std::move(*text);
  } else {
    return std::nullopt;
  }
  return out;
}
