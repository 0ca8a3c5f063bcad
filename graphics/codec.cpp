/*
 * Turns a run of bytes into an arithmetic-coded stream and back. For each byte a hash of the
 * recent bytes picks a table entry holding three guesses; flags tell which guess was right, or a
 * literal spells the byte out, and each of these bits is coded with an adaptive model. The entry
 * and the hash are then updated from the byte itself, which lets the decoder repeat the same
 * updates. Both directions must begin with StartStream and touch models, entries and hash in the
 * same order, since one differing step garbles what follows. The coder object holds all this
 * state, so it serves one stream at a time.
 */
#include "graphics/codec.h"

#include <array>
#include <cstring>

#include "graphics/memory.h"

namespace {
constexpr std::uint32_t kFreshModel = 0x80000000u;  // probability one half, count 0
constexpr std::uint32_t kCountMask = 0x7Fu;
constexpr std::uint32_t kMaxCount = 127;
constexpr std::uint32_t kMaxHits = 63;
constexpr int kHitShift = 24;
constexpr std::uint32_t kHashFactor = 160;
constexpr std::size_t kSetsByHits = 4;  // hit counts below this choose their set by the previous byte
constexpr std::size_t kHitSetBase = 1024;
constexpr std::size_t kNibbleTree = 15;

// Rate n moves a model about 1 / (n + 2) of the way toward each new bit.
constexpr std::array<std::uint32_t, kMaxCount + 1> MakeRates() {
  std::array<std::uint32_t, kMaxCount + 1> rates{};
  for (std::uint32_t n = 0; n <= kMaxCount; ++n) rates[n] = 512 / (n + 2);
  return rates;
}
constexpr std::array<std::uint32_t, kMaxCount + 1> g_codecRates = MakeRates();

// The upper 25 bits of a model are the probability that the next bit is 1, the low 7 count the
// bits seen so far. From kFreshModel, a 1 closes half the gap to certainty and gives 0xC0000001
// (three quarters, count 1); a 0 gives 0x40000001.
void UpdateModel(std::uint32_t& m, int bit) {
  const std::uint32_t n = m & kCountMask;
  // The count stops at 127, because one more step would carry into the probability.
  if (n < kMaxCount) ++m;
  const std::uint32_t target = bit != 0 ? 1u << 23 : 0u;
  // Two's complement in 32 bits; clearing the product's low bits keeps the count.
  m += ((target - (m >> 9)) * g_codecRates[n]) & ~kCountMask;
}

// Splits the interval in proportion to the model's top 12 bits. Shifting the range before
// multiplying keeps the product within 32 bits. As low < high on entry, low <= mid < high holds,
// so either bit keeps at least one value even when the probability rounds to 0.
std::uint32_t Mid(const CodecState* s, std::uint32_t m) {
  return s->m_low + (m >> 20) * ((s->m_high - s->m_low) >> 12);
}

bool TopBytesAgree(const CodecState* s) { return ((s->m_low ^ s->m_high) & 0xFF000000u) == 0; }

void PutByte(CodecState* s, std::uint8_t byte) {
  if (s->m_out == s->m_outEnd) {
    s->m_overflow = true;
    return;
  }
  *s->m_out++ = byte;
}

std::uint8_t NextByte(CodecState* s) { return s->m_in < s->m_inEnd ? *s->m_in++ : 0; }

void StartStream(CodecState* s) {
  s->m_low = 0;
  s->m_high = 0xFFFFFFFFu;
  s->m_code = 0;
  s->m_overflow = false;
  // 1.4 MB per stream: filled by doubling copies, which stay fast in every build.
  s->m_models[0] = kFreshModel;
  for (std::size_t done = 1; done < kCodecModels; done *= 2) {
    // The last copy is cut to what remains: 262,144 words are filled by then, and 18,560 are left.
    const std::size_t n = done < kCodecModels - done ? done : kCodecModels - done;
    std::memcpy(s->m_models + done, s->m_models, n * sizeof(std::uint32_t));
  }
  // A zero entry guesses byte 0 three times with no hits, so even the first byte of a stream can
  // be a hit if it is 0.
  std::memset(s->m_contexts, 0, kCodecContexts * sizeof(std::uint32_t));
}

// The context of the next byte: its entry in the context table and the first
// model of the set it codes with.
struct Context {
  std::uint32_t* entry;
  std::size_t set;
  std::uint8_t p1;
  std::uint8_t p2;
  std::uint8_t p3;
  std::uint32_t hits;
};

Context ContextOf(CodecState* s, std::uint32_t hash, std::uint8_t previous) {
  Context c{};
  c.entry = &s->m_contexts[hash];
  const std::uint32_t e = *c.entry;
  c.p1 = static_cast<std::uint8_t>(e);
  c.p2 = static_cast<std::uint8_t>(e >> 8);
  c.p3 = static_cast<std::uint8_t>(e >> 16);
  c.hits = e >> kHitShift;
  // With 2 hits after byte 65 the set is 2 * 256 + 65 = 577; with 10 hits it is 1034, whatever the
  // previous byte. The hit limit of 63 gives set 1087, the last one there is.
  const std::size_t set = c.hits < kSetsByHits ? c.hits * 256 + previous : kHitSetBase + c.hits;
  c.set = set * kCodecModelSetSize;
  return c;
}

std::uint32_t Entry(std::uint8_t first, std::uint8_t second, std::uint8_t third, std::uint32_t hits) {
  return first | static_cast<std::uint32_t>(second) << 8 | static_cast<std::uint32_t>(third) << 16 |
         hits << kHitShift;
}

// The entry after byte x was seen in context c.
void Learn(const Context& c, std::uint8_t x) {
  // The guesses are kept most recent first, and hits counts how often the first one has held. From
  // an empty entry, bytes 7, 9, 7 leave (7,0,0), (9,7,0), then (7,9,0) with 1 hit. A new byte
  // pushes out the third guess.
  if (x == c.p1) {
    if (c.hits < kMaxHits) *c.entry = Entry(c.p1, c.p2, c.p3, c.hits + 1);
  } else if (x == c.p2) {
    *c.entry = Entry(x, c.p1, c.p3, 1);
  } else if (x == c.p3) {
    *c.entry = Entry(x, c.p1, c.p2, 1);
  } else {
    *c.entry = Entry(x, c.p1, c.p2, 0);
  }
}

// The factor is 32 * 5, so four multiplications push a byte's share beyond the 16 bits kept: the
// hash depends on the last four bytes at most. The mask also keeps it a valid index into the
// context table.
std::uint32_t NextHash(std::uint32_t hash, std::uint8_t x) { return (hash * kHashFactor + x + 1) & 0xFFFFu; }
}  // namespace

