/*
 * Plays the amplifier's end of the link, driven by its caller alone. A report passes the deaf
 * check, then the firmware loader, and only what the loader leaves goes to the frame reader; each
 * frame that comes out is recorded, then applied to the held settings or answered. Frame replies
 * go through Send, which works the faults in, to m_out, where PopInputReport fetches them. The
 * live image, the scene slots and the presets share one frequency unit, told by m_codeMode, so
 * code that resets or replaces one of them must keep to that unit.
 */
#include "emulator/amplifier.h"

#include <algorithm>

#include "emulator/genre_presets.h"
#include "emulator/image_units.h"
#include "device/frame_layout.h"
#include "device/wire.h"

namespace {

// The amplifier's own noise-gate thresholds until the console sets them, in dB.
constexpr std::int8_t kFactoryGateExit = -73;
constexpr std::int8_t kFactoryGateEntry = -75;
constexpr std::int16_t kDefaultSignalLevel = -60;
// What the loader's 'U' version reply reports: built 2018-01-15, version 1.2.
constexpr std::array<std::uint8_t, 4> kLoaderDate = {20, 18, 1, 15};
constexpr std::uint8_t kLoaderVersion = 12;

// Channel pairs as the pair commands number them: 1 front, 2 rear, 3 sub.
constexpr std::uint8_t kPairFirst = 1;
constexpr std::uint8_t kPairLast = 3;
// CMD_LINK_COPY byte 6: the copy direction + 1.
constexpr std::uint8_t kCopyLeftToRight = 1;
constexpr std::uint8_t kCopyRightToLeft = 2;
constexpr int kSubLeft = 4;
constexpr int kSubRight = 5;
constexpr std::uint8_t kMixInputs = 2;  // the console sets inputs 0 and 1 of the sub channels

// Guards the channel index taken from a frame byte; a command that names no channel is dropped
// without a reply.
bool IsChannel(std::uint8_t ch) { return ch < CHANNEL_COUNT; }

// A console left running sends a heartbeat every two seconds: keep the recent frames only.
void KeepRecent(std::vector<ConsoleFrame>& frames) {
  // The list may grow to twice the limit before it is cut, so the costly erase at the front runs
  // once in about 4096 frames: at 8193 entries the newest 4096 stay.
  if (frames.size() > 2 * EmulatedAmplifier::RECEIVED_FRAMES_KEPT) {
    frames.erase(frames.begin(), frames.end() - static_cast<std::ptrdiff_t>(EmulatedAmplifier::RECEIVED_FRAMES_KEPT));
  }
}

// The first channel of a pair, or -1 for a number that names no pair.
int PairLeft(std::uint8_t pair) {
  // Pairs 1, 2 and 3 give channels 0, 2 and 4; the other channel of the pair is the next one.
  if (pair < kPairFirst || pair > kPairLast) return -1;
  return (pair - kPairFirst) * 2;
}

std::int16_t Signed(std::uint16_t word) { return static_cast<std::int16_t>(word); }

// What CMD_LINK_COPY carries from one channel of a pair to the other.
void CopyLinkedChannel(const ChannelRecord& from, ChannelRecord& to) {
  // Delay, phase, output switch and mix are not copied and stay each channel's own.
  to.filter = from.filter;
  to.eqBypass = from.eqBypass;
  to.level = from.level;
}

}  // namespace

// The scene slots and presets are copies of m_image, so the factory image has to be built first.
// It is built in hertz, which matches m_codeMode starting as false.
EmulatedAmplifier::EmulatedAmplifier() {
  m_image = FactoryImageIn(false, 0);
  ResetSceneSlots(m_image);
  for (int p = 0; p < GENRE_PRESET_COUNT; ++p) {
    m_presets[p] = m_image;
    ApplyGenreCurve(m_presets[p], p);
  }
  m_gateExit = kFactoryGateExit;
  m_gateEntry = kFactoryGateEntry;
  m_level1 = kDefaultSignalLevel;
  m_level2 = kDefaultSignalLevel;
}

// --- The link -------------------------------------------------------------------------------

