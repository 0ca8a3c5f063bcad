/*
 * Encodes a picture as an uncompressed PNG, using only the standard library. WritePng builds the
 * file in memory in stages: filtered rows, a zlib stream of stored blocks around them, then chunks
 * around that. Each stage must be complete before the next, because lengths and checksums cover
 * the whole of it. The disk is touched only at the end.
 */
#include "tools/render_scene/png_writer.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <vector>

namespace {
// PNG stores its numbers big-endian.
void PutBE32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  out.push_back(static_cast<std::uint8_t>(v >> 24));
  out.push_back(static_cast<std::uint8_t>(v >> 16));
  out.push_back(static_cast<std::uint8_t>(v >> 8));
  out.push_back(static_cast<std::uint8_t>(v));
}

// Deflate's stored-block lengths are little-endian.
void PutLE16(std::vector<std::uint8_t>& out, std::uint32_t v) {
  out.push_back(static_cast<std::uint8_t>(v));
  out.push_back(static_cast<std::uint8_t>(v >> 8));
}

std::array<std::uint32_t, 256> MakeCrcTable() {
  std::array<std::uint32_t, 256> table{};
  for (std::uint32_t n = 0; n < 256; ++n) {
    std::uint32_t c = n;
    // Bits are taken lowest first, so the polynomial is in its reflected form and the shift goes
    // right.
    for (int k = 0; k < 8; ++k) c = (c & 1u) != 0 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    table[n] = c;
  }
  return table;
}

std::uint32_t Crc32(const std::uint8_t* data, std::size_t size) {
  static const std::array<std::uint32_t, 256> table = MakeCrcTable();
  std::uint32_t c = 0xFFFFFFFFu;
  for (std::size_t i = 0; i < size; ++i) c = table[(c ^ data[i]) & 0xFFu] ^ (c >> 8);
  return c ^ 0xFFFFFFFFu;
}

// Reducing at every byte keeps both sums below 65521, so they cannot overflow and b fits the upper
// half. Empty data gives 1.
std::uint32_t Adler32(const std::vector<std::uint8_t>& data) {
  constexpr std::uint32_t kMod = 65521;
  std::uint32_t a = 1;
  std::uint32_t b = 0;
  for (const std::uint8_t byte : data) {
    a = (a + byte) % kMod;
    b = (b + a) % kMod;
  }
  return b << 16 | a;
}

void PutChunk(std::vector<std::uint8_t>& file, const char type[4], const std::vector<std::uint8_t>& body) {
  // The length counts the body alone, while the checksum below covers type and body.
  PutBE32(file, static_cast<std::uint32_t>(body.size()));
  // An index rather than a pointer, since the inserts may move the vector's storage.
  const std::size_t start = file.size();
  file.insert(file.end(), type, type + 4);
  file.insert(file.end(), body.begin(), body.end());
  PutBE32(file, Crc32(&file[start], file.size() - start));
}
}  // namespace

// The pitch counts pixels, not bytes, and may exceed the width. The error text is set only when
// false is returned.
bool WritePng(const std::string& path, const LArgb* pixels, int width, int height, int pitch, std::string& error) {
  constexpr std::size_t kMaxStored = 65535;  // bytes per stored deflate block

  // Raw image data: each row starts with filter type 0.
  std::vector<std::uint8_t> raw;
  raw.reserve(static_cast<std::size_t>(height) * (1 + 4 * static_cast<std::size_t>(width)));
  for (int y = 0; y < height; ++y) {
    raw.push_back(0);
    const LArgb* row = pixels + static_cast<std::ptrdiff_t>(y) * pitch;
    for (int x = 0; x < width; ++x) {
      // Pixels hold alpha in the top byte; PNG wants red, green, blue, alpha.
      raw.push_back(static_cast<std::uint8_t>(row[x] >> 16));
      raw.push_back(static_cast<std::uint8_t>(row[x] >> 8));
      raw.push_back(static_cast<std::uint8_t>(row[x]));
      raw.push_back(static_cast<std::uint8_t>(row[x] >> 24));
    }
  }

  std::vector<std::uint8_t> zlib{0x78, 0x01};
  // The test for pos == 0 gives empty data its one final block. For 972 x 609 pixels, 2368401
  // bytes make 37 blocks.
  for (std::size_t pos = 0; pos < raw.size() || pos == 0; pos += kMaxStored) {
    const std::size_t len = std::min(kMaxStored, raw.size() - pos);
    const bool last = pos + len >= raw.size();
    zlib.push_back(last ? 1 : 0);
    PutLE16(zlib, static_cast<std::uint32_t>(len));
    // Stored blocks repeat their length with the bits inverted as a check.
    PutLE16(zlib, static_cast<std::uint32_t>(~len & 0xFFFFu));
    zlib.insert(zlib.end(), raw.begin() + static_cast<std::ptrdiff_t>(pos),
                raw.begin() + static_cast<std::ptrdiff_t>(pos + len));
    if (last) break;
  }
  // Taken over the raw rows, not over the blocks, and big-endian unlike the block lengths.
  PutBE32(zlib, Adler32(raw));

  std::vector<std::uint8_t> header;
  PutBE32(header, static_cast<std::uint32_t>(width));
  PutBE32(header, static_cast<std::uint32_t>(height));
  header.insert(header.end(), {8, 6, 0, 0, 0});  // 8 bits, RGBA, deflate, no filter, no interlace

  std::vector<std::uint8_t> file{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  PutChunk(file, "IHDR", header);
  PutChunk(file, "IDAT", zlib);
  PutChunk(file, "IEND", {});

  std::ofstream out(path, std::ios::binary);
  if (!out) {
    error = "cannot create " + path;
    return false;
  }
  out.write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
  out.close();
  // Checked after close, which flushes, so a late failure such as a full disk is still reported.
  if (!out) {
    error = "cannot write " + path;
    return false;
  }
  return true;
}
