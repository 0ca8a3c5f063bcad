// The library's lossless byte compressor: a model that predicts each byte from
// the bytes seen before in the same context, in front of an adaptive binary
// arithmetic coder.
//
// Stream: the uncompressed length as an unsigned 32-bit little-endian word,
// then the coder's bytes. Streams are only ever read back by the matching
// decoder, so every rule below is part of the format.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

// One coder: the coding interval, the code register (decoding only), the bit
// models, the context table and the two cursors.
struct CodecState {
  std::uint32_t m_low;
  std::uint32_t m_high;
  std::uint32_t m_code;
  std::uint32_t* m_models;    // kCodecModels words
  std::uint32_t* m_contexts;  // kCodecContexts words
  std::uint8_t* m_out;
  const std::uint8_t* m_in;
  // Where the cursors must stop: the decoder reads 0 past m_inEnd, and the
  // encoder fails instead of writing at m_outEnd.
  std::uint8_t* m_outEnd;
  const std::uint8_t* m_inEnd;
  bool m_overflow;
};

constexpr std::size_t kCodecHeaderSize = 4;
constexpr std::size_t kCodecModelSetSize = 258;
constexpr std::size_t kCodecModelSets = 1088;
constexpr std::size_t kCodecModels = kCodecModelSetSize * kCodecModelSets;  // 280,704
constexpr std::size_t kCodecContexts = 65536;
// The header's count is 32 bits wide.
constexpr std::size_t kCodecMaxLength = 0xFFFFFFFFu;

// Size in bytes of the largest stream that `length` data bytes can compress
// to, header included: 4 + 40 (length + 1) + 4. Every data byte and the end
// mark cost at most ten coded bits (the miss flag, the literal flag and eight
// literal bits), a coded bit shifts out at most the four bytes of the
// interval, and the flush writes four bytes. 0 when `length` is above
// kCodecMaxLength.
std::size_t CodecMaxCompressedSize(std::size_t length);

// A new coder, or null when memory cannot be had.
CodecState* CodecCreate();
// Frees the coder and its tables; null does nothing.
void CodecDestroy(CodecState* state);

struct CodecStateDeleter {
  void operator()(CodecState* state) const { CodecDestroy(state); }
};
using CodecStatePtr = std::unique_ptr<CodecState, CodecStateDeleter>;

// Compresses `length` bytes into `output`, which holds `capacity` bytes, and
// returns the stream's size, header included. Returns 0 and leaves the
// output's contents unspecified when the stream would not fit or `length`
// is above kCodecMaxLength; a capacity of CodecMaxCompressedSize(length)
// always fits.
std::size_t CodecCompress(CodecState* state, std::uint8_t* output, std::size_t capacity,
                          const std::uint8_t* data, std::size_t length);

// Decompresses a stream of `streamSize` bytes into `output`, which holds
// `capacity` bytes, and returns the number of bytes written: the header's
// count or the capacity, whichever is smaller. A stream shorter than its
// header gives nothing; bytes past the end of the stream read as 0.
std::size_t CodecDecompress(CodecState* state, std::uint8_t* output, std::size_t capacity,
                            const std::uint8_t* stream, std::size_t streamSize);

// The uncompressed length a stream's header gives, or 0 for a stream shorter
// than its header.
std::uint32_t CodecStreamLength(const std::uint8_t* stream, std::size_t streamSize);

// The coding steps, for one bit on one model and one literal on one tree.
void CodecEncodeBit(CodecState* state, std::size_t model, int bit);
int CodecDecodeBit(CodecState* state, std::size_t model);
void CodecEncodeLiteral(CodecState* state, std::size_t base, std::uint8_t byte);
std::uint8_t CodecDecodeLiteral(CodecState* state, std::size_t base);