void EmulatedAmplifier::OnOutputReport(const std::uint8_t* payload, std::size_t length) {
  // A null payload passes only with a length of 0.
  if (length > HID_MAX_PAYLOAD || (payload == nullptr && length > 0)) {
    ++m_rejectedReports;
    return;
  }
  // This test comes before the loader, so a deaf amplifier takes no firmware blocks either. The
  // unheard frames have their own reader, which keeps their partial bytes out of m_reader.
  if (m_deaf) {
    m_unheardReader.Push(payload, length, m_unheard);
    KeepRecent(m_unheard);
    return;
  }
  std::vector<std::uint8_t> loaderReply;
  // True means that the loader has taken the report, and the frame reader must not see it. The
  // loader's answers bypass Send, so they take no sum fault or stray bytes and are not counted in
  // RepliesSent().
  if (m_loader.OnReport(payload, length, loaderReply)) {
    // The loader's answers are raw bytes, not frames.
    if (!loaderReply.empty() && !m_silent) m_out.Push(std::move(loaderReply));
    return;
  }
  std::vector<ConsoleFrame> frames;
  m_reader.Push(payload, length, frames);
  for (ConsoleFrame& frame : frames) {
    // The frame is moved into the list first, so Apply must be given the stored one; the list is
    // trimmed only after the loop.
    m_received.push_back(std::move(frame));
    Apply(m_received.back());
  }
  KeepRecent(m_received);
}

// The loader's clock moves on even while the amplifier is deaf or silent. An answer that falls due
// in silence is lost, not kept for later.
void EmulatedAmplifier::PassTimeTo(std::int64_t nowMs) {
  std::vector<std::uint8_t> loaderReply;
  m_loader.PassTimeTo(nowMs, loaderReply);
  if (!loaderReply.empty() && !m_silent) m_out.Push(std::move(loaderReply));
}

void EmulatedAmplifier::SetDeaf(bool on) {
  // Setting the same state again must not cut a frame that is just arriving.
  if (on == m_deaf) return;
  m_deaf = on;
  // Whatever was cut by the start or the end of the spell is worth nothing.
  m_reader.DropPartialFrame();
  m_unheardReader.DropPartialFrame();
}

bool EmulatedAmplifier::OnBridgeConfig(const std::uint8_t* report, std::size_t length) {
  // The length is settled before the compares below, which read the report up to that length.
  if (m_bridgeRefuses || report == nullptr || length != HID_REPORT_SIZE) return false;
  if (!std::equal(BRIDGE_CONFIG_PREFIX.begin(), BRIDGE_CONFIG_PREFIX.end(), report)) return false;
  if (!std::all_of(report + BRIDGE_CONFIG_PREFIX.size(), report + length,
                   [](std::uint8_t b) { return b == 0; })) {
    return false;
  }
  ++m_bridgeConfigs;
  return true;
}

bool EmulatedAmplifier::PopInputReport(std::array<std::uint8_t, HID_REPORT_SIZE>& report) {
  if (!m_out.Pop(report)) return false;
  // Counted when fetched, so reports still waiting, or cleared by ResetLink, are not included.
  ++m_reportsSent;
  return true;
}

bool EmulatedAmplifier::HasInputReport() const { return !m_out.Empty(); }

// Stray bytes and a requested sum fault are not part of the link's state: they still wait for the
// next reply.
void EmulatedAmplifier::ResetLink() {
  m_reader.DropPartialFrame();
  m_out.Clear();
}

// --- Settings -------------------------------------------------------------------------------

bool EmulatedAmplifier::SetModelCode(const std::string& code) {
  if (code.empty() || code.size() > MODEL_CODE_MAX) return false;
  if (code.find_first_of("X-") != std::string::npos) return false;
  m_modelCode = code;
  return true;
}

void EmulatedAmplifier::SetFreqCodeMode(bool on) {
  // Converting twice would take codes for hertz or hertz for codes.
  if (on == m_codeMode) return;
  auto convert = on ? ImageFreqsToCodes : ImageFreqsToHz;
  convert(m_image);
  // Slots and presets are converted with the live image because a recall copies them into it
  // unconverted.
  for (ParamImage& s : m_scenes) convert(s);
  for (ParamImage& p : m_presets) convert(p);
  m_codeMode = on;
}

void EmulatedAmplifier::SetLevelReply(LevelReplyForm form, std::int16_t first, std::int16_t second) {
  m_levelForm = form;
  m_level1 = first;
  m_level2 = second;
}

void EmulatedAmplifier::SetGateThresholds(std::int8_t exit, std::int8_t entry) {
  m_gateExit = exit;
  m_gateEntry = entry;
}

// A negative slot becomes a huge index in the cast, so at() throws std::out_of_range for it as for
// one that is too high.
const ParamImage& EmulatedAmplifier::SceneSlot(int slot) const {
  return m_scenes.at(static_cast<std::size_t>(slot));
}

