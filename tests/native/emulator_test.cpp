// The emulated amplifier against byte-exact console frames: every command family, scenes and
// presets, the replies, the frequency-code unit, reassembly from arbitrary report splits, and
// the injected faults.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "emulator/amplifier.h"
#include "device/freq_code.h"
#include "emulator/genre_presets.h"
#include "device/param_image.h"
#include "device/protocol.h"
#include "device/wire.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// --- Console frames, built here from the frame layouts ------------------------------------------

Bytes WithSum(Bytes f) {
  // The sum runs over the whole frame so far, the 0x55 0xAA header included, and goes on low byte
  // first. For {55, AA, 0A, A4, 00, 02, 83, FF} it is 0x331, so 31 03 is appended, as in the
  // console's level example further down.
  const std::uint16_t sum = Sum16(f.data(), f.size());
  f.push_back(static_cast<std::uint8_t>(sum & 0xFF));
  f.push_back(static_cast<std::uint8_t>(sum >> 8));
  return f;
}
// The fixed tail 00 FF stands where a summed frame has its sum. The two cannot be mistaken for
// each other: four bytes add up to at most 0x3FC, far below 0xFF00.
Bytes Short(std::uint8_t cmd) { return {0x55, 0xAA, 0x06, cmd, 0x00, 0xFF}; }
// The length byte counts the whole frame with its sum, so it is 6 although only four bytes are
// given here. With CMD_READ_GATE (0x71) the sum is 0x176 and the frame ends 76 01.
Bytes SummedShort(std::uint8_t cmd) { return WithSum({0x55, 0xAA, 0x06, cmd}); }
// A heartbeat ends in a fixed 0xFF and carries no sum, so it must not go through WithSum. The
// amplifier's answer has the same layout, with its status in place of the last byte.
Bytes Heartbeat(std::array<std::uint8_t, 3> sig = DEVICE_SIGNATURE) {
  return {0x55, 0xAA, 0x08, 0x13, sig[0], sig[1], sig[2], 0xFF};
}
// Takes bytes 6 and 7 one by one, for commands that give each its own meaning, such as the gate's
// exit and entry or a pair number with its on flag. Eight bytes and the sum make the stated length
// of 10.
Bytes Cmd(std::uint8_t cmd, std::uint8_t p1, std::uint8_t p2, std::uint8_t b6, std::uint8_t b7) {
  return WithSum({0x55, 0xAA, 0x0A, cmd, p1, p2, b6, b7});
}
// For commands whose bytes 6 and 7 form one signed value, low byte first. The value becomes
// unsigned before it is shifted: -125 is 0xFF83 and goes out as 83 FF.
Bytes CmdValue(std::uint8_t cmd, std::uint8_t p1, std::uint8_t p2, std::int16_t value) {
  const auto v = static_cast<std::uint16_t>(value);
  return Cmd(cmd, p1, p2, static_cast<std::uint8_t>(v & 0xFF), static_cast<std::uint8_t>(v >> 8));
}
Bytes Band(std::uint8_t cmd, std::uint8_t slot, std::uint8_t ch, const FilterRecord& r) {
  // The eight zeros reserve bytes 6 to 13, which the PutLE16 calls fill with two bytes each. They
  // have to be there first, because PutLE16 writes through a pointer and cannot lengthen the
  // vector. With the sum the frame has 16 bytes, the 0x10 of the length byte.
  Bytes f = {0x55, 0xAA, 0x10, cmd, slot, ch, 0, 0, 0, 0, 0, 0, 0, 0};
  PutLE16(&f[6], r.kind);
  PutLE16(&f[8], r.freq);
  PutLE16(&f[10], r.q);
  PutLE16(&f[12], static_cast<std::uint16_t>(r.gain));
  return WithSum(f);
}
Bytes ImageFrame(const ParamImage& image) {
  // Here bytes 2 and 3 form one little-endian length, 0x02C0 = 704, which counts the payload
  // alone, and there is no command byte. The other frames state their full length in one byte. The
  // end byte is added after the sum because the sum does not cover it: 4 + 704 + 2 + 1 = 711
  // bytes.
  Bytes f = {0x55, 0xAA, 0xC0, 0x02};
  const ParamImageBytes payload = EncodeParamImage(image);
  f.insert(f.end(), payload.begin(), payload.end());
  f = WithSum(f);
  f.push_back(FRAME_END);
  return f;
}
Bytes Concat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

// --- Driving the amplifier --------------------------------------------------------------------

// Sends a byte stream as output reports whose payload sizes follow chunks cyclically.
void Feed(EmulatedAmplifier& amp, const Bytes& stream,
          const std::vector<std::size_t>& chunks = {HID_MAX_PAYLOAD}) {
  // k counts the reports and picks their sizes in turn, while the last report is cut to what is
  // left: a 6-byte frame under {2, 3, 5} goes as 2, 3 and 1. The list must not be empty, and its
  // sizes must not all be zero, or the loop would never end. Sizes over HID_MAX_PAYLOAD are passed
  // on as they are, and the amplifier refuses such reports whole.
  std::size_t pos = 0, k = 0;
  while (pos < stream.size()) {
    const std::size_t n = std::min(chunks[k++ % chunks.size()], stream.size() - pos);
    amp.OnOutputReport(stream.data() + pos, n);
    pos += n;
  }
}

// Every waiting input report, each checked for its form: report id 0, a payload length of at
// most 31 and zeros after the payload.
std::vector<Bytes> DrainPayloads(EmulatedAmplifier& amp) {
  std::vector<Bytes> payloads;
  std::array<std::uint8_t, HID_REPORT_SIZE> report{};
  while (amp.PopInputReport(report)) {
    EXPECT_EQ(report[0], 0);
    const std::size_t n = report[1];
    EXPECT_LE(n, HID_MAX_PAYLOAD);
    // The length is clamped here and below because EXPECT_LE records a failure but lets the loop
    // go on. Without the clamp, a bad length byte would move the iterators past the end of the
    // report.
    EXPECT_TRUE(std::all_of(report.begin() + 2 + std::min(n, HID_MAX_PAYLOAD), report.end(),
                            [](std::uint8_t b) { return b == 0; }));
    payloads.emplace_back(report.begin() + 2, report.begin() + 2 + std::min(n, HID_MAX_PAYLOAD));
  }
  // Checks that the two ways of asking for a report agree: once PopInputReport has returned false,
  // HasInputReport must say the same.
  EXPECT_FALSE(amp.HasInputReport());
  return payloads;
}

// Joins the payloads so that a reply can be compared byte for byte however it was cut. Report
// boundaries are lost, so tests about splitting use DrainPayloads. Both empty the queue, which
// lets the next comparison see only what came after.
Bytes Drain(EmulatedAmplifier& amp) {
  Bytes all;
  for (const Bytes& p : DrainPayloads(amp)) all.insert(all.end(), p.begin(), p.end());
  return all;
}

::testing::AssertionResult SameImage(const ParamImage& actual, const ParamImage& expected) {
  // The images are compared in their encoded form, so every field that goes onto the wire counts,
  // the scene word and the tail included. The offset in a failure message is one in the payload;
  // in an image frame the same byte lies 4 further on, behind the header.
  const ParamImageBytes a = EncodeParamImage(actual);
  const ParamImageBytes e = EncodeParamImage(expected);
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (a[i] != e[i]) {
      return ::testing::AssertionFailure() << "images differ first at byte " << i << ": " << int{a[i]}
                                           << " instead of " << int{e[i]};
    }
  }
  return ::testing::AssertionSuccess();
}

// Gives what scene slot `scene` holds before anything is saved to it. Slots differ at least in
// their scene word, so a test that recalls slot 4 must expect Factory(4), not Factory().
ParamImage Factory(int scene = 0) {
  ParamImage image{};
  LoadFactoryImage(image, scene);
  return image;
}

// An image in which every channel differs from every other, so that a command that hits the
// wrong channel, or one channel too many, shows.
ParamImage DistinctImage() {
  // Starts from the factory image, so the fields not set below, such as the mixer and the output
  // switches, keep their factory values. Channel 3, for example, gets bypass 1, delay 31, level
  // -35, phase 1, Q 14 in every slot, band 2 at gain 32, high-pass at 33 and low-pass at 15300.
  ParamImage image = Factory();
  for (int c = 0; c < CHANNEL_COUNT; ++c) {
    ChannelRecord& ch = image.ch[c];
    ch.eqBypass = static_cast<std::uint16_t>(c % 2);
    ch.delay = static_cast<std::uint16_t>(10 * c + 1);
    ch.level = static_cast<std::int16_t>(-(10 * c + 5));
    ch.phase = static_cast<std::uint16_t>((c / 2) % 2);
    for (int b = 0; b < FILTER_SLOT_COUNT; ++b) {
      ch.filter[b].q = static_cast<std::uint16_t>(11 + c);
      if (b < EQ_BAND_COUNT) ch.filter[b].gain = static_cast<std::int16_t>(c * 10 + b);
    }
    ch.filter[SLOT_HIGH_PASS].freq = static_cast<std::uint16_t>(30 + c);
    ch.filter[SLOT_LOW_PASS].freq = static_cast<std::uint16_t>(15000 + 100 * c);
  }
  image.masterLevel = -50;
  return image;
}

