// Writes the fuzz targets' seed corpora: a few valid inputs of each kind, made with the same
// encoders the console and the emulated amplifier use, so that every target starts past its
// magic numbers, lengths and sums. The output is committed under tests/fuzz/seeds; run this
// again after a change of a format:
//   build/native/tests/fuzz/make_fuzz_seeds tests/fuzz/seeds
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <string>
#include <vector>

#include "device/firmware_file.h"
#include "device/frames.h"
#include "device/legacy_frames.h"
#include "device/param_image.h"
#include "device/protocol.h"
#include "device/scene_file.h"
#include "device/wire.h"
#include "emulator/amplifier_replies.h"
#include "emulator/demo_scene.h"
#include "graphics/codec.h"
#include "tests/native/graphics_ras_exact_kinds.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
namespace fs = std::filesystem;

fs::path g_root;
int g_failures = 0;

void Write(const std::string& target, const std::string& name, const Bytes& bytes) {
  const fs::path dir = g_root / target;
  fs::create_directories(dir);
  std::ofstream out(dir / name, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  if (!out) {
    std::fprintf(stderr, "make_fuzz_seeds: cannot write %s/%s\n", target.c_str(), name.c_str());
    ++g_failures;
  }
}

void Append(Bytes& out, const Bytes& more) { out.insert(out.end(), more.begin(), more.end()); }
void Append(Bytes& out, std::initializer_list<std::uint8_t> more) { out.insert(out.end(), more); }

ParamImage Factory(int scene) {
  ParamImage image{};
  LoadFactoryImage(image, scene);
  return image;
}

// A tuning with something in most kinds of field: the emulated console's demo scene, with a
// delay, a level, a phase, an output and the master changed as well.
ParamImage Tuned() {
  ParamImage image = DemoSceneImage();
  image.ch[3].delay = 120;
  image.ch[5].level = -125;
  image.ch[1].phase = 1;
  image.ch[2].outputOn = 0;
  image.masterLevel = -200;
  return image;
}

Bytes ImageBytes(const ParamImage& image) {
  const ParamImageBytes raw = EncodeParamImage(image);
  return Bytes(raw.begin(), raw.end());
}

Bytes Frame(const TxBuffer& buffer, std::size_t length) { return Bytes(buffer.begin(), buffer.begin() + length); }

// --- Device formats -------------------------------------------------------------------------

void ParamImageSeeds() {
  // The image, then the byte that gives the unit state an earlier image left.
  struct Seed {
    const char* name;
    ParamImage image;
    std::uint8_t state;
  };
  ParamImage codes{};
  MixOnRows mixOn{};
  PrepareUploadImage(Tuned(), codes, true, mixOn);  // frequencies as 1/36-octave codes
  for (const Seed& s : {Seed{"factory", Factory(0), 0}, Seed{"factory-scene5", Factory(5), 2},
                        Seed{"tuned", Tuned(), 0}, Seed{"tuned-in-codes", codes, 1}}) {
    Bytes bytes = ImageBytes(s.image);
    bytes.push_back(s.state);
    Write("param_image_fuzz", s.name, bytes);
  }
}

void SceneFileSeeds() {
  const SceneFileBytes factory = EncodeSceneFile(Factory(0));
  const SceneFileBytes tuned = EncodeSceneFile(Tuned());
  Write("scene_file_fuzz", "factory", Bytes(factory.begin(), factory.end()));
  Write("scene_file_fuzz", "tuned", Bytes(tuned.begin(), tuned.end()));
  Bytes longer(tuned.begin(), tuned.end());
  longer.push_back(0x0A);  // a byte after the sum does not count
  Write("scene_file_fuzz", "tuned-and-a-byte", longer);
}

void FirmwareFileSeeds() {
  for (std::size_t payload : {std::size_t{1}, std::size_t{100}, std::size_t{2048}}) {
    Bytes file(FW_HEADER_SIZE + payload);
    for (std::size_t i = 0; i < file.size(); ++i) file[i] = static_cast<std::uint8_t>(i * 13 + 7);
    Write("firmware_file_fuzz", "header-and-" + std::to_string(payload), file);
  }
}

// The version reply as the firmware dialog's receive log holds it; the first input byte asks
// the harness to leave the sum alone.
void VersionTextSeeds() {
  const ReplyFrame loader = BuildLoaderVersionReply({20, 24, 3, 15}, "QX902A", 12);
  const ReplyFrame fixed = BuildVersionReply(MODEL_PREFIX, "TQ2562", VersionReplyForm::Short);
  const ReplyFrame other = BuildVersionReply(MODEL_PREFIX, "TQ3796", VersionReplyForm::Long);
  auto seed = [](const char* name, std::initializer_list<std::uint8_t> stray, const ReplyFrame& reply) {
    Bytes bytes{0x00};
    Append(bytes, Bytes(stray));
    Append(bytes, reply.bytes);
    Write("version_text_fuzz", name, bytes);
  };
  seed("u-form", {}, loader);
  seed("v-form-29", {}, fixed);
  seed("v-form-34", {}, other);
  seed("v-form-behind-stray-bytes", {0x00, 0x13, 0xAA}, fixed);
}

// Tokens of the harness's stream: 0x80 | kind appends a well-formed reply of that kind with its
// fields from the bytes that follow; a token below 0x40 copies that many raw bytes.
void ReplyParserSeeds() {
  const std::uint8_t fields[] = {0x10, 0xF6, 0x3C, 0x01, 0x88, 0xFF, 0x05, 0x00, 0x02, 0x04, 0x00, 0x01};
  for (std::uint8_t kind = 0; kind <= 8; ++kind) {
    Bytes bytes{static_cast<std::uint8_t>(0x80 | kind)};
    bytes.insert(bytes.end(), std::begin(fields), std::end(fields));
    Write("reply_parser_fuzz", "reply-" + std::to_string(kind), bytes);
  }
  // An image dump: the token and the 704 image bytes.
  Bytes dump{0x89};
  Append(dump, ImageBytes(Tuned()));
  Write("reply_parser_fuzz", "image-dump", dump);
  // Heartbeat, level and version replies behind stray bytes, one of them damaged.
  Bytes mixed{0x03, 0x55, 0x00, 0xAA, 0x82, 0x00, 0x84, 0x10, 0x00, 0xF0, 0xFF, 0xC7, 0x02, 0x09, 0x87, 0x01, 0x02, 0x03, 0x04, 0x01};
  Write("reply_parser_fuzz", "mixed", mixed);
}

void LegacyReplySeeds() {
  const std::uint8_t payload[] = {0x01, 0x20, 0x03, 0x40, 0x05, 0x60, 0x07, 0x80, 0x09, 0xA0, 0x0B};
  struct Seed {
    const char* name;
    std::uint8_t command;
    std::size_t length;
  };
  for (const Seed& s : {Seed{"no-payload", 0x31, 0}, Seed{"odd-payload", 0x42, 5}, Seed{"even-payload", 0x07, 10}}) {
    LegacyFrame frame{};
    const std::size_t n = BuildLegacyFrame(frame, s.command, payload, s.length);
    Write("legacy_reply_fuzz", s.name, Bytes(frame.begin(), frame.begin() + n));
  }
}

// The console's frames as output reports of the emulated amplifier: a settings byte, then
// records of a length byte (bit 7: take the waiting replies first) and the report's payload.
void EmulatorSeeds() {
  TxBuffer tx{};
  auto reports = [](Bytes& out, const Bytes& frame, bool drainFirst) {
    ForEachReportChunk(frame.data(), frame.size(), [&](const std::uint8_t* chunk, std::size_t n) {
      out.push_back(static_cast<std::uint8_t>(n | (drainFirst ? 0x80 : 0)));
      out.insert(out.end(), chunk, chunk + n);
    });
  };
  const Bytes heartbeat = Frame(tx, BuildHeartbeatFrame(tx));
  const Bytes imageRequest = Frame(tx, BuildShortFrame(tx, CMD_READ_IMAGE));
  const Bytes band = Frame(tx, BuildBandFrame(tx, CMD_SET_BAND, 3, 1, FilterRecord{FILTER_PEAKING, 1200, 20, -30}, false));
  const Bytes pairBand = Frame(tx, BuildBandFrame(tx, CMD_SET_BAND_PAIR2, SLOT_LOW_PASS, 2, FilterRecord{FILTER_LOW_PASS, 2500, 4, 0}, true));
  const Bytes level = Frame(tx, BuildCmdFrame(tx, CMD_SET_LEVEL, 2, 0, static_cast<std::uint16_t>(-120)));
  const Bytes recall = Frame(tx, BuildCmdFrame(tx, CMD_RECALL_SCENE, 2, 0, 0));
  ParamImage upload{};
  MixOnRows mixOn{};
  PrepareUploadImage(Tuned(), upload, false, mixOn);
  const Bytes image = Frame(tx, BuildImageFrame(tx, upload));

  Bytes session{0x00};  // plain settings: hertz, replies, 31-byte reports
  reports(session, heartbeat, false);
  reports(session, imageRequest, true);
  reports(session, band, true);
  reports(session, level, false);
  Write("emulator_fuzz", "session", session);

  Bytes upload0{0x00};
  reports(upload0, image, false);
  reports(upload0, recall, true);
  Write("emulator_fuzz", "image-upload", upload0);

  Bytes codes{0x01 | (7 << 3)};  // frequency codes, replies cut into 8-byte reports
  reports(codes, pairBand, false);
  reports(codes, imageRequest, true);
  Write("emulator_fuzz", "codes-and-short-reports", codes);
}

// --- Graphics -------------------------------------------------------------------------------

void CodecSeeds() {
  CodecStatePtr state(CodecCreate());
  if (!state) {
    ++g_failures;
    return;
  }
  const std::string texts[] = {
      "20      30    40   50    70     100           200     300",
      std::string(300, 'a') + "abcabcabcabc" + std::string(40, '\0'),
  };
  std::uint8_t capacity = 0x41;  // odd: the harness also checks the round trip
  for (const std::string& text : texts) {
    Bytes packed(CodecMaxCompressedSize(text.size()));
    const std::size_t n = CodecCompress(state.get(), packed.data(), packed.size(),
                                        reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
    packed.resize(n);
    Bytes bytes{capacity};
    Append(bytes, packed);
    Write("graphics_codec_fuzz", "stream-" + std::to_string(text.size()), bytes);
    capacity = 0x10;  // smaller than the stream's count: the output is cut at the capacity
  }
}

// A coordinate of the rasterizer harnesses: a whole number near the buffer, two bytes.
void Coordinate(Bytes& out, int v) { Append(out, {static_cast<std::uint8_t>(v + 32), 0x00}); }

void Polygon(Bytes& out, std::initializer_list<std::array<int, 2>> points) {
  out.push_back(static_cast<std::uint8_t>(points.size()));
  for (const auto& p : points) {
    Coordinate(out, p[0]);
    Coordinate(out, p[1]);
  }
}

void RasSeeds() {
  // flags, width, height, second buffer's width and height, mode; then operations.
  Bytes square{0x00, 31, 23, 7, 7, 0x02};
  square.push_back(0);  // add a polygon
  Polygon(square, {{4, 4}, {20, 4}, {20, 18}, {4, 18}});
  Append(square, {3, 0xFF, 0xFF, 0xFF, 0xFF});  // render opaque white
  Write("graphics_ras_fuzz", "square", square);

  Bytes shapes{0x01, 39, 39, 11, 11, 0x13};
  Append(shapes, {6});  // an ellipse
  Coordinate(shapes, 20);
  Coordinate(shapes, 20);
  Append(shapes, {48, 1});
  Append(shapes, {6});  // a ring sector
  Coordinate(shapes, 12);
  Coordinate(shapes, 12);
  Append(shapes, {24, 0, 30, 120});
  Append(shapes, {3, 0x80, 0x40, 0xC0, 0x20});
  Append(shapes, {7});  // a stroked polyline
  Polygon(shapes, {{2, 30}, {10, 5}, {18, 30}, {26, 5}});
  shapes.push_back(24);  // 1.5 pixels wide
  Append(shapes, {4, 0x04, 5, 1});  // 32 samples, then the second buffer
  Append(shapes, {0});
  Polygon(shapes, {{0, 0}, {8, 1}, {3, 9}});
  Append(shapes, {3, 0xFF, 0x00, 0x00, 0xFF});
  Write("graphics_ras_fuzz", "shapes-modes-and-buffers", shapes);

  Bytes transformed{0x02, 47, 47, 3, 3, 0x11};
  transformed.push_back(2);  // a transformed polygon: m0..m3 scaled by 1/16, then m4, m5
  for (int v : {16, 0, 0, 16, 8, 6}) Coordinate(transformed, v);
  Polygon(transformed, {{0, 0}, {30, 2}, {25, 30}, {1, 20}});
  Append(transformed, {3, 0xFF, 0x33, 0x66, 0x99});
  Write("graphics_ras_fuzz", "transformed", transformed);
}

void RasArraySeeds() {
  // flags, width, height, mode index, colour; then per polygon: [clip], transform flag, polygon.
  Bytes square{0x00, 31, 23, 1, 0xFF, 0xFF, 0xFF, 0xFF};
  square.push_back(0);
  Polygon(square, {{4, 4}, {20, 4}, {20, 18}, {4, 18}});
  Write("graphics_ras_array_fuzz", "square", square);

  Bytes clipped{0x02, 39, 29, 5, 0x80, 0x20, 0x40, 0x60};
  Append(clipped, {3, 20, 2, 20, 0});  // clip x 3..23, y 2..22
  Polygon(clipped, {{0, 0}, {39, 3}, {20, 29}});
  Append(clipped, {0, 15, 0, 15, 1});  // clip x 0..16, y 0..16, transformed
  for (int v : {8, 4, 0, 16, 2, 2}) Coordinate(clipped, v);
  Polygon(clipped, {{1, 1}, {12, 2}, {6, 14}, {0, 9}});
  Write("graphics_ras_array_fuzz", "clipped-and-transformed", clipped);

  Bytes nonZero{0x01, 47, 17, 7, 0xFF, 0x10, 0x80, 0x10};
  nonZero.push_back(0);
  Polygon(nonZero, {{2, 2}, {40, 2}, {40, 15}, {2, 15}});
  nonZero.push_back(0);
  Polygon(nonZero, {{10, 4}, {30, 4}, {30, 12}, {10, 12}});
  Write("graphics_ras_array_fuzz", "nested-non-zero", nonZero);
}

// A coordinate given by its float's bits, five bytes.
void RawCoordinate(Bytes& out, float v) {
  std::uint32_t bits = 0;
  std::memcpy(&bits, &v, sizeof bits);
  Append(out, {0xC0, static_cast<std::uint8_t>(bits), static_cast<std::uint8_t>(bits >> 8),
               static_cast<std::uint8_t>(bits >> 16), static_cast<std::uint8_t>(bits >> 24)});
}

void RasExactSeeds() {
  // A scene of each of the test's kinds (the first byte), from a run of random bits.
  std::uint32_t state = 12345;
  constexpr int kKinds = static_cast<int>(rasexact::Kind::kCount);
  for (int kind = 0; kind < kKinds; ++kind) {
    Bytes bytes{static_cast<std::uint8_t>(kind)};
    for (int i = 0; i < 96; ++i) {
      state = state * 1664525u + 1013904223u;
      bytes.push_back(static_cast<std::uint8_t>(state >> 24));
    }
    Write("graphics_ras_exact_fuzz", "kind-" + std::to_string(kind), bytes);
  }
  // Triangles given vertex by vertex (the first byte the one after the kinds;
  // the whole picture as the clip, no transform): edges cut at a side of the
  // picture next to a sample line, edges wholly beyond a side whose upper
  // end lies a hair below a sample line, and edges down from a vertex 5e-8
  // below the first sample line at 8 samples, which that line lies above.
  struct Given {
    const char* name;
    float v[6];
  };
  const Given given[] = {
      {"far-left-near-level", {-983000023040.0f, -0.34374988f, 18899, 0.65625012f, 18899, 30.65625f}},
      {"far-left-half-sample", {-157333241987072.0f, 1.1250001f, 6044531.5f, 1.6250001f, 6044531.5f, 13.992951f}},
      {"near-left-four-steps", {-11726.375f, 0.65625f, 16384, 0.65625024f, 0, 30}},
      {"far-right-on-sample-line", {10, 5.0625f, 1e12f, 6.0625f, 10, 20}},
      {"far-both-ways-on-sample-line", {-1e12f, 4.5625f, 1e12f, 5.5625f, 32, 40}},
      {"near-right-one-step", {10, 5.0625f, 300, 5.0625005f, 10, 20}},
      {"wholly-left-over-a-line", {-0.5f, -5, -0.5f, 0.0625f + 5e-8f, -2.4e7f, 0.3f}},
      {"left-over-a-line-above-the-fill", {-0.5f, std::nextafter(0.9375f, 2.0f), -2.9e8f, 1.5f, 40, 20}},
      {"wholly-right-over-a-line", {64.5f, -5, 64.5f, 0.125f + 5e-8f, 2.4e7f, 0.3f}},
      {"wholly-left-near-level", {-0.5f, -5, -0.5f, 0.03125f + 5e-8f, -16000, 0.0313f}},
      {"wholly-right-from-its-side", {64, 0.015625f + 5e-8f, 3e5f, 0.02f, 64, 30}},
      {"touches-the-left-side-from-outside", {0, -5, 0, 0.0625f + 5e-8f, -4e9f, 0.3125f + 5e-8f}},
      {"left-of-column-ten", {10, 0.0625f + 5e-8f, -4e9f, 0.3125f + 5e-8f, 10, 5}},
      {"apex-in-the-middle", {32, 0.0625f + 5e-8f, -4e9f, 0.3125f + 5e-8f, 4e9f, 0.3125f + 5e-8f}},
  };
  for (const Given& g : given) {
    Bytes bytes{static_cast<std::uint8_t>(kKinds), 1, 0, 3};
    for (const float v : g.v) RawCoordinate(bytes, v);
    Write("graphics_ras_exact_fuzz", g.name, bytes);
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_fuzz_seeds OUTPUT_FOLDER\n");
    return 2;
  }
  g_root = argv[1];
  ParamImageSeeds();
  SceneFileSeeds();
  FirmwareFileSeeds();
  VersionTextSeeds();
  ReplyParserSeeds();
  LegacyReplySeeds();
  EmulatorSeeds();
  CodecSeeds();
  RasSeeds();
  RasArraySeeds();
  RasExactSeeds();
  return g_failures == 0 ? 0 : 1;
}
