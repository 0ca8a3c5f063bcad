#include "emulator/amplifier.h"

#include <algorithm>

#include "emulator/genre_presets.h"
#include "emulator/image_units.h"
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

bool IsChannel(std::uint8_t ch) { return ch < CHANNEL_COUNT; }

// The first channel of a pair, or -1 for a number that names no pair.
int PairLeft(std::uint8_t pair) {
  if (pair < kPairFirst || pair > kPairLast) return -1;
  return (pair - kPairFirst) * 2;
}

std::int16_t Signed(std::uint16_t word) { return static_cast<std::int16_t>(word); }

// What CMD_LINK_COPY carries from one channel of a pair to the other.
void CopyLinkedChannel(const ChannelRecord& from, ChannelRecord& to) {
  to.filter = from.filter;
  to.eqBypass = from.eqBypass;
  to.level = from.level;
}

}  // namespace

EmulatedAmplifier::EmulatedAmplifier() {
  image_ = FactoryImageIn(false, 0);
  ResetSceneSlots(image_);
  for (int p = 0; p < GENRE_PRESET_COUNT; ++p) {
    presets_[p] = image_;
    ApplyGenreCurve(presets_[p], p);
  }
  gateExit_ = kFactoryGateExit;
  gateEntry_ = kFactoryGateEntry;
  level1_ = kDefaultSignalLevel;
  level2_ = kDefaultSignalLevel;
}

// --- The link -------------------------------------------------------------------------------

void EmulatedAmplifier::OnOutputReport(const std::uint8_t* payload, std::size_t length) {
  if (length > HID_MAX_PAYLOAD || (payload == nullptr && length > 0)) {
    ++rejectedReports_;
    return;
  }
  std::vector<std::uint8_t> loaderReply;
  if (loader_.OnReport(payload, length, loaderReply)) {
    // The loader's answers are raw bytes, not frames.
    if (!loaderReply.empty() && !silent_) out_.Push(std::move(loaderReply));
    return;
  }
  std::vector<ConsoleFrame> frames;
  reader_.Push(payload, length, frames);
  for (ConsoleFrame& frame : frames) {
    received_.push_back(std::move(frame));
    Apply(received_.back());
  }
  // A console left running sends a heartbeat every two seconds: keep the recent frames only.
  if (received_.size() > 2 * RECEIVED_FRAMES_KEPT) {
    received_.erase(received_.begin(), received_.end() - static_cast<std::ptrdiff_t>(RECEIVED_FRAMES_KEPT));
  }
}

bool EmulatedAmplifier::OnBridgeConfig(const std::uint8_t* report, std::size_t length) {
  if (bridgeRefuses_ || report == nullptr || length != HID_REPORT_SIZE) return false;
  if (!std::equal(BRIDGE_CONFIG_PREFIX.begin(), BRIDGE_CONFIG_PREFIX.end(), report)) return false;
  if (!std::all_of(report + BRIDGE_CONFIG_PREFIX.size(), report + length,
                   [](std::uint8_t b) { return b == 0; })) {
    return false;
  }
  ++bridgeConfigs_;
  return true;
}

bool EmulatedAmplifier::PopInputReport(std::array<std::uint8_t, HID_REPORT_SIZE>& report) {
  if (!out_.Pop(report)) return false;
  ++reportsSent_;
  return true;
}

bool EmulatedAmplifier::HasInputReport() const { return !out_.Empty(); }

// --- Settings -------------------------------------------------------------------------------

bool EmulatedAmplifier::SetModelCode(const std::string& code) {
  if (code.empty() || code.size() > MODEL_CODE_MAX) return false;
  if (code.find_first_of("X-") != std::string::npos) return false;
  modelCode_ = code;
  return true;
}

void EmulatedAmplifier::SetFreqCodeMode(bool on) {
  if (on == codeMode_) return;
  auto convert = on ? ImageFreqsToCodes : ImageFreqsToHz;
  convert(image_);
  for (ParamImage& s : scenes_) convert(s);
  for (ParamImage& p : presets_) convert(p);
  codeMode_ = on;
}

void EmulatedAmplifier::SetLevelReply(LevelReplyForm form, std::int16_t first, std::int16_t second) {
  levelForm_ = form;
  level1_ = first;
  level2_ = second;
}

void EmulatedAmplifier::SetGateThresholds(std::int8_t exit, std::int8_t entry) {
  gateExit_ = exit;
  gateEntry_ = entry;
}

const ParamImage& EmulatedAmplifier::SceneSlot(int slot) const {
  return scenes_.at(static_cast<std::size_t>(slot));
}

