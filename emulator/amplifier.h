// An emulated amplifier: the amplifier's end of the console's HID link, speaking the whole
// frame protocol. It takes the payloads of the console's output reports, applies every
// command to its own parameter image, scene slots and genre presets, and answers in 33-byte
// input reports. Tests, and the console build that runs without hardware, use it in place of
// the USB device.
//
// Deterministic and single-threaded: no threads, timers or waits inside. Callers that share
// one instance between threads hold their own lock around every call.
//
// CMD_BUTTON3 and CMD_CLOSE are accepted and recorded in ReceivedFrames() and change no
// setting: the amplifier has nothing behind them.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "emulator/amplifier_replies.h"
#include "emulator/console_frame_reader.h"
#include "emulator/firmware_loader.h"
#include "device/param_image.h"
#include "device/protocol.h"
#include "emulator/report_queue.h"

// Replies the amplifier sends, for counting.
enum class ReplyKind : std::uint8_t { Probe, Heartbeat, Version, Image, Gate, Level, Mixer, Nav };
inline constexpr std::size_t REPLY_KIND_COUNT = 8;

class EmulatedAmplifier {
 public:
  // Factory image, hertz mode, a three-slope model ("TQ2562"), long version reply, gate
  // thresholds -73/-75 dB, a signal level of -60 dB in the long level reply.
  EmulatedAmplifier();

  // --- The link -----------------------------------------------------------------------------
  // console -> amplifier: the payload of one output report (0..31 bytes). A payload longer
  // than a report can carry is refused whole and counted in RejectedReportCount().
  void OnOutputReport(const std::uint8_t* payload, std::size_t length);
  // The bridge configuration report (33 bytes through HidD_SetOutputReport); true when
  // accepted: the exact bytes 00 FF C7 83 CC 30 and 27 zeros, and no refusal fault set.
  bool OnBridgeConfig(const std::uint8_t* report, std::size_t length);
  // amplifier -> console: the next 33-byte input report, if one waits.
  bool PopInputReport(std::array<std::uint8_t, HID_REPORT_SIZE>& report);
  bool HasInputReport() const;

  // --- Identity -----------------------------------------------------------------------------
  // A free text that tells instances apart (the HID backend puts it into the device path).
  void SetSerial(std::string serial) { serial_ = std::move(serial); }
  const std::string& Serial() const { return serial_; }
  // The model code of the version reply, 1..MODEL_CODE_MAX characters without 'X' or '-'
  // (those mark padding and separators in the version text). Returns false, changing
  // nothing, otherwise.
  bool SetModelCode(const std::string& code);
  const std::string& ModelCode() const { return modelCode_; }
  void SetModelPrefix(const std::array<char, 4>& prefix) { modelPrefix_ = prefix; }
  void SetVersionForm(VersionReplyForm form) { versionForm_ = form; }
  // The signature this amplifier answers heartbeats for and echoes back.
  void SetSignature(const std::array<std::uint8_t, 3>& signature) { signature_ = signature; }

  // --- Frequency unit -----------------------------------------------------------------------
  // In code mode the image, the scene slots and the presets hold 1/36-octave codes for the
  // band and crossover frequencies, the dump carries codes and received band frames are taken
  // as codes. Switching converts everything held (the conversions are not exact inverses).
  void SetFreqCodeMode(bool on);
  bool FreqCodeMode() const { return codeMode_; }

  // --- Values the replies carry -------------------------------------------------------------
  void SetDspStatus(std::uint8_t status) { dspStatus_ = status; }  // 1 = processor off
  void SetLevelReply(LevelReplyForm form, std::int16_t first, std::int16_t second);
  void SetGateThresholds(std::int8_t exit, std::int8_t entry);
  std::int8_t GateExit() const { return gateExit_; }
  std::int8_t GateEntry() const { return gateEntry_; }
  void SetNav(const NavSettingBytes& settings) { nav_ = settings; }
  const NavSettingBytes& Nav() const { return nav_; }
  // Whether a recall or a factory reset is followed by the dump, unasked (default on).
  void SetDumpAfterRecall(bool on) { dumpAfterRecall_ = on; }

  // --- Firmware update ----------------------------------------------------------------------
  // The version reply to the firmware dialog's 'V' command: the 'V' form of SetVersionForm, or
  // the loader's 'U' form with this product name (at most LOADER_PRODUCT_NAME_LEN characters).
  void SetLoaderVersionForm(bool uForm, std::string productName = "KSV52B") {
    loaderUForm_ = uForm;
    productName_ = std::move(productName);
  }
  FirmwareLoader& Loader() { return loader_; }
  const FirmwareLoader& Loader() const { return loader_; }