const ParamImage& EmulatedAmplifier::GenrePreset(int index) const {
  return m_presets.at(static_cast<std::size_t>(index));
}

// Bytes from several calls add up until a reply is sent; while the amplifier is silent they stay
// queued.
void EmulatedAmplifier::QueueStrayBytes(const std::vector<std::uint8_t>& bytes) {
  m_stray.insert(m_stray.end(), bytes.begin(), bytes.end());
}

// --- Replies --------------------------------------------------------------------------------

void EmulatedAmplifier::SendImageDump() { Send(ReplyKind::Image, BuildImageDump(m_image)); }

void EmulatedAmplifier::SendMixerReply() { Send(ReplyKind::Mixer, BuildMixerReply(m_image)); }

void EmulatedAmplifier::SendVersionReply() {
  Send(ReplyKind::Version, BuildVersionReply(m_modelPrefix, m_modelCode, m_versionForm));
}

void EmulatedAmplifier::Send(ReplyKind kind, ReplyFrame reply) {
  // Returning here leaves the one-shot faults unused and the reply uncounted.
  if (m_silent) return;
  const bool corruptDump = kind == ReplyKind::Image && m_corruptEveryDump;
  // A reply without a sum does not use up CorruptNextSum(); the request waits for one that has a
  // sum.
  if (reply.sumAt != NO_SUM && (m_corruptNextSum || corruptDump)) {
    std::uint8_t* sum = &reply.bytes[reply.sumAt];
    // One more is wrong for any sum, since 0xFFFF wraps to 0.
    PutLE16(sum, static_cast<std::uint16_t>(GetLE16(sum) + 1));
    m_corruptNextSum = false;
  }
  if (!m_stray.empty()) {
    // This must follow the sum fault: sumAt counts from the reply's own first byte, and bytes put
    // in front would shift it.
    reply.bytes.insert(reply.bytes.begin(), m_stray.begin(), m_stray.end());
    m_stray.clear();
  }
  m_out.Push(std::move(reply.bytes));
  ++m_repliesSent[static_cast<std::size_t>(kind)];
}

// --- Commands -------------------------------------------------------------------------------

void EmulatedAmplifier::Apply(const ConsoleFrame& frame) {
  // The handlers read fixed offsets without testing the length, so the form must match the bytes
  // the frame holds.
  switch (frame.form) {
    case FrameForm::Short:
      ApplyShort(frame.command);
      break;
    case FrameForm::Heartbeat:
      ApplyHeartbeat(frame.bytes);
      break;
    case FrameForm::Cmd:
      ApplyCmd(frame.bytes);
      break;
    case FrameForm::Band:
      ApplyBand(frame.bytes);
      break;
    case FrameForm::Image:
      ApplyImageUpload(frame.bytes);
      break;
  }
}

void EmulatedAmplifier::ApplyShort(std::uint8_t command) {
  switch (command) {
    case CMD_PROBE:
      Send(ReplyKind::Probe, BuildProbeReply());
      break;
    case CMD_READ_NAV:
      Send(ReplyKind::Nav, BuildNavReply(m_nav));
      break;
    case CMD_READ_LEVEL:
      Send(ReplyKind::Level, BuildLevelReply(m_levelForm, m_level1, m_level2));
      break;
    case CMD_READ_GATE:
      Send(ReplyKind::Gate, BuildGateReply(m_gateExit, m_gateEntry));
      break;
    case CMD_READ_IMAGE:
      SendImageDump();
      break;
    case CMD_FACTORY_RESET:
      FactoryReset();
      break;
    case REPLY_VERSION:  // the firmware dialog's version read
      // The loader's form is used for this short command only; a version request in heartbeat form
      // gets the 'V' form whatever m_loaderUForm says.
      if (m_loaderUForm) {
        Send(ReplyKind::Version, BuildLoaderVersionReply(kLoaderDate, m_productName, kLoaderVersion));
      } else {
        SendVersionReply();
      }
      break;
    default:  // CMD_CLOSE and anything unknown: recorded only
      break;
  }
}

void EmulatedAmplifier::ApplyHeartbeat(const std::vector<std::uint8_t>& f) {
  // A version request shares the heartbeat's form, so it is sorted out before the signature is
  // compared.
  if (IsVersionRequest(f.data(), f.size())) {
    SendVersionReply();
    return;
  }
  // A heartbeat with another signature gets no reply at all.
  if (std::equal(m_signature.begin(), m_signature.end(), f.begin() + HEARTBEAT_SIGNATURE_AT)) {
    Send(ReplyKind::Heartbeat, BuildHeartbeatReply(m_signature, m_dspStatus));
  }
}