const ParamImage& EmulatedAmplifier::GenrePreset(int index) const {
  return presets_.at(static_cast<std::size_t>(index));
}

void EmulatedAmplifier::QueueStrayBytes(const std::vector<std::uint8_t>& bytes) {
  stray_.insert(stray_.end(), bytes.begin(), bytes.end());
}

// --- Replies --------------------------------------------------------------------------------

void EmulatedAmplifier::SendImageDump() { Send(ReplyKind::Image, BuildImageDump(image_)); }

void EmulatedAmplifier::SendMixerReply() { Send(ReplyKind::Mixer, BuildMixerReply(image_)); }

void EmulatedAmplifier::SendVersionReply() {
  Send(ReplyKind::Version, BuildVersionReply(modelPrefix_, modelCode_, versionForm_));
}

void EmulatedAmplifier::Send(ReplyKind kind, ReplyFrame reply) {
  if (silent_) return;
  const bool corruptDump = kind == ReplyKind::Image && corruptEveryDump_;
  if (reply.sumAt != NO_SUM && (corruptNextSum_ || corruptDump)) {
    std::uint8_t* sum = &reply.bytes[reply.sumAt];
    PutLE16(sum, static_cast<std::uint16_t>(GetLE16(sum) + 1));
    corruptNextSum_ = false;
  }
  if (!stray_.empty()) {
    reply.bytes.insert(reply.bytes.begin(), stray_.begin(), stray_.end());
    stray_.clear();
  }
  out_.Push(std::move(reply.bytes));
  ++repliesSent_[static_cast<std::size_t>(kind)];
}

// --- Commands -------------------------------------------------------------------------------

void EmulatedAmplifier::Apply(const ConsoleFrame& frame) {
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
      Send(ReplyKind::Nav, BuildNavReply(nav_));
      break;
    case CMD_READ_LEVEL:
      Send(ReplyKind::Level, BuildLevelReply(levelForm_, level1_, level2_));
      break;
    case CMD_READ_GATE:
      Send(ReplyKind::Gate, BuildGateReply(gateExit_, gateEntry_));
      break;
    case CMD_READ_IMAGE:
      SendImageDump();
      break;
    case CMD_FACTORY_RESET:
      FactoryReset();
      break;
    case REPLY_VERSION:  // the firmware dialog's version read
      if (loaderUForm_) {
        Send(ReplyKind::Version, BuildLoaderVersionReply(kLoaderDate, productName_, kLoaderVersion));
      } else {
        SendVersionReply();
      }
      break;
    default:  // CMD_CLOSE and anything unknown: recorded only
      break;
  }
}

void EmulatedAmplifier::ApplyHeartbeat(const std::vector<std::uint8_t>& f) {
  if (IsVersionRequest(f.data(), f.size())) {
    SendVersionReply();
    return;
  }
  if (std::equal(signature_.begin(), signature_.end(), f.begin() + 4)) {
    Send(ReplyKind::Heartbeat, BuildHeartbeatReply(signature_, dspStatus_));
  }
}