// Resets the EQ bands only; the high-pass and low-pass slots keep their settings, and so does
// everything else in the channel. The frequencies are in hertz, so this expectation does not fit
// an amplifier in code mode, where a reset writes codes.
void ResetBands(ChannelRecord& ch) {
  for (int b = 0; b < EQ_BAND_COUNT; ++b) ch.filter[b] = FilterRecord{0, BAND_DEFAULT_HZ[b], 10, 0};
}

// --- Command families ---------------------------------------------------------------------------

struct CommandCase {
  // One frame and the change it must make. The effect edits whatever image it is given and must
  // not assume the constants of DistinctImage, because the stream test applies all the effects to
  // one image, one after another. An empty effect says that the image must stay exactly as it was.
  const char* name;
  Bytes frame;
  std::function<void(ParamImage&)> effect;  // what the frame does to DistinctImage()
};

// Every frame here is well formed and has a right sum, even where its arguments name no channel,
// slot or pair. Such frames must count as received and not as rejected; they just change nothing.
// Pair number n stands for channels 2n-2 and 2n-1, so pair 3 is channels 4 and 5.
std::vector<CommandCase> CommandCases() {
  // Q 35 and gain -75 occur nowhere in DistinctImage, whose Qs run from 11 to 16 and whose band
  // gains are not negative, so a field that is not written shows. The effects capture both records
  // by value since the returned cases outlive these locals.
  const FilterRecord peak{FILTER_HIGH_SHELF, 1234, 35, -75};
  const FilterRecord lowPass{FILTER_LOW_PASS, 8000, 7, 0};
  return {
      {"band on one channel", Band(CMD_SET_BAND, 3, 2, peak),
       [=](ParamImage& i) { i.ch[2].filter[3] = peak; }},
      {"low-pass slot", Band(CMD_SET_BAND, 11, 5, lowPass),
       [=](ParamImage& i) { i.ch[5].filter[11] = lowPass; }},
      {"band on the front pair", Band(CMD_SET_BAND_PAIR1, 0, 1, peak),
       [=](ParamImage& i) { i.ch[0].filter[0] = i.ch[1].filter[0] = peak; }},
      {"band on the rear pair", Band(CMD_SET_BAND_PAIR2, 9, 3, peak),
       [=](ParamImage& i) { i.ch[2].filter[9] = i.ch[3].filter[9] = peak; }},
      {"high-pass on the sub pair", Band(CMD_SET_BAND_PAIR3, 10, 4, lowPass),
       [=](ParamImage& i) { i.ch[4].filter[10] = i.ch[5].filter[10] = lowPass; }},
      {"delay", CmdValue(CMD_SET_DELAY, 0, 4, 200), [](ParamImage& i) { i.ch[4].delay = 200; }},
      // The console's own example: level -12.5 dB on channel 2.
      {"level",
       {0x55, 0xAA, 0x0A, 0xA4, 0x00, 0x02, 0x83, 0xFF, 0x31, 0x03},
       [](ParamImage& i) { i.ch[2].level = -125; }},
      {"level of the front pair", CmdValue(CMD_SET_LEVEL_PAIR, 1, 0, -300),
       [](ParamImage& i) { i.ch[0].level = i.ch[1].level = -300; }},
      // For the sub pair the channel byte may name either channel; the pair number decides.
      {"level of the sub pair", CmdValue(CMD_SET_LEVEL_PAIR, 3, 5, -7),
       [](ParamImage& i) { i.ch[4].level = i.ch[5].level = -7; }},
      {"phase", Cmd(CMD_SET_PHASE, 0, 1, 1, 0), [](ParamImage& i) { i.ch[1].phase = 1; }},
      // The console's example: output of channel 3 off.
      {"output",
       {0x55, 0xAA, 0x0A, 0xB7, 0x00, 0x03, 0x00, 0x00, 0xC3, 0x01},
       [](ParamImage& i) { i.ch[3].outputOn = 0; }},
      {"master level", CmdValue(CMD_SET_MASTER_LEVEL, 0, 0, -600),
       [](ParamImage& i) { i.masterLevel = -600; }},
      {"master output", Cmd(CMD_SET_MASTER_OUTPUT, 0, 0, 0, 0), [](ParamImage& i) { i.masterOn = 0; }},
      {"EQ bypass", Cmd(CMD_SET_EQ_BYPASS, 0, 4, 1, 0), [](ParamImage& i) { i.ch[4].eqBypass = 1; }},
      // The console's example: the rear pair bypassed together.
      {"EQ bypass of a pair",
       {0x55, 0xAA, 0x0A, 0xBC, 0x00, 0x02, 0x02, 0x01, 0xCA, 0x01},
       [](ParamImage& i) { i.ch[2].eqBypass = i.ch[3].eqBypass = 1; }},
      {"EQ reset of a sub channel", Cmd(CMD_RESET_EQ, 0, 5, 3, 0),
       [](ParamImage& i) {
         // An EQ reset rewrites the channel's mixer as well. Channel 5 ends with input 0 at 0 and
         // input 1 at -100, the reverse of its factory setting, so the expected values are spelled
         // out here and not taken from Factory().
         ResetBands(i.ch[5]);
         i.ch[5].mix = {0, -100, 0, 0};
       }},
      // The console's example: the rear pair reset while channel 2 is in view (byte 5 = 3).
      {"EQ reset of a pair",
       {0x55, 0xAA, 0x0A, 0xC5, 0x00, 0x03, 0x02, 0x00, 0xD3, 0x01},
       [](ParamImage& i) {
         // Byte 6 chooses the pair: 2 means channels 2 and 3, whatever channel byte 5 names.
         // Unlike channel 5 above, these channels end with all four mixer inputs at 0.
         ResetBands(i.ch[2]);
         ResetBands(i.ch[3]);
         i.ch[2].mix = i.ch[3].mix = {0, 0, 0, 0};
       }},
      {"copy left to right", Cmd(CMD_LINK_COPY, 0, 0, 1, 0),
       [](ParamImage& i) {
         // The even channel of each pair is the left one. Filters (the pass slots too), bypass and
         // level are copied, while delay, phase, output and mixer stay with their channel. In
         // DistinctImage, channel 1 goes from level -15 to -5 but keeps its delay of 11, so
         // copying too much shows.
         for (int l = 0; l < CHANNEL_COUNT; l += 2) {
           i.ch[l + 1].filter = i.ch[l].filter;
           i.ch[l + 1].eqBypass = i.ch[l].eqBypass;
           i.ch[l + 1].level = i.ch[l].level;
         }
       }},
      // The console's example: right to left.
      {"copy right to left",
       {0x55, 0xAA, 0x0A, 0xB5, 0x00, 0x00, 0x02, 0x00, 0xC0, 0x01},
       [](ParamImage& i) {
         // The mirror of the copy above: channel 0 takes level -15 from channel 1. In the joined
         // stream this frame comes right after the left-to-right copy, when the copied fields of
         // each pair are already alike, so it is the single-frame test that shows the direction.
         for (int l = 0; l < CHANNEL_COUNT; l += 2) {
           i.ch[l].filter = i.ch[l + 1].filter;
           i.ch[l].eqBypass = i.ch[l + 1].eqBypass;
           i.ch[l].level = i.ch[l + 1].level;
         }
       }},
      // The console's example: input 0 of channel 4 off (-100 dB).
      {"mixer input",
       {0x55, 0xAA, 0x0A, 0x68, 0x00, 0x04, 0x9C, 0xFF, 0x10, 0x03},
       [](ParamImage& i) { i.ch[4].mix[0] = -100; }},
      {"mixer input 1 of channel 5", CmdValue(CMD_SET_MIX, 1, 5, -6),
       [](ParamImage& i) { i.ch[5].mix[1] = -6; }},
      // Commands outside the image leave it alone.
      {"gate", Cmd(CMD_SET_GATE, 0, 0, 0xCA, 0xC7), [](ParamImage&) {}},
      {"unlink", Cmd(CMD_UNLINK, 0, 0, 0, 0), [](ParamImage&) {}},
      {"button 3", Cmd(CMD_BUTTON3, 0, 0, 0, 0), [](ParamImage&) {}},
      {"close", Short(CMD_CLOSE), [](ParamImage&) {}},
      // Arguments that name no channel, slot or pair change nothing.
      {"band on channel 6", Band(CMD_SET_BAND, 0, 6, peak), [](ParamImage&) {}},
      {"band slot 12", Band(CMD_SET_BAND_PAIR1, 12, 0, peak), [](ParamImage&) {}},
      {"delay of channel 6", CmdValue(CMD_SET_DELAY, 0, 6, 5), [](ParamImage&) {}},
      {"level of pair 0", CmdValue(CMD_SET_LEVEL_PAIR, 0, 0, -10), [](ParamImage&) {}},
      {"level of pair 4", CmdValue(CMD_SET_LEVEL_PAIR, 4, 0, -10), [](ParamImage&) {}},
      {"bypass of pair 4", Cmd(CMD_SET_EQ_BYPASS_PAIR, 0, 0, 4, 1), [](ParamImage&) {}},
      {"reset of pair 0", Cmd(CMD_RESET_EQ_PAIR, 0, 0, 0, 0), [](ParamImage&) {}},
      {"copy direction 3", Cmd(CMD_LINK_COPY, 0, 0, 3, 0), [](ParamImage&) {}},
      {"mixer of channel 3", CmdValue(CMD_SET_MIX, 0, 3, -100), [](ParamImage&) {}},
      {"mixer input 2", CmdValue(CMD_SET_MIX, 2, 4, -100), [](ParamImage&) {}},
  };
}

