// The byte compressor: round trips, the stream's layout, the cost of runs and
// the bounds of both directions.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "graphics/codec.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

class CodecTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_NE(m_state, nullptr); }

  Bytes Compress(const Bytes& data) {
    Bytes out(CodecMaxCompressedSize(data.size()));
    const std::size_t n = CodecCompress(m_state.get(), out.data(), out.size(), data.data(), data.size());
    EXPECT_GT(n, kCodecHeaderSize);
    out.resize(n);
    return out;
  }
  // The stream is copied into a block of exactly its size, so that a read past
  // its end is caught by the address sanitizer.
  Bytes Decompress(const Bytes& stream, std::size_t capacity) {
    Bytes exact(stream);
    Bytes out(capacity);
    const std::size_t n = CodecDecompress(m_state.get(), out.data(), out.size(), exact.data(), exact.size());
    out.resize(n);
    return out;
  }

  CodecStatePtr m_state{CodecCreate()};
};

Bytes Text(const std::string& s) { return Bytes(s.begin(), s.end()); }

// Data of several kinds: runs, a few symbols, rare surprises, noise.
Bytes Sample(std::mt19937& rng, int kind, std::size_t n) {
  Bytes d(n);
  for (auto& b : d) {
    switch (kind) {
      case 0: b = static_cast<std::uint8_t>(rng()); break;
      case 1: b = static_cast<std::uint8_t>(rng() % 3); break;
      case 2: b = rng() % 50 == 0 ? static_cast<std::uint8_t>(rng()) : 7; break;
      default: b = rng() % 2 != 0 ? 0 : 255; break;
    }
  }
  return d;
}

TEST_F(CodecTest, RoundTripsEveryKindOfData) {
  std::vector<Bytes> cases = {
      {},
      {0},
      {0xAB},
      Text("a, b, a, b, c, a, b, a, b, c - the same few bytes in the same few contexts"),
      Bytes(5000, 0),
      Bytes(5000, 0xFF),
  };
  Bytes all;
  for (int i = 0; i < 256 * 4; ++i) all.push_back(static_cast<std::uint8_t>(i * 7));
  cases.push_back(all);
  std::mt19937 rng(12345);
  // Many short streams: the last few bytes of a stream are where a coder's
  // flush goes wrong.
  for (int i = 0; i < 800; ++i) cases.push_back(Sample(rng, i % 4, rng() % 200));
  cases.push_back(Sample(rng, 0, 70000));
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const Bytes stream = Compress(cases[i]);
    ASSERT_EQ(Decompress(stream, cases[i].size()), cases[i]) << "case " << i;
  }
}

TEST_F(CodecTest, OneStateServesStreamAfterStream) {
  const Bytes first = Text("first stream, first stream, first stream");
  const Bytes second = Text("another text that the models have not seen in this order");
  const Bytes a = Compress(first);
  const Bytes b = Compress(second);
  // Every stream starts from fresh models, so its bytes do not depend on what came before.
  CodecStatePtr fresh(CodecCreate());
  Bytes alone(CodecMaxCompressedSize(second.size()));
  alone.resize(CodecCompress(fresh.get(), alone.data(), alone.size(), second.data(), second.size()));
  EXPECT_EQ(b, alone);
  EXPECT_EQ(Decompress(b, second.size()), second);
  EXPECT_EQ(Decompress(a, first.size()), first);
}

TEST_F(CodecTest, StreamStartsWithTheLittleEndianLength) {
  const Bytes data(0x010203, 'x');
  const Bytes stream = Compress(data);
  EXPECT_EQ(Bytes(stream.begin(), stream.begin() + 4), (Bytes{0x03, 0x02, 0x01, 0x00}));
  EXPECT_EQ(CodecStreamLength(stream.data(), stream.size()), 0x010203u);
}

