#include "tests/readable_texts.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace {

constexpr char32_t kLastCodePoint = 0x10FFFF;
constexpr std::size_t kMostHexDigits = 8;  // a 32-bit wchar_t's

bool IsHexDigit(char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f'); }

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return c - 'a' + 10;
}

bool IsPrintableAscii(char32_t c) { return c >= 0x20 && c <= 0x7E; }

// Whether a character beyond ASCII shows as itself, one that a reader tells from its
// neighbours.
bool Shows(char32_t c) {
  struct Range {
    char32_t first, last;
  };
  static constexpr Range kUnseen[] = {
      {0x0080, 0x00A0},    // C1 controls, no-break space
      {0x00AD, 0x00AD},    // soft hyphen
      {0x034F, 0x034F},    // combining grapheme joiner
      {0x061C, 0x061C},    // Arabic letter mark
      {0x115F, 0x1160},    // Hangul fillers
      {0x17B4, 0x17B5},    // Khmer inherent vowels
      {0x180B, 0x180E},    // Mongolian variation selectors and vowel separator
      {0x2000, 0x200F},    // spaces of other widths, zero-width characters, direction marks
      {0x2028, 0x202F},    // line and paragraph separators, embeddings, narrow no-break space
      {0x205F, 0x206F},    // medium space, invisible operators, direction isolates
      {0x3000, 0x3000},    // ideographic space
      {0x3164, 0x3164},    // Hangul filler
      {0xD800, 0xF8FF},    // surrogates, private use
      {0xFE00, 0xFE0F},    // variation selectors
      {0xFEFF, 0xFEFF},    // byte order mark
      {0xFFA0, 0xFFA0},    // half-width Hangul filler
      {0xFFF0, 0xFFFF},    // specials
      {0xE0000, 0x10FFFF}, // tags, variation selectors, private use planes
  };
  if (c < 0x80 || c > kLastCodePoint) return false;
  for (const Range& r : kUnseen) {
    if (c >= r.first && c <= r.last) return false;
  }
  return true;
}

void AppendUtf8(std::string& out, char32_t c) {
  if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
  }
  out += static_cast<char>(0x80 | (c & 0x3F));
}

// The escapes Google Test writes for characters that are not printable ASCII, and the
// character each stands for.
struct Escape {
  char letter;
  char32_t unit;
};
constexpr Escape kEscapes[] = {{'0', 0},     {'a', 0x07}, {'b', 0x08}, {'f', 0x0C}, {'n', 0x0A},
                               {'r', 0x0D},  {'t', 0x09}, {'v', 0x0B}, {'\\', '\\'}, {'"', '"'},
                               {'\'', '\''}};

// The code units of the wide literal whose L" begins at `at` and the position after its closing
// quote; nothing when the text there is not a literal as Google Test prints one.
struct Literal {
  std::vector<char32_t> units;
  std::size_t end = 0;
};
std::optional<Literal> ReadLiteral(const std::string& text, std::size_t at) {
  Literal literal;
  std::size_t i = at + 2;
  bool afterHex = false;
  while (i < text.size()) {
    const char c = text[i];
    if (c == '"') {
      // Google Test closes and opens the literal again (" L") where a hex digit follows a hex
      // escape, so that the digit is not read as part of the escape.
      if (afterHex && text.compare(i, 4, "\" L\"") == 0 && i + 4 < text.size() && IsHexDigit(text[i + 4])) {
        i += 4;
        afterHex = false;
        continue;
      }
      literal.end = i + 1;
      return literal;
    }
    if (c != '\\') {
      if (!IsPrintableAscii(static_cast<unsigned char>(c))) return std::nullopt;
      literal.units.push_back(static_cast<unsigned char>(c));
      afterHex = false;
      ++i;
      continue;
    }
    if (i + 1 >= text.size()) return std::nullopt;
    const char letter = text[i + 1];
    if (letter == 'x') {
      std::size_t end = i + 2;
      std::uint32_t unit = 0;
      while (end < text.size() && IsHexDigit(text[end]) && end - (i + 2) < kMostHexDigits) {
        unit = unit * 16 + static_cast<std::uint32_t>(HexValue(text[end]));
        ++end;
      }
      if (end == i + 2) return std::nullopt;
      literal.units.push_back(unit);
      afterHex = true;
      i = end;
      continue;
    }
    bool known = false;
    for (const Escape& e : kEscapes) {
      if (e.letter == letter) {
        literal.units.push_back(e.unit);
        known = true;
        break;
      }
    }
    if (!known) return std::nullopt;
    afterHex = false;
    i += 2;
  }
  return std::nullopt;
}

// The literal written again: visible characters as UTF-8, the rest as Google Test wrote them.
class LiteralWriter {
 public:
  std::string Write(const std::vector<char32_t>& units) {
    m_out = "L\"";
    m_afterHex = false;
    for (std::size_t i = 0; i < units.size(); ++i) {
      const char32_t unit = units[i];
      // A UTF-16 pair (a 16-bit wchar_t's) is one character.
      if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < units.size() && units[i + 1] >= 0xDC00 &&
          units[i + 1] <= 0xDFFF) {
        const char32_t c = 0x10000 + ((unit - 0xD800) << 10) + (units[i + 1] - 0xDC00);
        if (Shows(c)) {
          Visible(c);
          ++i;
          continue;
        }
      }
      if (Shows(unit)) {
        Visible(unit);
      } else {
        AsGoogleTest(unit);
      }
    }
    m_out += '"';
    return m_out;
  }

 private:
  void Visible(char32_t c) {
    AppendUtf8(m_out, c);
    m_afterHex = false;
  }

  void AsGoogleTest(char32_t unit) {
    for (const Escape& e : kEscapes) {
      if (e.unit == unit && unit != '\'') {
        m_out += '\\';
        m_out += e.letter;
        m_afterHex = false;
        return;
      }
    }
    if (IsPrintableAscii(unit)) {
      if (m_afterHex && IsHexDigit(static_cast<char>(unit))) m_out += "\" L\"";
      m_out += static_cast<char>(unit);
      m_afterHex = false;
      return;
    }
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string digits;
    for (char32_t v = unit; v != 0 || digits.empty(); v /= 16) digits.insert(digits.begin(), kDigits[v % 16]);
    m_out += "\\x" + digits;
    m_afterHex = true;
  }

  std::string m_out;
  bool m_afterHex = false;
};

bool IsNamePart(char c) {
  return c == '_' || (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

}  // namespace

std::string ReadableWideTexts(const std::string& message) {
  std::string out;
  out.reserve(message.size());
  LiteralWriter writer;
  std::size_t i = 0;
  while (i < message.size()) {
    const bool starts = message.compare(i, 2, "L\"") == 0 && (i == 0 || !IsNamePart(message[i - 1]));
    if (starts) {
      if (const std::optional<Literal> literal = ReadLiteral(message, i)) {
        out += writer.Write(literal->units);
        i = literal->end;
        continue;
      }
    }
    out += message[i];
    ++i;
  }
  return out;
}