// Each case gets a fresh amplifier, so nothing carries over from the one before. The whole image
// is compared, not just the field that was meant, so a write to a neighbouring channel or slot
// fails the case too.
TEST(EmulatorCommands, EachFrameChangesExactlyItsFields) {
  for (const CommandCase& c : CommandCases()) {
    SCOPED_TRACE(c.name);
    EmulatedAmplifier amp;
    amp.SetImage(DistinctImage());
    Feed(amp, c.frame);
    ParamImage expected = DistinctImage();
    c.effect(expected);
    EXPECT_TRUE(SameImage(amp.Image(), expected));
    // This has to be an ASSERT: the next line reads element 0, which does not exist if the frame
    // was not taken.
    ASSERT_EQ(amp.ReceivedFrames().size(), 1u);
    EXPECT_EQ(amp.ReceivedFrames()[0].bytes, c.frame);
    EXPECT_EQ(amp.RejectedFrameCount(), 0u);
  }
}

// All frames in one stream, cut into reports in several ways, including one byte at a time and
// cuts that put the end of one frame and the start of the next in one report.
TEST(EmulatorCommands, StreamSplitAnywhereAppliesEveryFrame) {
  // The expected image is built by applying the effects in the order in which the frames are sent.
  // Order matters: the link copies and EQ resets work on what the earlier frames left behind.
  Bytes stream;
  ParamImage expected = DistinctImage();
  for (const CommandCase& c : CommandCases()) {
    stream.insert(stream.end(), c.frame.begin(), c.frame.end());
    c.effect(expected);
  }
  // The first two frames are band frames of 16 bytes. Under {31} the first report holds all of the
  // first and 15 bytes of the second; under {7} the first frame ends two bytes into the third
  // report. The amplifier must therefore keep a partial frame between reports and go on reading
  // after a frame's end.
  const std::vector<std::vector<std::size_t>> splits = {{31}, {1}, {2, 3, 5}, {7}, {30, 1}, {13, 31, 4}};
  for (const auto& split : splits) {
    SCOPED_TRACE(::testing::PrintToString(split));
    EmulatedAmplifier amp;
    amp.SetImage(DistinctImage());
    Feed(amp, stream, split);
    EXPECT_TRUE(SameImage(amp.Image(), expected));
    EXPECT_EQ(amp.ReceivedFrames().size(), CommandCases().size());
    EXPECT_EQ(amp.RejectedFrameCount(), 0u);
  }
}

// The 711 bytes go as 23 reports of 31, as single bytes, or as 32 reports of 17 and 29 in turn.
// The amplifier starts with its factory image, so the comparison holds only if the whole payload
// was taken over.
TEST(EmulatorCommands, ImageUploadReplacesTheImage) {
  for (const auto& split : std::vector<std::vector<std::size_t>>{{31}, {1}, {17, 29}}) {
    EmulatedAmplifier amp;
    ParamImage uploaded = DistinctImage();
    uploaded.tail = {0x1234, 0xABCD};  // passed through as it is
    Feed(amp, ImageFrame(uploaded), split);
    EXPECT_TRUE(SameImage(amp.Image(), uploaded));
    ASSERT_EQ(amp.ReceivedFrames().size(), 1u);
    EXPECT_EQ(amp.ReceivedFrames()[0].form, FrameForm::Image);
    EXPECT_FALSE(amp.HasInputReport());  // an upload is not answered
  }
}

TEST(EmulatorCommands, GateNavAndLinkStateFollowTheirCommands) {
  EmulatedAmplifier amp;
  EXPECT_EQ(amp.GateExit(), -73);
  EXPECT_EQ(amp.GateEntry(), -75);
  // The console's example: entry -57, exit -54.
  Feed(amp, {0x55, 0xAA, 0x0A, 0x70, 0x00, 0x00, 0xCA, 0xC7, 0x0A, 0x03});
  // Byte 6 of the frame is the exit and byte 7 the entry, each a signed byte: 0xCA is -54 and 0xC7
  // is -57.
  EXPECT_EQ(amp.GateExit(), -54);
  EXPECT_EQ(amp.GateEntry(), -57);
  // The console's example: ducking choice 2.
  Feed(amp, {0x55, 0xAA, 0x0A, 0x69, 0x00, 0x00, 0x00, 0x02, 0x74, 0x01});
  // Bytes 6 and 7 of the command go into the first two navigation values as they come.
  EXPECT_EQ(amp.Nav()[0], 0);
  EXPECT_EQ(amp.Nav()[1], 2);

  // A link copy in either direction sets the link as well as copying the channels; the command
  // 0xBA clears it without touching the image.
  EXPECT_FALSE(amp.Linked());
  Feed(amp, Cmd(CMD_LINK_COPY, 0, 0, 1, 0));
  EXPECT_TRUE(amp.Linked());
  Feed(amp, {0x55, 0xAA, 0x0A, 0xBA, 0x00, 0x00, 0x00, 0x00, 0xC3, 0x01});
  EXPECT_FALSE(amp.Linked());
  // A recall drops the link: the console switches it off without telling the amplifier.
  Feed(amp, Cmd(CMD_LINK_COPY, 0, 0, 2, 0));
  Feed(amp, Cmd(CMD_RECALL_SCENE, 0, 1, 0, 0));
  EXPECT_FALSE(amp.Linked());
}

TEST(EmulatorCommands, ReceivedFramesKeepOrderFormAndBytes) {
  EmulatedAmplifier amp;
  const Bytes probe = Short(CMD_PROBE);
  const Bytes gate = SummedShort(CMD_READ_GATE);
  const Bytes button3 = Cmd(CMD_BUTTON3, 0, 0, 0, 0);
  const Bytes band = Band(CMD_SET_BAND, 1, 1, FilterRecord{0, 70, 10, 0});
  // The frames have 6, 6, 8, 10, 16 and 6 bytes, 52 in all, which go as 13 reports of 4. The
  // second report already holds the end of the probe and the start of the gate query.
  Feed(amp, Concat({probe, gate, Heartbeat(), button3, band, Short(CMD_CLOSE)}), {4});
  const auto& frames = amp.ReceivedFrames();
  ASSERT_EQ(frames.size(), 6u);
  // The form follows from the stated length: 6 is Short, with or without a sum, 8 is Heartbeat,
  // 0x0A is Cmd and 0x10 is Band.
  const std::vector<std::pair<FrameForm, std::uint8_t>> want = {
      {FrameForm::Short, CMD_PROBE}, {FrameForm::Short, CMD_READ_GATE}, {FrameForm::Heartbeat, CMD_HEARTBEAT},
      {FrameForm::Cmd, CMD_BUTTON3}, {FrameForm::Band, CMD_SET_BAND},   {FrameForm::Short, CMD_CLOSE}};
  for (std::size_t i = 0; i < want.size(); ++i) {
    EXPECT_EQ(frames[i].form, want[i].first) << i;
    EXPECT_EQ(frames[i].command, want[i].second) << i;
  }
  EXPECT_EQ(frames[1].bytes, gate);
  EXPECT_EQ(frames[3].bytes, button3);
  amp.ClearReceivedFrames();
  EXPECT_TRUE(amp.ReceivedFrames().empty());
}