void EmulatedAmplifier::ApplyCmd(const std::vector<std::uint8_t>& f) {
  const std::uint8_t command = f[FRAME_CMD_AT];
  const std::uint8_t p1 = f[CMD_P1_AT];
  const std::uint8_t p2 = f[CMD_P2_AT];  // the channel in channel commands
  const std::uint8_t b6 = f[CMD_VALUE_AT];
  const std::uint8_t b7 = f[CMD_VALUE_AT + 1];
  // The same two bytes as b6 and b7, low byte first: b6 = 0xC4 and b7 = 0xFF make 0xFFC4, which
  // Signed turns into -60.
  const std::uint16_t value = GetLE16(&f[CMD_VALUE_AT]);

  switch (command) {
    case CMD_SET_DELAY:
      if (IsChannel(p2)) m_image.ch[p2].delay = value;
      break;
    case CMD_SET_LEVEL:
      if (IsChannel(p2)) m_image.ch[p2].level = Signed(value);
      break;
    case CMD_SET_PHASE:
      if (IsChannel(p2)) m_image.ch[p2].phase = b6;
      break;
    case CMD_SET_OUTPUT:
      if (IsChannel(p2)) m_image.ch[p2].outputOn = b6;
      break;
    case CMD_SET_EQ_BYPASS:
      if (IsChannel(p2)) m_image.ch[p2].eqBypass = b6;
      break;
    case CMD_RESET_EQ:
      if (IsChannel(p2)) ResetChannelEq(p2);
      break;
    case CMD_SET_LEVEL_PAIR: {
      // The pair number decides; the channel byte varies with the console's caller.
      const int left = PairLeft(p1);
      if (left >= 0) m_image.ch[left].level = m_image.ch[left + 1].level = Signed(value);
      break;
    }
    // Unlike the level pair, the pair number is the first value byte here and the switch the
    // second.
    case CMD_SET_EQ_BYPASS_PAIR: {
      const int left = PairLeft(b6);
      if (left >= 0) m_image.ch[left].eqBypass = m_image.ch[left + 1].eqBypass = b7;
      break;
    }
    case CMD_RESET_EQ_PAIR: {
      const int left = PairLeft(b6);
      if (left >= 0) {
        ResetChannelEq(left);
        ResetChannelEq(left + 1);
      }
      break;
    }
    case CMD_SET_MASTER_LEVEL:
      m_image.masterLevel = Signed(value);
      break;
    case CMD_SET_MASTER_OUTPUT:
      m_image.masterOn = b6;
      break;
    case CMD_SAVE_SCENE:
      if (p2 < SCENE_SLOT_COUNT) {
        // The number is set before the copy, so the live image and the stored slot both name this
        // slot as current.
        m_image.scene = p2;
        m_scenes[p2] = m_image;
      }
      break;
    case CMD_RECALL_SCENE:
      Recall(p2);
      break;
    case CMD_LINK_COPY:
      if (b6 == kCopyLeftToRight || b6 == kCopyRightToLeft) {
        // The copy happens once. m_linked only records the state for Linked(): a later change to
        // one channel is not carried to the other here.
        for (int left = 0; left < CHANNEL_COUNT; left += 2) {
          if (b6 == kCopyLeftToRight) {
            CopyLinkedChannel(m_image.ch[left], m_image.ch[left + 1]);
          } else {
            CopyLinkedChannel(m_image.ch[left + 1], m_image.ch[left]);
          }
        }
        m_linked = true;
      }
      break;
    case CMD_UNLINK:
      m_linked = false;
      break;
    case CMD_SET_GATE:
      // The thresholds come as signed bytes: 0xB7 is 183 unsigned and -73 here.
      m_gateExit = static_cast<std::int8_t>(b6);
      m_gateEntry = static_cast<std::int8_t>(b7);
      break;
    case CMD_SET_MIX:
      if ((p2 == kSubLeft || p2 == kSubRight) && p1 < kMixInputs) {
        // The value is stored first because the reply is built from m_image; a refused channel or
        // input gets no reply.
        m_image.ch[p2].mix[p1] = Signed(value);
        SendMixerReply();
      }
      break;
    case CMD_SET_NAV:
      m_nav[0] = b6;
      m_nav[1] = b7;
      break;
    default:  // CMD_BUTTON3 and anything unknown: recorded only
      break;
  }
}