std::size_t CodecMaxCompressedSize(std::size_t length) {
  if (length > kCodecMaxLength) return 0;
  return kCodecHeaderSize + 40 * (static_cast<std::uint64_t>(length) + 1) + 4;
}

CodecState* CodecCreate() {
  auto* state = static_cast<CodecState*>(MemAlloc(sizeof(CodecState)));
  if (state == nullptr) return nullptr;
  *state = CodecState{};
  state->m_high = 0xFFFFFFFFu;
  // StartStream refills both tables for every stream, so one coder can be reused for stream after
  // stream.
  state->m_models = static_cast<std::uint32_t*>(MemCalloc(kCodecModels, sizeof(std::uint32_t)));
  state->m_contexts = static_cast<std::uint32_t*>(MemCalloc(kCodecContexts, sizeof(std::uint32_t)));
  if (state->m_models == nullptr || state->m_contexts == nullptr) {
    CodecDestroy(state);
    return nullptr;
  }
  return state;
}

void CodecDestroy(CodecState* state) {
  if (state == nullptr) return;
  MemFree(state->m_models);
  MemFree(state->m_contexts);
  MemFree(state);
}

// A 1 keeps the lower part, low to mid, and a 0 the part above it. The split must be taken before
// UpdateModel changes the model, as the decoder splits with the old value too.
void CodecEncodeBit(CodecState* s, std::size_t model, int bit) {
  std::uint32_t& m = s->m_models[model];
  const std::uint32_t mid = Mid(s, m);
  if (bit != 0) {
    s->m_high = mid;
  } else {
    s->m_low = mid + 1;
  }
  UpdateModel(m, bit);
  // A leading byte shared by both ends can no longer change, so it is written and shifted out.
  // This also leaves low below high again, as Mid needs.
  while (TopBytesAgree(s)) {
    PutByte(s, static_cast<std::uint8_t>(s->m_low >> 24));
    s->m_low <<= 8;
    s->m_high = s->m_high << 8 | 0xFFu;
  }
}

int CodecDecodeBit(CodecState* s, std::size_t model) {
  std::uint32_t& m = s->m_models[model];
  const std::uint32_t mid = Mid(s, m);
  // The code register lies within the interval, so the part it falls in tells which bit was
  // encoded.
  const int bit = mid >= s->m_code ? 1 : 0;
  if (bit != 0) {
    s->m_high = mid;
  } else {
    s->m_low = mid + 1;
  }
  UpdateModel(m, bit);
  while (TopBytesAgree(s)) {
    s->m_low <<= 8;
    s->m_high = s->m_high << 8 | 0xFFu;
    s->m_code = s->m_code << 8 | NextByte(s);
  }
  return bit;
}

// Codes each nibble from its top bit down a binary tree whose root is node 1. For 0xA5 the high
// nibble visits nodes 1, 3, 6 and 13. Node 0 is never used, which leaves model base + 0 free for
// the flag that chooses between the second and third guess.
void CodecEncodeLiteral(CodecState* s, std::size_t base, std::uint8_t byte) {
  const unsigned high = byte >> 4;
  std::size_t node = 1;
  for (int i = 3; i >= 0; --i) {
    const int bit = (high >> i) & 1;
    CodecEncodeBit(s, base + node, bit);
    node = 2 * node + static_cast<std::size_t>(bit);
  }
  // Each high nibble has its own tree for the low one; the largest index, base + 255, is the last
  // model of the set.
  const std::size_t low = base + kNibbleTree + kNibbleTree * high;
  node = 1;
  for (int i = 3; i >= 0; --i) {
    const int bit = (byte >> i) & 1;
    CodecEncodeBit(s, low + node, bit);
    node = 2 * node + static_cast<std::size_t>(bit);
  }
}