TEST(EmulatorCommands, ALongRunKeepsOnlyTheRecentFrames) {
  EmulatedAmplifier amp;
  // Three times the kept number is more than the upper bound checked below allows, so the list
  // must have been trimmed on the way. The range from one to two times that number leaves the
  // amplifier free to drop old frames in batches and not one by one.
  const std::size_t sent = 3 * EmulatedAmplifier::RECEIVED_FRAMES_KEPT;
  for (std::size_t i = 0; i < sent; ++i) Feed(amp, Heartbeat());
  Feed(amp, Short(CMD_CLOSE));
  const auto& frames = amp.ReceivedFrames();
  EXPECT_GE(frames.size(), EmulatedAmplifier::RECEIVED_FRAMES_KEPT);
  EXPECT_LE(frames.size(), 2 * EmulatedAmplifier::RECEIVED_FRAMES_KEPT);
  EXPECT_EQ(frames.back().command, CMD_CLOSE) << "the newest frame is kept";
}

// --- Frames that fail their check --------------------------------------------------------------

Bytes Broken(Bytes f, std::size_t at, std::uint8_t delta = 1) {
  // The addition wraps at 256, so a delta of 0xFF lowers the byte by one: an end byte of 0xFF
  // becomes 0xFE. The offset must lie within the frame.
  f[at] = static_cast<std::uint8_t>(f[at] + delta);
  return f;
}

TEST(EmulatorFrameChecks, FramesFailingTheirCheckAreIgnoredAndLaterFramesStillCount) {
  // A good frame follows directly on each bad one. It must still be found, so a bad frame may not
  // swallow the bytes after it, whichever way the two are cut into reports.
  const Bytes level = CmdValue(CMD_SET_LEVEL, 0, 1, -33);
  struct Case {
    const char* name;
    Bytes bad;
  };
  // Each case breaks one rule of the framing. In the changed-value case, the delay goes from 100
  // to 101 while the sum still fits 100. In the image cases, offset IMAGE_FRAME_LEN - 3 = 708 is
  // the low byte of the sum and IMAGE_FRAME_LEN - 1 = 710 is the end byte; Factory(3) differs from
  // the image in place, so taking it would show.
  const std::vector<Case> cases = {
      {"cmd frame with a wrong sum", Broken(CmdValue(CMD_SET_DELAY, 0, 0, 100), 8)},
      {"cmd frame with a changed value", Broken(CmdValue(CMD_SET_DELAY, 0, 0, 100), 6)},
      {"band frame with a wrong sum", Broken(Band(CMD_SET_BAND, 0, 0, FilterRecord{0, 40, 10, 0}), 15)},
      {"summed short frame with a wrong sum", Broken(SummedShort(CMD_FACTORY_RESET), 4)},
      {"unsummed short frame with a wrong end", Broken(Short(CMD_FACTORY_RESET), 5, 0xFF)},
      {"heartbeat with a wrong end byte", Broken(Heartbeat(), 7, 0xFF)},
      {"eight-byte frame of another command", Bytes{0x55, 0xAA, 0x08, 0xA4, 0, 1, 0, 0xFF}},
      {"image with a wrong sum", Broken(ImageFrame(Factory(3)), IMAGE_FRAME_LEN - 3)},
      {"image without its end byte", Broken(ImageFrame(Factory(3)), IMAGE_FRAME_LEN - 1)},
      {"unknown length byte", Bytes{0x55, 0xAA, 0x07, 0xA4, 0, 1, 0, 0}},
  };
  for (const Case& c : cases) {
    for (const auto& split : std::vector<std::vector<std::size_t>>{{31}, {1}, {3}}) {
      SCOPED_TRACE(std::string(c.name) + " split " + ::testing::PrintToString(split));
      EmulatedAmplifier amp;
      amp.SetImage(DistinctImage());
      Feed(amp, Concat({c.bad, level}), split);
      ParamImage expected = DistinctImage();
      expected.ch[1].level = -33;
      EXPECT_TRUE(SameImage(amp.Image(), expected));
      ASSERT_EQ(amp.ReceivedFrames().size(), 1u);
      EXPECT_EQ(amp.ReceivedFrames()[0].bytes, level);
      // At least one, not exactly one: how often the bytes of a single bad frame may be counted as
      // a rejected frame is left open.
      EXPECT_GE(amp.RejectedFrameCount(), 1u);
      EXPECT_FALSE(amp.HasInputReport());  // a bad heartbeat, reset or query gets no answer
    }
  }
}

// No count of rejected frames is checked here, since noise need not look like a frame at all. What
// matters is that the real frame after it is taken, once and complete.
TEST(EmulatorFrameChecks, NoiseAndBrokenHeadersBeforeAFrameAreSkipped) {
  const Bytes level = CmdValue(CMD_SET_LEVEL, 0, 0, -1);
  const std::vector<Bytes> prefixes = {
      {0x00, 0x12, 0xAA},
      {0x55, 0x55, 0xAA},   // a lone 0x55 before the real header
      {0x55, 0xAA, 0x55},   // a header whose length byte is the next frame's 0x55
      {0x55, 0xAA, 0x0A, 0xA4, 0x00, 0x02},  // a frame cut short: its 10 bytes swallow the next header
      {0x55, 0xAA, 0xC0, 0x03},              // not the image length
  };
  for (const Bytes& prefix : prefixes) {
    SCOPED_TRACE(::testing::PrintToString(prefix));
    EmulatedAmplifier amp;
    // In the cut-short case, the six bytes announce a frame of ten, so the first four bytes of the
    // real frame are taken for its end and the sum fails. The real header now lies inside the
    // rejected bytes: the amplifier has to search them again, because dropping all ten would lose
    // the level frame.
    Feed(amp, Concat({prefix, level}), {1});
    EXPECT_EQ(amp.Image().ch[0].level, -1);
    ASSERT_EQ(amp.ReceivedFrames().size(), 1u);
    EXPECT_EQ(amp.ReceivedFrames()[0].bytes, level);
  }
}

TEST(EmulatorFrameChecks, OverlongReportIsRefusedWhole) {
  EmulatedAmplifier amp;
  // A valid level frame stands at the front, padded with zeros to 32 bytes, one more than a report
  // can carry. If the amplifier read even the first 31 bytes, the level would become -1, so the
  // checks below show that nothing of the report was used.
  Bytes payload = CmdValue(CMD_SET_LEVEL, 0, 0, -1);
  payload.resize(HID_MAX_PAYLOAD + 1, 0);
  amp.OnOutputReport(payload.data(), payload.size());
  EXPECT_EQ(amp.RejectedReportCount(), 1u);
  EXPECT_EQ(amp.Image().ch[0].level, 0);
  EXPECT_TRUE(amp.ReceivedFrames().empty());
  amp.OnOutputReport(nullptr, 0);  // an empty report is harmless
  EXPECT_EQ(amp.RejectedReportCount(), 1u);
}

// --- Scenes, presets and factory reset ---------------------------------------------------------

TEST(EmulatorScenes, SaveStoresTheImageAndRecallBringsItBackWithADump) {
  EmulatedAmplifier amp;
  amp.SetImage(DistinctImage());
  // The console's example: save M3.
  Feed(amp, {0x55, 0xAA, 0x0A, 0xB3, 0x00, 0x02, 0x00, 0x00, 0xBE, 0x01});
  // Saving writes the slot number into the scene word of the live image as well as of the stored
  // copy, so both must equal the same expected image.
  ParamImage saved = DistinctImage();
  saved.scene = 2;
  EXPECT_TRUE(SameImage(amp.Image(), saved));
  EXPECT_TRUE(SameImage(amp.SceneSlot(2), saved));
  EXPECT_TRUE(SameImage(amp.SceneSlot(1), Factory(1)));  // the others keep their contents
  EXPECT_FALSE(amp.HasInputReport());                  // a save is not answered

  // This edit is made after the save and is not saved. The recall of slot 4 throws it away, and
  // the later recall of slot 2 shows that it did not reach the stored copy either.
  Feed(amp, CmdValue(CMD_SET_LEVEL, 0, 0, -400));
  Feed(amp, Cmd(CMD_RECALL_SCENE, 0, 4, 0, 0));
  EXPECT_TRUE(SameImage(amp.Image(), Factory(4)));
  EXPECT_EQ(Drain(amp), ImageFrame(Factory(4)));

  Feed(amp, Cmd(CMD_RECALL_SCENE, 0, 2, 0, 0));
  EXPECT_TRUE(SameImage(amp.Image(), saved));
  EXPECT_EQ(Drain(amp), ImageFrame(saved));
  // Two recalls, two dumps; the save adds none.
  EXPECT_EQ(amp.RepliesSent(ReplyKind::Image), 2u);
}