  // --- Settings -----------------------------------------------------------------------------
  const ParamImage& Image() const { return image_; }
  void SetImage(const ParamImage& image) { image_ = image; }  // taken in the current unit
  const ParamImage& SceneSlot(int slot) const;                // slot 0..5
  const ParamImage& GenrePreset(int index) const;             // index 0..7 (slots 16..23)
  bool Linked() const { return linked_; }  // between CMD_LINK_COPY and CMD_UNLINK

  // --- Replies sent unasked -----------------------------------------------------------------
  void SendImageDump();
  void SendMixerReply();
  void SendVersionReply();

  // --- Split policy (see ReportQueue) -------------------------------------------------------
  bool SetSplitPolicy(const std::vector<std::size_t>& chunkSizes, bool packReplies = false) {
    return out_.SetSplitPolicy(chunkSizes, packReplies);
  }

  // --- Faults -------------------------------------------------------------------------------
  // Silent: frames are still received and applied, but nothing is sent.
  void SetSilent(bool on) { silent_ = on; }
  // The next reply that carries a sum goes out with a wrong one.
  void CorruptNextSum() { corruptNextSum_ = true; }
  void SetCorruptEveryDump(bool on) { corruptEveryDump_ = on; }
  // Bytes sent in front of the next reply, in its first report.
  void QueueStrayBytes(const std::vector<std::uint8_t>& bytes);
  void SetBridgeRefuses(bool on) { bridgeRefuses_ = on; }

  // --- Observation --------------------------------------------------------------------------
  // The console frames received, oldest first: at least the last RECEIVED_FRAMES_KEPT of them.
  static constexpr std::size_t RECEIVED_FRAMES_KEPT = 4096;
  const std::vector<ConsoleFrame>& ReceivedFrames() const { return received_; }
  void ClearReceivedFrames() { received_.clear(); }
  std::size_t RejectedFrameCount() const { return reader_.RejectedCount(); }
  std::size_t RejectedReportCount() const { return rejectedReports_; }
  std::size_t RepliesSent(ReplyKind kind) const { return repliesSent_[static_cast<std::size_t>(kind)]; }
  std::size_t InputReportsSent() const { return reportsSent_; }
  std::size_t BridgeConfigCount() const { return bridgeConfigs_; }  // accepted ones

 private:
  void Apply(const ConsoleFrame& frame);
  void ApplyShort(std::uint8_t command);
  void ApplyHeartbeat(const std::vector<std::uint8_t>& f);
  void ApplyCmd(const std::vector<std::uint8_t>& f);
  void ApplyBand(const std::vector<std::uint8_t>& f);
  void ApplyImageUpload(const std::vector<std::uint8_t>& f);
  void ResetChannelEq(int channel);
  void Recall(int slot);
  void FactoryReset();
  void ResetSceneSlots(const ParamImage& factory);
  void Send(ReplyKind kind, ReplyFrame reply);

  ParamImage image_{};
  std::array<ParamImage, SCENE_SLOT_COUNT> scenes_{};
  std::array<ParamImage, GENRE_PRESET_COUNT> presets_{};
  bool codeMode_ = false;
  bool linked_ = false;

  std::string serial_ = "EMU0001";
  std::string modelCode_ = "TQ2562";
  std::array<char, 4> modelPrefix_ = MODEL_PREFIX;
  std::array<std::uint8_t, 3> signature_ = DEVICE_SIGNATURE;
  VersionReplyForm versionForm_ = VersionReplyForm::Long;

  std::uint8_t dspStatus_ = 0;
  LevelReplyForm levelForm_ = LevelReplyForm::Long;
  std::int16_t level1_ = 0;
  std::int16_t level2_ = 0;
  std::int8_t gateExit_ = 0;
  std::int8_t gateEntry_ = 0;
  NavSettingBytes nav_{};
  bool dumpAfterRecall_ = true;

  bool silent_ = false;
  bool corruptNextSum_ = false;
  bool corruptEveryDump_ = false;
  std::vector<std::uint8_t> stray_;
  bool bridgeRefuses_ = false;

  bool loaderUForm_ = false;
  std::string productName_ = "KSV52B";
  FirmwareLoader loader_;

  ConsoleFrameReader reader_;
  ReportQueue out_;
  std::vector<ConsoleFrame> received_;
  std::size_t rejectedReports_ = 0;
  std::array<std::size_t, REPLY_KIND_COUNT> repliesSent_{};
  std::size_t reportsSent_ = 0;
  std::size_t bridgeConfigs_ = 0;
};