void EmulatedAmplifier::ApplyBand(const std::vector<std::uint8_t>& f) {
  const std::uint8_t command = f[FRAME_CMD_AT];
  const std::uint8_t slot = f[BAND_SLOT_AT];
  const std::uint8_t channel = f[BAND_CHANNEL_AT];
  // Both branches below index filter[slot], so this check serves single channels and pairs alike.
  if (slot >= FILTER_SLOT_COUNT) return;
  // Taken as it comes: in code mode the frequency is already a code.
  const FilterRecord record{GetLE16(&f[BAND_KIND_AT]), GetLE16(&f[BAND_FREQ_AT]), GetLE16(&f[BAND_Q_AT]),
                             Signed(GetLE16(&f[BAND_GAIN_AT]))};
  if (command == CMD_SET_BAND) {
    if (IsChannel(channel)) m_image.ch[channel].filter[slot] = record;
  } else if (command >= CMD_SET_BAND_PAIR1 && command <= CMD_SET_BAND_PAIR3) {
    // The three pair commands must have consecutive values: the first gives channel 0, the next 2,
    // the last 4. The channel byte is ignored for them.
    const int left = (command - CMD_SET_BAND_PAIR1) * 2;
    m_image.ch[left].filter[slot] = record;
    m_image.ch[left + 1].filter[slot] = record;
  }
}

void EmulatedAmplifier::ApplyImageUpload(const std::vector<std::uint8_t>& f) {
  // Replaces the whole live image, its scene number included; the stored scene slots stay as they
  // are, and no reply is sent.
  m_image = DecodeParamImage(&f[IMAGE_AT]);  // the console uploads in the amplifier's own unit
}

void EmulatedAmplifier::ResetChannelEq(int channel) {
  // Built in the current unit, so that codes and hertz do not mix within one channel.
  const ParamImage factory = FactoryImageIn(m_codeMode, 0);
  ChannelRecord& ch = m_image.ch[channel];
  // Only the first EQ_BAND_COUNT filter slots return to factory values; any behind them keep
  // theirs, as do level, delay, phase and bypass.
  std::copy_n(factory.ch[channel].filter.begin(), EQ_BAND_COUNT, ch.filter.begin());
  ch.mix = {MIX_ON, MIX_ON, MIX_ON, MIX_ON};
  // The two sub channels differ from the others in the second input, which is off for them.
  if (channel == kSubLeft || channel == kSubRight) ch.mix[1] = MIX_OFF;
}

void EmulatedAmplifier::Recall(int slot) {
  if (slot < SCENE_SLOT_COUNT) {
    // The copy brings its own slot number along, put there by ResetSceneSlots or by the save.
    m_image = m_scenes[slot];
  } else if (slot >= GENRE_PRESET_FIRST && slot < GENRE_PRESET_FIRST + GENRE_PRESET_COUNT) {
    // A preset changes the sound, not which scene slot is current.
    const std::uint16_t scene = m_image.scene;
    // With presets starting at slot 16, slot 18 takes m_presets[2]. The scene number has to be
    // read before this line overwrites it.
    m_image = m_presets[slot - GENRE_PRESET_FIRST];
    m_image.scene = scene;
  } else {
    // A number in neither range changes nothing: the link state stays and no dump follows.
    return;
  }
  // The console switches its link off before a recall and does not tell the amplifier.
  m_linked = false;
  // Sent last, so that the dump shows the recalled image.
  if (m_dumpAfterRecall) SendImageDump();
}

void EmulatedAmplifier::ResetSceneSlots(const ParamImage& factory) {
  for (int s = 0; s < SCENE_SLOT_COUNT; ++s) {
    m_scenes[s] = factory;
    // Without this, each slot would carry the factory image's number, and a recall would make the
    // wrong scene current.
    m_scenes[s].scene = static_cast<std::uint16_t>(s);
  }
}

// The genre presets need no reset, as no command writes to them. The frequency unit, the identity
// and the fault switches also stay as they are.
void EmulatedAmplifier::FactoryReset() {
  m_image = FactoryImageIn(m_codeMode, 0);
  // Copies m_image, so the line above must have renewed it already.
  ResetSceneSlots(m_image);
  m_gateExit = kFactoryGateExit;
  m_gateEntry = kFactoryGateEntry;
  m_nav = {};
  m_linked = false;  // as with a recall, the console drops its link without a frame
  if (m_dumpAfterRecall) SendImageDump();
}