TEST(EmulatorScenes, GenrePresetsAreRecalledAsSlots16To23AndKeepTheSceneWord) {
  for (int p = 0; p < GENRE_PRESET_COUNT; ++p) {
    SCOPED_TRACE(p);
    EmulatedAmplifier amp;
    // The save puts 5 into the live scene word. Without it the word would still be the 0 of a new
    // amplifier, and the test could not tell a kept word from one that was reset.
    Feed(amp, Cmd(CMD_SAVE_SCENE, 0, 5, 0, 0));
    Feed(amp, Cmd(CMD_RECALL_SCENE, 0, static_cast<std::uint8_t>(GENRE_PRESET_FIRST + p), 0, 0));
    ParamImage expected = GenrePresetImage(p);
    expected.scene = 5;
    EXPECT_TRUE(SameImage(amp.Image(), expected));
    // The recall writes the kept scene word into the live image only; the stored preset stays as
    // it was.
    EXPECT_TRUE(SameImage(amp.GenrePreset(p), GenrePresetImage(p)));
    EXPECT_EQ(Drain(amp), ImageFrame(expected));
  }
  // The console's example: "人声", the last preset.
  EmulatedAmplifier amp;
  Feed(amp, {0x55, 0xAA, 0x0A, 0xB4, 0x00, 0x17, 0x00, 0x00, 0xD4, 0x01});
  // Slot 0x17 is 23, which is preset 23 - 16 = 7. Nothing was saved on this amplifier, so the
  // preset's image matches without adjusting the scene word.
  EXPECT_TRUE(SameImage(amp.Image(), GenrePresetImage(7)));
}

TEST(EmulatorScenes, PresetsDifferFromEachOtherAndFromTheFactoryImage) {
  // The list starts with the factory image and grows by each preset once it is checked, so every
  // preset is compared with the factory image and with all the presets before it.
  std::vector<ParamImageBytes> seen = {EncodeParamImage(Factory())};
  for (int p = 0; p < GENRE_PRESET_COUNT; ++p) {
    const ParamImageBytes b = EncodeParamImage(GenrePresetImage(p));
    EXPECT_EQ(std::count(seen.begin(), seen.end(), b), 0) << p;
    seen.push_back(b);
  }
}

TEST(EmulatorScenes, SlotsOutsideTheRangesChangeNothingAndSendNothing) {
  // Scenes are slots 0 to 5 and presets 16 to 23. So 6 and 15 are the two edges of the gap between
  // them, 24 is the first slot past the presets, and 255 is the largest a byte can hold.
  for (std::uint8_t slot : {6, 15, 24, 255}) {
    SCOPED_TRACE(int{slot});
    EmulatedAmplifier amp;
    amp.SetImage(DistinctImage());
    Feed(amp, Cmd(CMD_RECALL_SCENE, 0, slot, 0, 0));
    Feed(amp, Cmd(CMD_SAVE_SCENE, 0, slot, 0, 0));
    EXPECT_TRUE(SameImage(amp.Image(), DistinctImage()));
    for (int s = 0; s < SCENE_SLOT_COUNT; ++s) EXPECT_TRUE(SameImage(amp.SceneSlot(s), Factory(s)));
    EXPECT_FALSE(amp.HasInputReport());
  }
}

TEST(EmulatorScenes, FactoryResetRestoresImageScenesAndGate) {
  for (const Bytes& reset : {Short(CMD_FACTORY_RESET), SummedShort(CMD_FACTORY_RESET)}) {
    EmulatedAmplifier amp;
    // Everything the reset must restore is moved away from its factory value first: the live
    // image, scene slot 3, the gate (exit -40, entry -43) and a navigation value. The save also
    // sets the live scene word to 3, which must go back to 0.
    amp.SetImage(DistinctImage());
    Feed(amp, Cmd(CMD_SAVE_SCENE, 0, 3, 0, 0));
    Feed(amp, Cmd(CMD_SET_GATE, 0, 0, 0xD8, 0xD5));
    Feed(amp, Cmd(CMD_SET_NAV, 0, 0, 0, 4));
    Feed(amp, reset);
    EXPECT_TRUE(SameImage(amp.Image(), Factory()));
    for (int s = 0; s < SCENE_SLOT_COUNT; ++s) EXPECT_TRUE(SameImage(amp.SceneSlot(s), Factory(s)));
    EXPECT_EQ(amp.GateExit(), -73);
    EXPECT_EQ(amp.GateEntry(), -75);
    EXPECT_EQ(amp.Nav()[1], 0);
    EXPECT_EQ(Drain(amp), ImageFrame(Factory()));
  }
}

TEST(EmulatorScenes, UnaskedDumpAfterRecallAndResetCanBeSwitchedOff) {
  EmulatedAmplifier amp;
  amp.SetDumpAfterRecall(false);
  // The recalled preset differs from the factory image, so the comparison below also shows that
  // the reset was carried out although it sent nothing.
  Feed(amp, Cmd(CMD_RECALL_SCENE, 0, GENRE_PRESET_FIRST, 0, 0));
  Feed(amp, Short(CMD_FACTORY_RESET));
  EXPECT_FALSE(amp.HasInputReport());
  EXPECT_TRUE(SameImage(amp.Image(), Factory()));
  // Asked for, the dump still comes.
  Feed(amp, SummedShort(CMD_READ_IMAGE));
  EXPECT_EQ(Drain(amp), ImageFrame(Factory()));
}

// --- Replies -----------------------------------------------------------------------------------

TEST(EmulatorReplies, QueriesAreAnsweredByteForByte) {
  struct Case {
    const char* name;
    Bytes query;
    Bytes reply;
    ReplyKind kind;
  };
  // Not every reply ends with a sum. The heartbeat ends with the status byte, and the level reply
  // fills its last four bytes with two signed values, here -60 twice (C4 FF). The probe does carry
  // one: 55 + AA + 06 + 12 is 0x117, sent as 17 01.
  const std::vector<Case> cases = {
      {"probe", Short(CMD_PROBE), {0x55, 0xAA, 0x06, 0x12, 0x17, 0x01}, ReplyKind::Probe},
      {"heartbeat", Heartbeat(), {0x55, 0xAA, 0x08, 0x13, 0x4B, 0x35, 0x32, 0x00}, ReplyKind::Heartbeat},
      // The factory thresholds -73 and -75, and the sum of bytes 0-5.
      {"gate (summed query)",
       {0x55, 0xAA, 0x06, 0x71, 0x76, 0x01},
       {0x55, 0xAA, 0x08, 0x71, 0xB7, 0xB5, 0xE4, 0x02},
       ReplyKind::Gate},
      {"gate (unsummed query)",
       Short(CMD_READ_GATE),
       {0x55, 0xAA, 0x08, 0x71, 0xB7, 0xB5, 0xE4, 0x02},
       ReplyKind::Gate},
      {"level", Short(CMD_READ_LEVEL), {0x55, 0xAA, 0x08, 0x6A, 0xC4, 0xFF, 0xC4, 0xFF}, ReplyKind::Level},
      {"navigation",
       Short(CMD_READ_NAV),
       {0x55, 0xAA, 0x11, 0x67, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x77, 0x01},
       ReplyKind::Nav},
      {"image", Short(CMD_READ_IMAGE), ImageFrame(Factory()), ReplyKind::Image},
      {"image (summed request)", SummedShort(CMD_READ_IMAGE), ImageFrame(Factory()), ReplyKind::Image},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EmulatedAmplifier amp;
    Feed(amp, c.query);
    // The whole queue is compared, so a second reply or a stray byte fails the case as surely as a
    // wrong one.
    EXPECT_EQ(Drain(amp), c.reply);
    EXPECT_EQ(amp.RepliesSent(c.kind), 1u);
  }
}

TEST(EmulatorReplies, DumpFrameHasLengthSumAndEndByte) {
  EmulatedAmplifier amp;
  amp.SetImage(DistinctImage());
  amp.SendImageDump();
  const Bytes dump = Drain(amp);
  // The offsets below rest on this length: 4 header bytes and 704 of payload put the sum at 708
  // and 709 and the end byte at 710. An ASSERT is needed because a shorter dump would be read past
  // its end.
  ASSERT_EQ(dump.size(), IMAGE_FRAME_LEN);
  EXPECT_EQ(dump[0], 0x55);
  EXPECT_EQ(dump[1], 0xAA);
  EXPECT_EQ(dump[2], 0xC0);
  EXPECT_EQ(dump[3], 0x02);
  EXPECT_EQ(GetLE16(&dump[708]), Sum16(dump.data(), 708));
  EXPECT_EQ(dump[710], 0x16);
  EXPECT_TRUE(SameImage(DecodeParamImage(&dump[4]), DistinctImage()));
}