void EmulatedAmplifier::ApplyCmd(const std::vector<std::uint8_t>& f) {
  const std::uint8_t command = f[3];
  const std::uint8_t p1 = f[4];
  const std::uint8_t p2 = f[5];  // the channel in channel commands
  const std::uint8_t b6 = f[6];
  const std::uint8_t b7 = f[7];
  const std::uint16_t value = GetLE16(&f[6]);

  switch (command) {
    case CMD_SET_DELAY:
      if (IsChannel(p2)) image_.ch[p2].delay = value;
      break;
    case CMD_SET_LEVEL:
      if (IsChannel(p2)) image_.ch[p2].level = Signed(value);
      break;
    case CMD_SET_PHASE:
      if (IsChannel(p2)) image_.ch[p2].phase = b6;
      break;
    case CMD_SET_OUTPUT:
      if (IsChannel(p2)) image_.ch[p2].outputOn = b6;
      break;
    case CMD_SET_EQ_BYPASS:
      if (IsChannel(p2)) image_.ch[p2].eqBypass = b6;
      break;
    case CMD_RESET_EQ:
      if (IsChannel(p2)) ResetChannelEq(p2);
      break;
    case CMD_SET_LEVEL_PAIR: {
      // The pair number decides; the channel byte varies with the console's caller.
      const int left = PairLeft(p1);
      if (left >= 0) image_.ch[left].level = image_.ch[left + 1].level = Signed(value);
      break;
    }
    case CMD_SET_EQ_BYPASS_PAIR: {
      const int left = PairLeft(b6);
      if (left >= 0) image_.ch[left].eqBypass = image_.ch[left + 1].eqBypass = b7;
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
      image_.masterLevel = Signed(value);
      break;
    case CMD_SET_MASTER_OUTPUT:
      image_.masterOn = b6;
      break;
    case CMD_SAVE_SCENE:
      if (p2 < SCENE_SLOT_COUNT) {
        image_.scene = p2;
        scenes_[p2] = image_;
      }
      break;
    case CMD_RECALL_SCENE:
      Recall(p2);
      break;
    case CMD_LINK_COPY:
      if (b6 == kCopyLeftToRight || b6 == kCopyRightToLeft) {
        for (int left = 0; left < CHANNEL_COUNT; left += 2) {
          if (b6 == kCopyLeftToRight) {
            CopyLinkedChannel(image_.ch[left], image_.ch[left + 1]);
          } else {
            CopyLinkedChannel(image_.ch[left + 1], image_.ch[left]);
          }
        }
        linked_ = true;
      }
      break;
    case CMD_UNLINK:
      linked_ = false;
      break;
    case CMD_SET_GATE:
      gateExit_ = static_cast<std::int8_t>(b6);
      gateEntry_ = static_cast<std::int8_t>(b7);
      break;
    case CMD_SET_MIX:
      if ((p2 == kSubLeft || p2 == kSubRight) && p1 < kMixInputs) {
        image_.ch[p2].mix[p1] = Signed(value);
        SendMixerReply();
      }
      break;
    case CMD_SET_NAV:
      nav_[0] = b6;
      nav_[1] = b7;
      break;
    default:  // CMD_BUTTON3 and anything unknown: recorded only
      break;
  }
}

void EmulatedAmplifier::ApplyBand(const std::vector<std::uint8_t>& f) {
  const std::uint8_t command = f[3];
  const std::uint8_t slot = f[4];
  const std::uint8_t channel = f[5];
  if (slot >= FILTER_SLOT_COUNT) return;
  // Taken as it comes: in code mode the frequency is already a code.
  const FilterRecord record{GetLE16(&f[6]), GetLE16(&f[8]), GetLE16(&f[10]), Signed(GetLE16(&f[12]))};
  if (command == CMD_SET_BAND) {
    if (IsChannel(channel)) image_.ch[channel].filter[slot] = record;
  } else if (command >= CMD_SET_BAND_PAIR1 && command <= CMD_SET_BAND_PAIR3) {
    const int left = (command - CMD_SET_BAND_PAIR1) * 2;
    image_.ch[left].filter[slot] = record;
    image_.ch[left + 1].filter[slot] = record;
  }
}

void EmulatedAmplifier::ApplyImageUpload(const std::vector<std::uint8_t>& f) {
  image_ = DecodeParamImage(&f[4]);  // the console uploads in the amplifier's own unit
}

void EmulatedAmplifier::ResetChannelEq(int channel) {
  const ParamImage factory = FactoryImageIn(codeMode_, 0);
  ChannelRecord& ch = image_.ch[channel];
  std::copy_n(factory.ch[channel].filter.begin(), EQ_BAND_COUNT, ch.filter.begin());
  ch.mix = {MIX_ON, MIX_ON, MIX_ON, MIX_ON};
  if (channel == kSubLeft || channel == kSubRight) ch.mix[1] = MIX_OFF;
}

void EmulatedAmplifier::Recall(int slot) {
  if (slot < SCENE_SLOT_COUNT) {
    image_ = scenes_[slot];
  } else if (slot >= GENRE_PRESET_FIRST && slot < GENRE_PRESET_FIRST + GENRE_PRESET_COUNT) {
    // A preset changes the sound, not which scene slot is current.
    const std::uint16_t scene = image_.scene;
    image_ = presets_[slot - GENRE_PRESET_FIRST];
    image_.scene = scene;
  } else {
    return;
  }
  // The console switches its link off before a recall and does not tell the amplifier.
  linked_ = false;
  if (dumpAfterRecall_) SendImageDump();
}

void EmulatedAmplifier::ResetSceneSlots(const ParamImage& factory) {
  for (int s = 0; s < SCENE_SLOT_COUNT; ++s) {
    scenes_[s] = factory;
    scenes_[s].scene = static_cast<std::uint16_t>(s);
  }
}

void EmulatedAmplifier::FactoryReset() {
  image_ = FactoryImageIn(codeMode_, 0);
  ResetSceneSlots(image_);
  gateExit_ = kFactoryGateExit;
  gateEntry_ = kFactoryGateEntry;
  nav_ = {};
  linked_ = false;  // as with a recall, the console drops its link without a frame
  if (dumpAfterRecall_) SendImageDump();
}