std::uint8_t CodecDecodeLiteral(CodecState* s, std::size_t base) {
  std::size_t node = 1;
  for (int i = 0; i < 4; ++i) node = 2 * node + static_cast<std::size_t>(CodecDecodeBit(s, base + node));
  // Four steps down from node 1 end at 16 plus the nibble.
  const std::size_t high = node - 16;
  const std::size_t low = base + kNibbleTree + kNibbleTree * high;
  node = 1;
  for (int i = 0; i < 4; ++i) node = 2 * node + static_cast<std::size_t>(CodecDecodeBit(s, low + node));
  return static_cast<std::uint8_t>(high << 4 | (node - 16));
}

std::size_t CodecCompress(CodecState* s, std::uint8_t* output, std::size_t capacity,
                          const std::uint8_t* data, std::size_t length) {
  // The header must fit before anything is written. Empty data still yields a header, an end mark
  // and the flush, so 0 means failure only.
  if (length > kCodecMaxLength || capacity < kCodecHeaderSize) return 0;
  StartStream(s);
  for (std::size_t i = 0; i < kCodecHeaderSize; ++i) output[i] = static_cast<std::uint8_t>(length >> (8 * i));
  s->m_out = output + kCodecHeaderSize;
  s->m_outEnd = output + capacity;

  std::uint32_t hash = 0;
  std::uint8_t previous = 0;
  for (std::size_t i = 0; i < length && !s->m_overflow; ++i) {
    const std::uint8_t x = data[i];
    const Context c = ContextOf(s, hash, previous);
    if (x == c.p1) {
      CodecEncodeBit(s, c.set, 0);
    } else if (x == c.p2 || x == c.p3) {
      CodecEncodeBit(s, c.set, 1);
      CodecEncodeBit(s, c.set + 1, 1);
      CodecEncodeBit(s, c.set + 2, x == c.p2 ? 0 : 1);
    } else {
      CodecEncodeBit(s, c.set, 1);
      CodecEncodeBit(s, c.set + 1, 0);
      CodecEncodeLiteral(s, c.set + 2, x);
    }
    Learn(c, x);
    hash = NextHash(hash, x);
    previous = x;
  }
  // The end mark: a literal that repeats the first prediction, which no byte
  // of the data is ever coded as.
  const Context c = ContextOf(s, hash, previous);
  CodecEncodeBit(s, c.set, 1);
  CodecEncodeBit(s, c.set + 1, 0);
  CodecEncodeLiteral(s, c.set + 2, c.p1);
  // The whole of low, not just its top byte: the decoder reads zeros past the
  // stream, and low's top byte followed by zeros can lie below low, which
  // would decode the last bits of the data wrong.
  for (int shift = 24; shift >= 0; shift -= 8) PutByte(s, static_cast<std::uint8_t>(s->m_low >> shift));
  if (s->m_overflow) return 0;
  return static_cast<std::size_t>(s->m_out - output);
}

std::uint32_t CodecStreamLength(const std::uint8_t* stream, std::size_t streamSize) {
  if (stream == nullptr || streamSize < kCodecHeaderSize) return 0;
  std::uint32_t count = 0;
  for (std::size_t i = 0; i < kCodecHeaderSize; ++i) count |= static_cast<std::uint32_t>(stream[i]) << (8 * i);
  return count;
}

std::size_t CodecDecompress(CodecState* s, std::uint8_t* output, std::size_t capacity,
                            const std::uint8_t* stream, std::size_t streamSize) {
  const std::uint32_t count = CodecStreamLength(stream, streamSize);
  // The count comes from the stream, so the capacity bounds it. Decoding stops at this total and
  // does not look for the end mark.
  const std::size_t total = count < capacity ? count : capacity;
  if (total == 0) return 0;
  StartStream(s);
  s->m_in = stream + kCodecHeaderSize;
  s->m_inEnd = stream + streamSize;
  // The register needs its four bytes before the first bit can be compared.
  for (int i = 0; i < 4; ++i) s->m_code = s->m_code << 8 | NextByte(s);

  std::uint32_t hash = 0;
  std::uint8_t previous = 0;
  for (std::size_t i = 0; i < total; ++i) {
    const Context c = ContextOf(s, hash, previous);
    std::uint8_t x = c.p1;
    if (CodecDecodeBit(s, c.set) != 0) {
      if (CodecDecodeBit(s, c.set + 1) == 0) {
        x = CodecDecodeLiteral(s, c.set + 2);
      } else {
        x = CodecDecodeBit(s, c.set + 2) != 0 ? c.p3 : c.p2;
      }
    }
    // The entry must be updated before the next lookup, which may land on the same one.
    Learn(c, x);
    output[i] = x;
    hash = NextHash(hash, x);
    previous = x;
  }
  return total;
}