TEST(EmulatorReplies, HeartbeatCarriesTheProcessorStatusAndNeedsTheSignature) {
  EmulatedAmplifier amp;
  amp.SetDspStatus(1);
  Feed(amp, Heartbeat());
  EXPECT_EQ(Drain(amp), (Bytes{0x55, 0xAA, 0x08, 0x13, 0x4B, 0x35, 0x32, 0x01}));

  // Only the third signature byte differs (33 in place of 32), so the amplifier must compare all
  // three.
  Feed(amp, Heartbeat({0x4B, 0x35, 0x33}));
  EXPECT_FALSE(amp.HasInputReport());
  EXPECT_EQ(amp.ReceivedFrames().size(), 2u);  // received, not answered

  // Another model's amplifier ignores this console's heartbeats and answers its own.
  amp.SetSignature({1, 2, 3});
  Feed(amp, Heartbeat());
  EXPECT_FALSE(amp.HasInputReport());
  Feed(amp, Heartbeat({1, 2, 3}));
  EXPECT_EQ(Drain(amp), (Bytes{0x55, 0xAA, 0x08, 0x13, 1, 2, 3, 0x01}));
  // Four heartbeats were sent and two carried the signature in force at the time. Setting a new
  // signature leaves the processor status at 1.
  EXPECT_EQ(amp.RepliesSent(ReplyKind::Heartbeat), 2u);
}

TEST(EmulatorReplies, LevelReplyFormAndValuesAreSettable) {
  EmulatedAmplifier amp;
  // The short form has room for the first value only: -57 goes out as C7 FF and the 3 is dropped.
  // The long form below carries both, 300 as 2C 01 and -2 as FE FF. Neither has a sum, so the last
  // two bytes must not be checked as one.
  amp.SetLevelReply(LevelReplyForm::Short, -57, 3);
  Feed(amp, Short(CMD_READ_LEVEL));
  EXPECT_EQ(Drain(amp), (Bytes{0x55, 0xAA, 0x06, 0x6A, 0xC7, 0xFF}));
  amp.SetLevelReply(LevelReplyForm::Long, 300, -2);
  Feed(amp, Short(CMD_READ_LEVEL));
  EXPECT_EQ(Drain(amp), (Bytes{0x55, 0xAA, 0x08, 0x6A, 0x2C, 0x01, 0xFE, 0xFF}));
}

TEST(EmulatorReplies, GateAndNavRepliesCarryWhatWasSet) {
  EmulatedAmplifier amp;
  Feed(amp, Cmd(CMD_SET_GATE, 0, 0, 0xDB, 0xD8));  // exit -37, entry -40
  Feed(amp, SummedShort(CMD_READ_GATE));
  EXPECT_EQ(Drain(amp), (Bytes{0x55, 0xAA, 0x08, 0x71, 0xDB, 0xD8, 0x2B, 0x03}));

  // Ten values are set, but the reply carries eleven, in bytes 4 to 14; the last one is 0. The sum
  // follows at byte 15.
  amp.SetNav({1, 2, 3, 4, 5, 6, 7, 8, 9, 10});
  Feed(amp, Short(CMD_READ_NAV));
  const Bytes nav = Drain(amp);
  ASSERT_EQ(nav.size(), 17u);
  EXPECT_EQ((Bytes(nav.begin() + 4, nav.begin() + 15)), (Bytes{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 0}));
  EXPECT_EQ(GetLE16(&nav[15]), Sum16(nav.data(), 15));
}

TEST(EmulatorReplies, MixerReplyAfterSetMixAndOnDemand) {
  EmulatedAmplifier amp;
  amp.SendMixerReply();  // factory: channel 4 takes input 0, channel 5 input 1
  EXPECT_EQ(Drain(amp), (Bytes{0x55, 0xAA, 0x08, 0x68, 0x00, 0x9C, 0x9C, 0x00}));
  // The reply gives one signed byte for each mixer input: bytes 4 and 5 are inputs 0 and 1 of
  // channel 4, bytes 6 and 7 those of channel 5. Setting input 1 of channel 4 to -6 therefore
  // changes byte 5 from 9C to FA.
  Feed(amp, CmdValue(CMD_SET_MIX, 1, 4, -6));
  EXPECT_EQ(Drain(amp), (Bytes{0x55, 0xAA, 0x08, 0x68, 0x00, 0xFA, 0x9C, 0x00}));
  Feed(amp, CmdValue(CMD_SET_MIX, 1, 3, -6));  // no such mixer input: no reply
  EXPECT_FALSE(amp.HasInputReport());
  EXPECT_EQ(amp.RepliesSent(ReplyKind::Mixer), 2u);
}

// The version text: the model prefix at bytes 4-7, the model code from byte 12 (padded with
// 'X'), and the sum of all bytes before it.
void ExpectVersionReply(const Bytes& r, std::size_t len, const std::string& code) {
  // A wrong length ends only this helper, not the test that called it, but it keeps the fixed
  // offsets below from reading past the reply. The length must be 34 or 29 according to the form,
  // and byte 2 must state the same number.
  ASSERT_EQ(r.size(), len);
  EXPECT_EQ(r[0], 0x55);
  EXPECT_EQ(r[1], 0xAA);
  EXPECT_EQ(r[2], len);
  EXPECT_EQ(r[3], 'V');
  EXPECT_EQ(std::string(r.begin() + 4, r.begin() + 8), "KSV5");
  EXPECT_EQ(std::string(r.begin() + 12, r.begin() + 12 + static_cast<std::ptrdiff_t>(code.size())), code);
  EXPECT_EQ(r[12 + code.size()], 'X');
  EXPECT_EQ(GetLE16(&r[len - 2]), Sum16(r.data(), len - 2));
}

TEST(EmulatorReplies, VersionReplyInBothFormsWithTheModelCode) {
  struct Case {
    VersionReplyForm form;
    std::size_t len;
    std::string code;
  };
  // The codes of five characters matter as much as those of six: the padding has to start right
  // after the code and not at a fixed place.
  for (const Case& c : std::vector<Case>{{VersionReplyForm::Long, 34, "TQ2562"},
                                          {VersionReplyForm::Short, 29, "TQ2562"},
                                          {VersionReplyForm::Long, 34, "TQ2561"},
                                          {VersionReplyForm::Short, 29, "TQ258"},
                                          {VersionReplyForm::Long, 34, "TQ375"}}) {
    SCOPED_TRACE(c.code + " " + std::to_string(c.len));
    EmulatedAmplifier amp;
    ASSERT_TRUE(amp.SetModelCode(c.code));
    amp.SetVersionForm(c.form);
    amp.SendVersionReply();
    ExpectVersionReply(Drain(amp), c.len, c.code);
  }
}

TEST(EmulatorReplies, VersionRequestInHeartbeatFormIsAnswered) {
  EmulatedAmplifier amp;
  EXPECT_EQ(amp.ModelCode(), "TQ2562");
  // The request has the length and command of a heartbeat, but FF FF 56 where the signature goes
  // and 00 at the end. The amplifier must recognise it before it applies the rules for heartbeats,
  // which would leave it unanswered. The counts below show that it is not taken for a heartbeat as
  // well.
  Feed(amp, {0x55, 0xAA, 0x08, 0x13, 0xFF, 0xFF, 0x56, 0x00});
  ExpectVersionReply(Drain(amp), 34, "TQ2562");
  EXPECT_EQ(amp.RepliesSent(ReplyKind::Version), 1u);
  EXPECT_EQ(amp.RepliesSent(ReplyKind::Heartbeat), 0u);
}

TEST(EmulatorReplies, ModelCodesThatDoNotFitTheVersionTextAreRefused) {
  EmulatedAmplifier amp;
  // 'X' is the padding character, so a code that contains it could not be told from a shorter one
  // followed by padding. Ten characters are one too many: the longest code accepted below has nine
  // and fills bytes 12 to 20. A refused code leaves the old one in place.
  for (const std::string code : {"", "TQX1", "TQ-1", "ABCDEFGHIJ"}) {
    EXPECT_FALSE(amp.SetModelCode(code)) << code;
  }
  EXPECT_EQ(amp.ModelCode(), "TQ2562");
  EXPECT_TRUE(amp.SetModelCode("ABCDEFGHI"));
  amp.SendVersionReply();
  const Bytes r = Drain(amp);
  EXPECT_EQ(std::string(r.begin() + 12, r.begin() + 21), "ABCDEFGHI");
}

