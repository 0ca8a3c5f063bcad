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
  // The USB side was plugged in again and re-enumerated, which resets it: a frame it had only
  // partly received and the replies it had not sent yet are gone. Settings stay.
  void ResetLink();

  // --- Identity -----------------------------------------------------------------------------
  // A free text that tells instances apart (the HID backend puts it into the device path).
  void SetSerial(std::string serial) { m_serial = std::move(serial); }
  const std::string& Serial() const { return m_serial; }
  // The model code of the version reply, 1..MODEL_CODE_MAX characters without 'X' or '-'
  // (those mark padding and separators in the version text). Returns false, changing
  // nothing, otherwise.
  bool SetModelCode(const std::string& code);
  const std::string& ModelCode() const { return m_modelCode; }
  void SetModelPrefix(const std::array<char, 4>& prefix) { m_modelPrefix = prefix; }
  void SetVersionForm(VersionReplyForm form) { m_versionForm = form; }
  // The signature this amplifier answers heartbeats for and echoes back.
  void SetSignature(const std::array<std::uint8_t, 3>& signature) { m_signature = signature; }

  // --- Frequency unit -----------------------------------------------------------------------
  // In code mode the image, the scene slots and the presets hold 1/36-octave codes for the
  // band and crossover frequencies, the dump carries codes and received band frames are taken
  // as codes. Switching converts everything held (the conversions are not exact inverses).
  void SetFreqCodeMode(bool on);
  bool FreqCodeMode() const { return m_codeMode; }

  // --- Values the replies carry -------------------------------------------------------------
  void SetDspStatus(std::uint8_t status) { m_dspStatus = status; }  // 1 = processor off
  void SetLevelReply(LevelReplyForm form, std::int16_t first, std::int16_t second);
  void SetGateThresholds(std::int8_t exit, std::int8_t entry);
  std::int8_t GateExit() const { return m_gateExit; }
  std::int8_t GateEntry() const { return m_gateEntry; }
  void SetNav(const NavSettingBytes& settings) { m_nav = settings; }
  const NavSettingBytes& Nav() const { return m_nav; }
  // Whether a recall or a factory reset is followed by the dump, unasked (default on).
  void SetDumpAfterRecall(bool on) { m_dumpAfterRecall = on; }

  // --- Firmware update ----------------------------------------------------------------------
  // The version reply to the firmware dialog's 'V' command: the 'V' form of SetVersionForm, or
  // the loader's 'U' form with this product name (at most LOADER_PRODUCT_NAME_LEN characters).
  void SetLoaderVersionForm(bool uForm, std::string productName = "KSV52B") {
    m_loaderUForm = uForm;
    m_productName = std::move(productName);
  }
  FirmwareLoader& Loader() { return m_loader; }
  const FirmwareLoader& Loader() const { return m_loader; }
  // The amplifier's time has come to nowMs (milliseconds, on the caller's clock): what it was
  // to send by then goes out (a loader's acknowledge that writing the block took this long).
  void PassTimeTo(std::int64_t nowMs);

  // --- Settings -----------------------------------------------------------------------------
  const ParamImage& Image() const { return m_image; }
  void SetImage(const ParamImage& image) { m_image = image; }  // taken in the current unit
  const ParamImage& SceneSlot(int slot) const;                // slot 0..5
  const ParamImage& GenrePreset(int index) const;             // index 0..7 (slots 16..23)
  bool Linked() const { return m_linked; }  // between CMD_LINK_COPY and CMD_UNLINK

  // --- Replies sent unasked -----------------------------------------------------------------
  void SendImageDump();
  void SendMixerReply();
  void SendVersionReply();

  // --- Split policy (see ReportQueue) -------------------------------------------------------
  bool SetSplitPolicy(const std::vector<std::size_t>& chunkSizes, bool packReplies = false) {
    return m_out.SetSplitPolicy(chunkSizes, packReplies);
  }

  // --- Faults -------------------------------------------------------------------------------
  // Silent: frames are still received and applied, but nothing is sent.
  void SetSilent(bool on) { m_silent = on; }
  // Deaf: nothing the console sends is heard, so nothing is applied or answered (a processor
  // restarting in a voltage dip, a bridge that passes nothing on). A frame partly heard when it
  // starts is lost; replies already on their way still go out.
  void SetDeaf(bool on);
  // The next reply that carries a sum goes out with a wrong one.
  void CorruptNextSum() { m_corruptNextSum = true; }
  void SetCorruptEveryDump(bool on) { m_corruptEveryDump = on; }
  // Bytes sent in front of the next reply, in its first report.
  void QueueStrayBytes(const std::vector<std::uint8_t>& bytes);
  void SetBridgeRefuses(bool on) { m_bridgeRefuses = on; }

  // --- Observation --------------------------------------------------------------------------
  // The console frames received, oldest first: at least the last RECEIVED_FRAMES_KEPT of them.
  static constexpr std::size_t RECEIVED_FRAMES_KEPT = 4096;
  const std::vector<ConsoleFrame>& ReceivedFrames() const { return m_received; }
  void ClearReceivedFrames() { m_received.clear(); }
  // The frames sent while it was deaf, which it never heard: read apart, for tests to count.
  const std::vector<ConsoleFrame>& UnheardFrames() const { return m_unheard; }
  void ClearUnheardFrames() { m_unheard.clear(); }
  std::size_t RejectedFrameCount() const { return m_reader.RejectedCount(); }
  std::size_t RejectedReportCount() const { return m_rejectedReports; }
  std::size_t RepliesSent(ReplyKind kind) const { return m_repliesSent[static_cast<std::size_t>(kind)]; }
  std::size_t InputReportsSent() const { return m_reportsSent; }
  std::size_t BridgeConfigCount() const { return m_bridgeConfigs; }  // accepted ones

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

  ParamImage m_image{};
  std::array<ParamImage, SCENE_SLOT_COUNT> m_scenes{};
  std::array<ParamImage, GENRE_PRESET_COUNT> m_presets{};
  bool m_codeMode = false;
  bool m_linked = false;

  std::string m_serial = "EMU0001";
  std::string m_modelCode = "TQ2562";
  std::array<char, 4> m_modelPrefix = MODEL_PREFIX;
  std::array<std::uint8_t, 3> m_signature = DEVICE_SIGNATURE;
  VersionReplyForm m_versionForm = VersionReplyForm::Long;

  std::uint8_t m_dspStatus = 0;
  LevelReplyForm m_levelForm = LevelReplyForm::Long;
  std::int16_t m_level1 = 0;
  std::int16_t m_level2 = 0;
  std::int8_t m_gateExit = 0;
  std::int8_t m_gateEntry = 0;
  NavSettingBytes m_nav{};
  bool m_dumpAfterRecall = true;

  bool m_silent = false;
  bool m_deaf = false;
  bool m_corruptNextSum = false;
  bool m_corruptEveryDump = false;
  std::vector<std::uint8_t> m_stray;
  bool m_bridgeRefuses = false;

  bool m_loaderUForm = false;
  std::string m_productName = "KSV52B";
  FirmwareLoader m_loader;

  ConsoleFrameReader m_reader;
  ReportQueue m_out;
  std::vector<ConsoleFrame> m_received;
  ConsoleFrameReader m_unheardReader;
  std::vector<ConsoleFrame> m_unheard;
  std::size_t m_rejectedReports = 0;
  std::array<std::size_t, REPLY_KIND_COUNT> m_repliesSent{};
  std::size_t m_reportsSent = 0;
  std::size_t m_bridgeConfigs = 0;
};
