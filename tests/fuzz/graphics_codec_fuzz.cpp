// Any byte string as a compressed stream: the decoder must stay inside the
// stream and inside the capacity it is given (both held in blocks of exactly
// their size, so the sanitizer sees any stray access), and write the smaller
// of the header's count and that capacity. The same bytes as data must come
// back unchanged through the compressor and the decoder.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "graphics/codec.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static CodecState* const state = CodecCreate();
  if (state == nullptr || size == 0) return 0;
  // The first byte picks the capacity; the rest is the stream.
  const std::size_t capacity = static_cast<std::size_t>(data[0]) * 5;
  const std::vector<std::uint8_t> stream(data + 1, data + size);
  std::vector<std::uint8_t> out(capacity);
  const std::uint32_t count = CodecStreamLength(stream.data(), stream.size());
  const std::size_t expected = count < capacity ? count : capacity;
  if (CodecDecompress(state, out.data(), out.size(), stream.data(), stream.size()) != expected) std::abort();

  if ((data[0] & 1) != 0) {
    std::vector<std::uint8_t> packed(CodecMaxCompressedSize(stream.size()));
    const std::size_t n = CodecCompress(state, packed.data(), packed.size(), stream.data(), stream.size());
    if (n < kCodecHeaderSize) std::abort();
    packed.resize(n);
    std::vector<std::uint8_t> back(stream.size());
    if (CodecDecompress(state, back.data(), back.size(), packed.data(), packed.size()) != stream.size() ||
        back != stream) {
      std::abort();
    }
  }
  return 0;
}