// --- Frequency codes ---------------------------------------------------------------------------

TEST(EmulatorCodeMode, ImageDumpAndBandFramesUseCodes) {
  EmulatedAmplifier amp;
  amp.SetFreqCodeMode(true);
  EXPECT_TRUE(amp.FreqCodeMode());
  const ChannelRecord& ch0 = amp.Image().ch[0];
  EXPECT_EQ(ch0.filter[5].freq, 204);  // 1 kHz
  for (int b = 0; b < FILTER_SLOT_COUNT; ++b) {
    EXPECT_GE(ch0.filter[b].freq, 1) << b;
    EXPECT_LE(ch0.filter[b].freq, 360) << b;
  }
  // Switching the mode converts the stored scenes and presets along with the live image. Otherwise
  // a later recall would bring hertz into an amplifier that reads its frequencies as codes.
  EXPECT_EQ(amp.SceneSlot(3).ch[2].filter[5].freq, 204);
  EXPECT_EQ(amp.GenrePreset(0).ch[2].filter[5].freq, 204);

  // The dump carries the codes; the console's detection would find code mode in it.
  Feed(amp, Short(CMD_READ_IMAGE));
  const Bytes dump = Drain(amp);
  ASSERT_EQ(dump.size(), IMAGE_FRAME_LEN);
  const ParamImage dumped = DecodeParamImage(&dump[4]);
  EXPECT_EQ(dumped.ch[3].filter[5].freq, 204);
  EXPECT_EQ(DetectFreqCodeMode(dumped, 0), 1);

  // A band frame's frequency is taken as a code, as it comes.
  Feed(amp, Band(CMD_SET_BAND, 2, 1, FilterRecord{0, 180, 10, 20}));
  EXPECT_EQ(amp.Image().ch[1].filter[2].freq, 180);
}

TEST(EmulatorCodeMode, ResetsWorkInCodes) {
  EmulatedAmplifier amp;
  amp.SetFreqCodeMode(true);
  // Moves band 5 away from its default, so that the 204 expected below can only come from the
  // reset. The EQ reset undoes this, which is why the same frame is sent again before the factory
  // reset.
  Feed(amp, Band(CMD_SET_BAND, 5, 0, FilterRecord{0, 100, 30, 50}));
  Feed(amp, Cmd(CMD_RESET_EQ, 0, 0, 1, 0));
  EXPECT_EQ(amp.Image().ch[0].filter[5].freq, 204);
  EXPECT_EQ(amp.Image().ch[0].filter[5].gain, 0);
  Feed(amp, Band(CMD_SET_BAND, 5, 0, FilterRecord{0, 100, 30, 50}));
  Feed(amp, Short(CMD_FACTORY_RESET));
  EXPECT_EQ(amp.Image().ch[0].filter[5].freq, 204);
  EXPECT_EQ(amp.SceneSlot(0).ch[0].filter[SLOT_LOW_PASS].freq, static_cast<std::uint16_t>(HzToCode(20000)));
}

TEST(EmulatorCodeMode, SwitchingBackGivesHertzAgain) {
  EmulatedAmplifier amp;
  amp.SetFreqCodeMode(true);
  amp.SetFreqCodeMode(false);
  for (int b = 0; b < EQ_BAND_COUNT; ++b) {
    const int hz = amp.Image().ch[0].filter[b].freq;
    // Going to a code and back rounds the frequency, so it returns close to its old value and not
    // always exactly. The tolerance is 2 percent plus 1 Hz: 21 Hz at 1 kHz. The extra hertz
    // matters for low bands, where 2 percent is less than one.
    EXPECT_NEAR(hz, BAND_DEFAULT_HZ[b], BAND_DEFAULT_HZ[b] * 0.02 + 1) << b;  // within a code step
  }
}

// --- Split policy and faults -------------------------------------------------------------------

TEST(EmulatorReports, SplitPolicyCutsRepliesCyclically) {
  struct Case {
    std::vector<std::size_t> chunks;
    std::vector<std::size_t> expectSizes;  // of the first reports of the dump
    std::size_t reports;
  };
  const std::vector<Case> cases = {
      {{31}, {31, 31}, 23},           // 22 x 31 + 29
      {{5}, {5, 5, 5}, 143},          // 142 x 5 + 1
      {{1, 30}, {1, 30, 1, 30}, 46},  // 23 pairs of 31 bytes
      {{1}, {1, 1}, 711},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.chunks));
    EmulatedAmplifier amp;
    ASSERT_TRUE(amp.SetSplitPolicy(c.chunks));
    amp.SendImageDump();
    const std::vector<Bytes> payloads = DrainPayloads(amp);
    // All the counts come from the 711 bytes of the dump. With {1, 30}, 22 full pairs carry 682
    // bytes and the last pair takes the other 29 as 1 and 28, which makes 46 reports. The size of
    // each reply's last report is whatever is left over.
    ASSERT_EQ(payloads.size(), c.reports);
    for (std::size_t i = 0; i < c.expectSizes.size(); ++i)
      EXPECT_EQ(payloads[i].size(), c.expectSizes[i]) << i;
    Bytes joined;
    for (const Bytes& p : payloads) joined.insert(joined.end(), p.begin(), p.end());
    EXPECT_EQ(joined, ImageFrame(Factory()));
    EXPECT_EQ(amp.InputReportsSent(), c.reports);
  }
}

TEST(EmulatorReports, RepliesStartTheirOwnReportUnlessPacked) {
  // The three queries are 20 bytes and reach the amplifier in one report. Their replies of 6, 8
  // and 8 bytes would also fit into one report of 31, so three separate reports show that the
  // amplifier does not pack them unless told to.
  const Bytes queries = Concat({Short(CMD_PROBE), Heartbeat(), Short(CMD_READ_GATE)});
  EmulatedAmplifier single;
  Feed(single, queries);
  const std::vector<Bytes> separate = DrainPayloads(single);
  ASSERT_EQ(separate.size(), 3u);
  EXPECT_EQ(separate[0].size(), 6u);
  EXPECT_EQ(separate[1].size(), 8u);
  EXPECT_EQ(separate[2].size(), 8u);

  EmulatedAmplifier packed;
  ASSERT_TRUE(packed.SetSplitPolicy({10}, true));
  Feed(packed, queries);
  const std::vector<Bytes> shared = DrainPayloads(packed);
  ASSERT_EQ(shared.size(), 3u);  // 22 bytes as 10, 10, 2
  // Packed replies are cut as one stream: the first report holds the whole probe reply and the
  // first four bytes of the heartbeat reply. Whoever reads them cannot take a report for a
  // message.
  EXPECT_EQ(shared[0], (Bytes{0x55, 0xAA, 0x06, 0x12, 0x17, 0x01, 0x55, 0xAA, 0x08, 0x13}));
  EXPECT_EQ(shared[2].size(), 2u);
}

TEST(EmulatorReports, InvalidSplitPoliciesAreRefused) {
  EmulatedAmplifier amp;
  ASSERT_TRUE(amp.SetSplitPolicy({7}));
  // One bad size spoils the whole list, even behind good ones, as in {5, 0} and {31, 40}. A zero
  // would send reports that carry nothing, and 31 is the most a report can hold.
  for (const auto& bad : std::vector<std::vector<std::size_t>>{{}, {0}, {32}, {5, 0}, {31, 40}}) {
    EXPECT_FALSE(amp.SetSplitPolicy(bad)) << ::testing::PrintToString(bad);
  }
  amp.SendImageDump();
  EXPECT_EQ(DrainPayloads(amp)[0].size(), 7u);  // the last good policy holds
}

TEST(EmulatorFaults, SilentAmplifierAppliesButAnswersNothing) {
  EmulatedAmplifier amp;
  amp.SetSilent(true);
  // The recall comes before the mixer command on purpose: it replaces the whole image and would
  // wipe out the -6 checked below. It does wipe out the delay set before it, which is why that
  // delay is not checked.
  Feed(amp, Concat({Heartbeat(), Short(CMD_PROBE), Short(CMD_READ_IMAGE), CmdValue(CMD_SET_DELAY, 0, 2, 48),
                    Cmd(CMD_RECALL_SCENE, 0, 1, 0, 0), CmdValue(CMD_SET_MIX, 0, 4, -6)}));
  amp.SendVersionReply();
  EXPECT_FALSE(amp.HasInputReport());
  EXPECT_EQ(amp.Image().scene, 1);  // the recall was applied
  EXPECT_EQ(amp.Image().ch[4].mix[0], -6);
  // A reply that is held back is not counted as sent.
  EXPECT_EQ(amp.RepliesSent(ReplyKind::Heartbeat), 0u);
  EXPECT_EQ(amp.ReceivedFrames().size(), 6u);

  amp.SetSilent(false);
  Feed(amp, Heartbeat());
  // Eight bytes are one heartbeat reply, so the replies suppressed during the silence are dropped
  // and not sent later.
  EXPECT_EQ(Drain(amp).size(), 8u);
}

