// The firmware update dialog: reads the amplifier's version, checks the chosen firmware file
// against it, wakes the loader, downloads the file block by block and waits for the amplifier to
// answer again. It works synchronously on the user-interface thread while the console's own link
// is held still.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "device/firmware_file.h"
#include "device/link_clock.h"
#include "framework/controls.h"
#include "framework/dialog.h"

class CMic;

// Once the loader has been woken, the amplifier may be left in it, deaf to the console: a
// download is done only when the amplifier answers as itself again (its version is read) within
// this time of the download's end, on the console's clock. Until it does, the link counts as lost.
inline constexpr LinkTime FW_COMEBACK_LIMIT_MS = 5000;

// The loader acknowledges a block once it has written it to flash, and erasing and writing a
// page can take hundreds of milliseconds. The download waits this long for each acknowledge, so
// that the next block does not come while the loader still writes the last one. A block whose
// acknowledge has not come by then is never sent again (the loader counts bytes and would take
// it for the next block): the download goes on with the next block, and cannot end in success.
// A loader that acknowledges nothing holds the download up this long a block at most.
inline constexpr DWORD FW_ACK_WAIT_LIMIT_MS = 1000;

class CFwUpdate : public CDialog {
 public:
  explicit CFwUpdate(CMic& console);

  BOOL OnInitDialog() override;
  // Esc keeps the dialog open: only the cancel button and the window's close button end it.
  void OnCancel() override;

  void OnRunClicked();  // "更新固件": needs an open device, not an amplifier that answers
  void RunUpdate();
  void OnReadVersionClicked();
  // True when a valid version reply came in (its text is then shown).
  bool ReadVersion();
  void OnCancelButton();
  void OnClose();

  static const MessageMap& GetThisMessageMap();
  const MessageMap& GetMessageMap() const override;

 private:
  // What each step returns.
  enum class Step { Done, Failed, Stopped };
  // How the loader's part of the update ended. Acknowledged: every block was written and
  // acknowledged; Unacknowledged: every block was written, not every one acknowledged.
  enum class DownloadEnd { LoaderSilent, HeaderRefused, WriteFailed, Unacknowledged, Acknowledged };

  // One loader command with its reply: the logged reply's bytes, empty when none came.
  std::vector<std::uint8_t> SendVersionCommand();
  // The version read got no answer: takes the version kept for an amplifier that this
  // console's failed download left in its loader, when that is the open device.
  bool TakeVersionOfLoaderLeftWaiting();
  Step LoadFile();
  // The loader's part of the update, from the hello on.
  DownloadEnd Download();
  // Reads the version until the amplifier answers, for FW_COMEBACK_LIMIT_MS at most.
  bool AmplifierAnswersAgain();
  bool EnterLoader();
  bool SendHeader();
  DownloadEnd WriteImage();
  // Waits up to FW_ACK_WAIT_LIMIT_MS for the block's acknowledge; true when it came.
  bool AwaitBlockAck();
  bool SendBytes(const std::uint8_t* bytes, std::size_t n);
  bool DeviceOpen() const;
  // Waits for the loader's answer bytes at the start of the receive log.
  bool AwaitAnswer(const std::uint8_t* answer, std::size_t n, int polls, DWORD pollMs);

  CMic& m_console;
  CProgressCtrl* m_progress = nullptr;
  std::string m_versionText;  // of this run's version read; empty when it failed
  FirmwareFile m_firmware;
};