TEST_F(CodecTest, RunsCostAboutOneBitPerByteThenLess) {
  // Once the context hash has settled (four bytes into the run) every byte is
  // a first-prediction hit; the hit count then stays at its top, 63, and the
  // model of that set learns to expect the hit.
  const Bytes shortRun = Compress(Bytes(1000, 'r'));
  const Bytes longRun = Compress(Bytes(1000000, 'r'));
  EXPECT_LE(shortRun.size(), 4u + 1000 / 8);
  EXPECT_LE(longRun.size(), 4u + 200);
  EXPECT_EQ(Decompress(longRun, 1000000), Bytes(1000000, 'r'));

  std::uint32_t settled = 0;
  for (std::size_t i = 0; i < kCodecContexts; ++i) {
    const std::uint32_t e = m_state->m_contexts[i];
    if ((e & 0xFF) == 'r' && (e >> 24) > settled) settled = e >> 24;
  }
  EXPECT_EQ(settled, 63u);
}

TEST_F(CodecTest, NoiseStaysWithinTheStatedBound) {
  std::mt19937 rng(7);
  for (const std::size_t n : {0u, 1u, 17u, 4096u}) {
    const Bytes data = Sample(rng, 0, n);
    const Bytes stream = Compress(data);
    EXPECT_LE(stream.size(), CodecMaxCompressedSize(n));
    EXPECT_LE(stream.size(), n + n / 8 + 16) << "noise should cost about a byte per byte";
  }
  EXPECT_EQ(CodecMaxCompressedSize(kCodecMaxLength + std::size_t{1}), 0u);
}

TEST_F(CodecTest, CompressorNeverWritesPastItsCapacity) {
  std::mt19937 rng(3);
  const Bytes data = Sample(rng, 0, 300);
  const std::size_t full = Compress(data).size();
  for (const std::size_t capacity : {std::size_t{0}, std::size_t{3}, std::size_t{4}, full / 2, full - 1}) {
    Bytes out(capacity + 8, 0xEE);
    EXPECT_EQ(CodecCompress(m_state.get(), out.data(), capacity, data.data(), data.size()), 0u) << capacity;
    for (std::size_t i = capacity; i < out.size(); ++i) ASSERT_EQ(out[i], 0xEE) << capacity;
  }
  Bytes out(full);
  EXPECT_EQ(CodecCompress(m_state.get(), out.data(), full, data.data(), data.size()), full);
}

TEST_F(CodecTest, DecoderStopsAtCountCapacityAndInput) {
  const Bytes data = Text("0123456789abcdefghijklmnopqrstuvwxyz");
  const Bytes stream = Compress(data);

  // The smaller of the header's count and the capacity, nothing past it.
  Bytes out(20 + 8, 0xEE);
  EXPECT_EQ(CodecDecompress(m_state.get(), out.data(), 20, stream.data(), stream.size()), 20u);
  EXPECT_EQ(Bytes(out.begin(), out.begin() + 20), Bytes(data.begin(), data.begin() + 20));
  for (std::size_t i = 20; i < out.size(); ++i) EXPECT_EQ(out[i], 0xEE);

  // Streams shorter than a header give nothing; a bare header gives its count
  // of whatever the zeros past the input decode to.
  for (std::size_t size = 0; size < 4; ++size) {
    EXPECT_TRUE(Decompress(Bytes(stream.begin(), stream.begin() + size), 100).empty()) << size;
  }
  EXPECT_EQ(Decompress(Bytes(stream.begin(), stream.begin() + 4), 100).size(), data.size());
  EXPECT_EQ(Decompress(Bytes{0, 0, 0, 0}, 100).size(), 0u);
  EXPECT_EQ(CodecDecompress(m_state.get(), nullptr, 0, nullptr, 0), 0u);

  // A header that promises more than the stream holds.
  Bytes lying = stream;
  lying[3] = 0x7F;
  EXPECT_EQ(Decompress(lying, 5000).size(), 5000u);
}

TEST(CodecStateTest, CreateAndDestroy) {
  CodecState* state = CodecCreate();
  ASSERT_NE(state, nullptr);
  EXPECT_EQ(state->m_low, 0u);
  EXPECT_EQ(state->m_high, 0xFFFFFFFFu);
  CodecDestroy(state);
  CodecDestroy(nullptr);
}

}  // namespace