// Deaf, it hears nothing: no frame is applied or answered, the frames are kept apart as unheard,
// a frame it had partly heard when the spell began is lost, and the replies already on their way
// still go out. Hearing again, it takes frames from the next whole one on.
TEST(EmulatorFaults, DeafAmplifierHearsNothingAndAnswersNothing) {
  EmulatedAmplifier amp;
  const Bytes delay = CmdValue(CMD_SET_DELAY, 0, 2, 48);
  // The reply to this query is left in the queue on purpose. It is read only after the deaf spell
  // has begun, to show that the spell does not discard what was already on its way.
  Feed(amp, Short(CMD_READ_GATE));
  Feed(amp, Bytes(delay.begin(), delay.begin() + 4));  // the first half of a frame
  amp.SetDeaf(true);
  // The rest of the delay frame arrives during the spell. It has no header of its own, so it does
  // not appear among the unheard frames either; only the four whole frames sent next do.
  Feed(amp, Bytes(delay.begin() + 4, delay.end()));
  Feed(amp, Concat({Heartbeat(), Short(CMD_READ_IMAGE), CmdValue(CMD_SET_LEVEL, 0, 1, -20), Cmd(CMD_RECALL_SCENE, 0, 1, 0, 0)}));
  EXPECT_EQ(Drain(amp), BuildGateReply(-73, -75).bytes) << "only the reply on its way before";
  EXPECT_EQ(amp.Image().ch[2].delay, Factory().ch[2].delay);
  EXPECT_EQ(amp.Image().ch[1].level, Factory().ch[1].level);
  EXPECT_EQ(amp.Image().scene, 0);
  EXPECT_EQ(amp.ReceivedFrames().size(), 1u) << "the gate query alone";
  std::vector<std::uint8_t> unheard;
  for (const ConsoleFrame& f : amp.UnheardFrames()) unheard.push_back(f.command);
  EXPECT_EQ(unheard, (std::vector<std::uint8_t>{CMD_HEARTBEAT, CMD_READ_IMAGE, CMD_SET_LEVEL, CMD_RECALL_SCENE}));

  // The spell ends in the middle of a frame: its tail is worth nothing, the next frame counts.
  Feed(amp, Bytes(delay.begin(), delay.begin() + 4));
  amp.SetDeaf(false);
  Feed(amp, Concat({Bytes(delay.begin() + 4, delay.end()), CmdValue(CMD_SET_LEVEL, 0, 1, -20), Heartbeat()}));
  EXPECT_EQ(amp.Image().ch[2].delay, Factory().ch[2].delay);
  EXPECT_EQ(amp.Image().ch[1].level, -20);
  EXPECT_EQ(amp.RepliesSent(ReplyKind::Heartbeat), 1u);
}

TEST(EmulatorFaults, StrayBytesGoInFrontOfTheNextReplyOnly) {
  EmulatedAmplifier amp;
  // The two calls add up, in order, and the bytes share the report of the next reply: 3 stray
  // bytes and the 6 of the probe reply. The stray 0x55 is a false start for anyone looking for a
  // header.
  amp.QueueStrayBytes({0x00, 0x55});
  amp.QueueStrayBytes({0x13});
  Feed(amp, Short(CMD_PROBE));
  const std::vector<Bytes> first = DrainPayloads(amp);
  ASSERT_EQ(first.size(), 1u);
  EXPECT_EQ(first[0], (Bytes{0x00, 0x55, 0x13, 0x55, 0xAA, 0x06, 0x12, 0x17, 0x01}));
  Feed(amp, Short(CMD_PROBE));
  EXPECT_EQ(Drain(amp), (Bytes{0x55, 0xAA, 0x06, 0x12, 0x17, 0x01}));
}

TEST(EmulatorFaults, CorruptedSumHitsTheNextSummedReplyOnce) {
  EmulatedAmplifier amp;
  const Bytes gateReply = {0x55, 0xAA, 0x08, 0x71, 0xB7, 0xB5, 0xE4, 0x02};
  // The fault waits for a reply that has a sum: the heartbeat passes untouched and does not use it
  // up. The gate reply then goes out with the low byte of its sum raised from E4 to E5, and the
  // one after it is right again.
  amp.CorruptNextSum();
  Feed(amp, Heartbeat());  // carries no sum: goes out as it is
  EXPECT_EQ(Drain(amp), (Bytes{0x55, 0xAA, 0x08, 0x13, 0x4B, 0x35, 0x32, 0x00}));
  Feed(amp, Short(CMD_READ_GATE));
  Bytes bad = gateReply;
  bad[6] = 0xE5;
  EXPECT_EQ(Drain(amp), bad);
  Feed(amp, Short(CMD_READ_GATE));
  EXPECT_EQ(Drain(amp), gateReply);
}

TEST(EmulatorFaults, EveryDumpCanBeCorrupted) {
  EmulatedAmplifier amp;
  amp.SetCorruptEveryDump(true);
  for (int i = 0; i < 2; ++i) {
    Feed(amp, Short(CMD_READ_IMAGE));
    const Bytes dump = Drain(amp);
    ASSERT_EQ(dump.size(), IMAGE_FRAME_LEN);
    EXPECT_EQ(dump[710], FRAME_END);  // still framed, so the console reaches its sum check
    EXPECT_NE(GetLE16(&dump[708]), Sum16(dump.data(), 708));
  }
  // The fault applies to dumps only; another summed reply sent while it is on must still have a
  // right sum.
  Feed(amp, Short(CMD_READ_NAV));
  const Bytes nav = Drain(amp);
  EXPECT_EQ(GetLE16(&nav[15]), Sum16(nav.data(), 15));
  amp.SetCorruptEveryDump(false);
  amp.SendImageDump();
  EXPECT_EQ(Drain(amp), ImageFrame(Factory()));
}

TEST(EmulatorBridge, AcceptsOnlyTheExactConfigurationReport) {
  // The report starts out as all zeros and only its first six bytes are then filled in, so the
  // remaining bytes must be zero to be accepted.
  std::array<std::uint8_t, HID_REPORT_SIZE> good{};
  const std::array<std::uint8_t, 6> head = {0x00, 0xFF, 0xC7, 0x83, 0xCC, 0x30};
  std::copy(head.begin(), head.end(), good.begin());

  EmulatedAmplifier amp;
  EXPECT_TRUE(amp.OnBridgeConfig(good.data(), good.size()));
  EXPECT_EQ(amp.BridgeConfigCount(), 1u);

  // One bit is flipped at four places: inside the head (1), at its last byte (5), at the first
  // zero after it (6) and at the last byte of the 33-byte report (32). A check of the head alone
  // would let the last two through.
  for (std::size_t at : {std::size_t{1}, std::size_t{5}, std::size_t{6}, std::size_t{32}}) {
    auto bad = good;
    bad[at] ^= 0x01;
    EXPECT_FALSE(amp.OnBridgeConfig(bad.data(), bad.size())) << at;
  }
  EXPECT_FALSE(amp.OnBridgeConfig(good.data(), good.size() - 1));
  EXPECT_FALSE(amp.OnBridgeConfig(nullptr, good.size()));

  amp.SetBridgeRefuses(true);
  EXPECT_FALSE(amp.OnBridgeConfig(good.data(), good.size()));
  amp.SetBridgeRefuses(false);
  EXPECT_TRUE(amp.OnBridgeConfig(good.data(), good.size()));
  // Only accepted reports are counted: the first one and the one after the refusal was lifted.
  EXPECT_EQ(amp.BridgeConfigCount(), 2u);
}

TEST(EmulatorIdentity, SerialTellsInstancesApart) {
  EmulatedAmplifier a, b;
  b.SetSerial("second");
  EXPECT_FALSE(a.Serial().empty());
  EXPECT_NE(a.Serial(), b.Serial());
  // Two amplifiers are independent peers.
  Feed(a, CmdValue(CMD_SET_LEVEL, 0, 0, -10));
  // Each amplifier has an image of its own; a command to one must leave the other at its factory
  // level of 0.
  EXPECT_EQ(b.Image().ch[0].level, 0);
}

}  // namespace
