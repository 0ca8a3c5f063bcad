#include "app/dialogs/fw_update.h"

#include <algorithm>
#include <array>

#include "app/main_dialog/mic.h"
#include "app/main_dialog/ui_wait.h"
#include "device/frames.h"
#include "app/main_dialog/console_state.h"
#include "device/version_text.h"
#include "framework/file.h"
#include "framework/file_dialog.h"
#include "framework/message_box.h"
#include "framework/message_entries.h"
#include "res/resource.h"

namespace {

constexpr wchar_t kNoDevice[] = L"设备尚未连接!";
constexpr wchar_t kVersionFailed[] = L"读版本号失败!";
constexpr wchar_t kMismatch[] = L"下载失败,软件与硬件版本不一致";
constexpr wchar_t kFileTooShort[] = L"固件文件不完整!";
constexpr wchar_t kFileNoPayload[] = L"固件文件只有文件头,没有可写入的固件!";
constexpr wchar_t kFileTooLong[] = L"固件文件过大!";
constexpr wchar_t kLoaderSilent[] = L"下载失败2";
constexpr wchar_t kHeaderRefused[] = L"下载失败3";
constexpr wchar_t kWriteFailed[] = L"写入失败！";
constexpr wchar_t kWritten[] = L"写入成功！";

constexpr wchar_t kFileExt[] = L"BIN";
constexpr wchar_t kFileInitialName[] = L"*.bin";
// The pattern takes no blank behind it: "*.bin " would match no file.
constexpr wchar_t kFileFilter[] = L"Bin Files (*.bin) |*.bin||";
constexpr DWORD kMaxPath = 32768;

// The receive log's bytes that each step clears before it listens.
constexpr std::size_t kLogClearRun = 100;
constexpr std::size_t kLogClearCommand = 60;
constexpr std::size_t kLogClearStep = 10;

// Waits, in milliseconds, and how often each answer is looked for.
constexpr DWORD kCommandWaitMs = 200;
constexpr int kCommandPolls = 30;
constexpr DWORD kCommandPollMs = 10;
constexpr int kHelloTries = 20;
constexpr DWORD kHelloWaitMs = 1000;
constexpr int kHelloPolls = 20;
constexpr DWORD kHelloPollMs = 200;
constexpr int kHeaderPolls = 20;
constexpr DWORD kHeaderPollMs = 200;
constexpr DWORD kAckPollMs = 5;
constexpr DWORD kAfterBlockMs = 2;
constexpr std::uint8_t kAckTaken = 0xFF;

bool EndsWith(const std::wstring& s, const wchar_t* suffix) {
  const std::wstring end(suffix);
  return s.size() >= end.size() && s.compare(s.size() - end.size(), end.size(), end) == 0;
}

std::string Utf8(const std::wstring& text) {
  if (text.empty()) return std::string();
  const int n = ::WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<std::size_t>(std::max(n, 0)), '\0');
  if (n > 0) ::WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), n, nullptr, nullptr);
  return out;
}

// The version text is bytes from the amplifier: each one is shown as the character of its value.
std::wstring Widen(const std::string& text) {
  std::wstring out;
  for (char c : text) out.push_back(static_cast<wchar_t>(static_cast<unsigned char>(c)));
  return out;
}

// The update writes the device itself, on this thread: the link's writer must have finished
// the frames it was given. That takes one write time-out at most, since the writer stops at the
// first write that fails.
void WaitForLinkWriter(CMic& console) { console.Link().WaitUntilWritten(); }

// Holds the console's link still (no transmit, heartbeat or polling) for as long as it lives.
class LinkHold {
 public:
  explicit LinkHold(CMic& console) {
    g_linkPaused = 1;
    g_txBusy = 1;
    WaitForLinkWriter(console);
  }
  ~LinkHold() {
    g_linkPaused = 0;
    g_txBusy = 0;
  }
  LinkHold(const LinkHold&) = delete;
  LinkHold& operator=(const LinkHold&) = delete;
};

// Device paths name the same device whatever the case of their letters.
bool SameDevicePath(const std::string& a, const std::string& b) {
  const auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; };
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [&](char x, char y) { return lower(x) == lower(y); });
}

bool LogStartsWith(const std::uint8_t* bytes, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i) {
    if (g_rxLog.At(i) != bytes[i]) return false;
  }
  return true;
}

}  // namespace

CFwUpdate::CFwUpdate(CMic& console) : CDialog(IDD_FW_UPDATE, &console), m_console(console) {}

const MessageMap& CFwUpdate::GetThisMessageMap() {
  static const MessageMap map(&CDialog::GetThisMessageMap(), {
      On::BnClicked(IDC_FW_RUN, &CFwUpdate::OnRunClicked),
      On::BnClicked(IDC_FW_RUN_UNCHECKED, &CFwUpdate::RunUpdate),
      On::BnClicked(IDC_FW_READ_VERSION, &CFwUpdate::OnReadVersionClicked),
      On::BnClicked(IDC_FW_CANCEL, &CFwUpdate::OnCancelButton),
      On::Close(&CFwUpdate::OnClose),
  });
  return map;
}

const MessageMap& CFwUpdate::GetMessageMap() const { return GetThisMessageMap(); }

BOOL CFwUpdate::OnInitDialog() {
  CDialog::OnInitDialog();
  m_progress = GetDlgItemAs<CProgressCtrl>(IDC_FW_PROGRESS);
  return TRUE;
}

void CFwUpdate::OnCancel() {}

void CFwUpdate::OnCancelButton() { EndDialog(IDCANCEL); }

void CFwUpdate::OnClose() {
  EndDialog(0);
  Default();
}

bool CFwUpdate::DeviceOpen() const { return m_console.Device().IsOpen(); }

void CFwUpdate::OnRunClicked() {
  // An amplifier that a failed download left in its loader answers no frame: only a download
  // brings it back, so an open device is all the update asks for.
  if (!DeviceOpen()) {
    AfxMessageBox(kNoDevice, MB_OK);
    return;
  }
  RunUpdate();
}

void CFwUpdate::OnReadVersionClicked() {
  g_linkPaused = 1;
  WaitForLinkWriter(m_console);
  ReadVersion();
  g_linkPaused = 0;
}

bool CFwUpdate::SendBytes(const std::uint8_t* bytes, std::size_t n) {
  if (!DeviceOpen()) {
    g_deviceFound = 0;
    return false;
  }
  g_deviceFound = 1;
  bool ok = true;
  ForEachReportChunk(bytes, n, [&](const std::uint8_t* chunk, std::size_t size) {
    if (m_console.Link().Device().Write(chunk, size) == 0) {
      g_deviceOk = 0;
      ok = false;
    }
  });
  return ok;
}

std::vector<std::uint8_t> CFwUpdate::SendVersionCommand() {
  g_rxLog.ResetIndex();
  g_rxLog.Clear(kLogClearRun);
  if (!DeviceOpen()) {
    AfxMessageBox(kNoDevice, MB_OK);
    return {};
  }
  TxBuffer frame{};
  const std::size_t n = BuildShortFrame(frame, VERSION_FORM_V);
  g_rxLog.Clear(kLogClearCommand);
  SendBytes(frame.data(), n);
  UiDelay(kCommandWaitMs);
  for (int poll = 0; poll < kCommandPolls; ++poll) {
    // The reply is complete when its length byte counts every byte logged.
    const int logged = g_rxLog.Length();
    for (int j = 0; logged > 1 && j + 2 < logged; ++j) {
      const auto at = static_cast<std::size_t>(j);
      if (g_rxLog.At(at) == FRAME_HEAD0 && g_rxLog.At(at + 1) == FRAME_HEAD1 && g_rxLog.At(at + 2) == logged) {
        std::vector<std::uint8_t> reply(static_cast<std::size_t>(logged));
        for (std::size_t i = 0; i < reply.size(); ++i) reply[i] = g_rxLog.At(i);
        g_rxLog.ResetIndex();
        return reply;
      }
    }
    UiDelay(kCommandPollMs);
  }
  return {};
}

bool CFwUpdate::ReadVersion() {
  m_versionText.clear();
  const std::vector<std::uint8_t> reply = SendVersionCommand();
  if (reply.empty()) return false;
  const std::optional<VersionText> version = FormatVersionReply(reply.data(), reply.size());
  if (!version) return false;
  m_versionText = version->text;
  SetDlgItemText(IDC_FW_VERSION, Widen(m_versionText));
  // The amplifier answers as itself: no loader of it waits.
  m_console.LoaderLeft().reset();
  return true;
}

bool CFwUpdate::TakeVersionOfLoaderLeftWaiting() {
  std::optional<LoaderLeftWaiting>& left = m_console.LoaderLeft();
  if (!left) return false;
  // The amplifier has answered as itself since: its loader no longer waits.
  if (g_deviceOk != 0) {
    left.reset();
    return false;
  }
  // Another device may be another product, whatever its loader would take.
  if (!DeviceOpen() || !SameDevicePath(left->devicePath, m_console.Link().Path())) return false;
  m_versionText = left->versionText;
  return true;
}

void CFwUpdate::RunUpdate() {
  g_rxLog.ResetIndex();
  g_rxLog.Clear(kLogClearRun);
  const LinkHold hold(m_console);

  // The product check below needs the amplifier's version: without it another product's
  // firmware would pass. A loader that this console left waiting cannot give it: its firmware
  // gave it for the download that failed, on the same device.
  if (!ReadVersion() && !TakeVersionOfLoaderLeftWaiting()) {
    if (DeviceOpen()) AfxMessageBox(kVersionFailed, MB_OK);
    return;
  }
  if (LoadFile() != Step::Done) return;
  const std::string checkedVersion = m_versionText;
  const DownloadEnd end = Download();
  bool back = false;
  if (end == DownloadEnd::Acknowledged || end == DownloadEnd::LoaderSilent || end == DownloadEnd::HeaderRefused) {
    // Every block acknowledged says only that the loader took them: one whose file's header
    // stated more than the file carried still waits for the rest.
    back = AmplifierAnswersAgain();
  }
  // After a block went unacknowledged or a write failed, the loader may wait for bytes: a
  // version read now would only be counted as firmware, so none is sent. The link counts as
  // lost until the amplifier answers; a download can bring it back from its loader.
  if (!back) {
    m_console.MarkLinkLost();
    m_console.LoaderLeft() = LoaderLeftWaiting{m_console.Link().Path(), checkedVersion};
  }
  const wchar_t* message = kWriteFailed;
  if (end == DownloadEnd::LoaderSilent) message = kLoaderSilent;
  if (end == DownloadEnd::HeaderRefused) message = kHeaderRefused;
  if (end == DownloadEnd::Acknowledged && back) message = kWritten;
  AfxMessageBox(message, MB_OK);
}

CFwUpdate::DownloadEnd CFwUpdate::Download() {
  if (!EnterLoader()) return DownloadEnd::LoaderSilent;
  g_rxLog.ResetIndex();
  g_rxLog.Clear(kLogClearStep);
  if (!SendHeader()) return DownloadEnd::HeaderRefused;
  return WriteImage();
}

bool CFwUpdate::AmplifierAnswersAgain() {
  const LinkTime deadline = m_console.LinkNow() + FW_COMEBACK_LIMIT_MS;
  do {
    if (!DeviceOpen()) return false;
    if (ReadVersion()) return true;
  } while (m_console.LinkNow() < deadline);
  return false;
}

CFwUpdate::Step CFwUpdate::LoadFile() {
  CFileDialog dialog(TRUE, kFileExt, kFileInitialName, OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY, kFileFilter, this);
  dialog.m_ofn.nMaxFile = kMaxPath;
  if (dialog.DoModal() != IDOK) return Step::Stopped;
  const std::wstring path = dialog.GetPathName();
  SetDlgItemText(IDC_FW_PATH, path);

  if (!FirmwareMatchesVersion(Utf8(dialog.GetFileName()), m_versionText)) {
    AfxMessageBox(kMismatch, MB_OK);
    return Step::Failed;
  }
  if (::GetFileAttributesW(path.c_str()) == INVALID_FILE_ATTRIBUTES) return Step::Stopped;
  if (!EndsWith(path, L".bin") && !EndsWith(path, L".BIN")) return Step::Stopped;

  CFile file;
  if (!file.Open(path, CFile::modeRead | CFile::shareDenyWrite)) return Step::Stopped;
  const std::uint64_t length = file.GetLength();
  // Larger files are refused before anything is read.
  const std::size_t toRead = static_cast<std::size_t>(std::min<std::uint64_t>(length, FW_FILE_MAX_SIZE + 1));
  std::vector<std::uint8_t> bytes(toRead);
  std::size_t got = 0;
  for (UINT n = 1; n > 0 && got < bytes.size();) {
    n = file.Read(bytes.data() + got, static_cast<UINT>(bytes.size() - got));
    got += n;
  }
  if (got != bytes.size()) return Step::Stopped;
  switch (ParseFirmwareFile(bytes.data(), length > FW_FILE_MAX_SIZE ? FW_FILE_MAX_SIZE + 1 : got, m_firmware)) {
    case FirmwareFileCheck::Ok:
      return Step::Done;
    case FirmwareFileCheck::TooShort:
      AfxMessageBox(kFileTooShort, MB_OK);
      return Step::Failed;
    case FirmwareFileCheck::NoPayload:
      AfxMessageBox(kFileNoPayload, MB_OK);
      return Step::Failed;
    case FirmwareFileCheck::TooLong:
      AfxMessageBox(kFileTooLong, MB_OK);
      return Step::Failed;
  }
  return Step::Failed;
}

bool CFwUpdate::AwaitAnswer(const std::uint8_t* answer, std::size_t n, int polls, DWORD pollMs) {
  for (int poll = 0; poll < polls; ++poll) {
    if (g_rxLog.Length() > 1) {
      if (LogStartsWith(answer, n)) return true;
      // Something else came in: listen again from the start.
      g_rxLog.ResetIndex();
      g_rxLog.Set(0, 0);
      g_rxLog.Set(1, 0);
    }
    UiDelay(pollMs);
  }
  return false;
}

bool CFwUpdate::EnterLoader() {
  for (int attempt = 0; attempt < kHelloTries; ++attempt) {
    g_rxLog.Clear(kLogClearStep);
    g_rxLog.ResetIndex();
    SendBytes(LOADER_HELLO.data(), LOADER_HELLO.size());
    UiDelay(kHelloWaitMs);
    if (AwaitAnswer(LOADER_HELLO.data(), LOADER_HELLO.size(), kHelloPolls, kHelloPollMs)) return true;
  }
  return false;
}

bool CFwUpdate::SendHeader() {
  std::array<std::uint8_t, LOADER_WRITE_MARKER.size() + FW_HEADER_SIZE> staged{};
  std::copy(LOADER_WRITE_MARKER.begin(), LOADER_WRITE_MARKER.end(), staged.begin());
  std::copy(m_firmware.header.begin(), m_firmware.header.end(), staged.begin() + LOADER_WRITE_MARKER.size());
  g_rxLog.Clear(kLogClearStep);
  g_rxLog.ResetIndex();
  SendBytes(staged.data(), staged.size());
  UiDelay(kHeaderPollMs);
  return AwaitAnswer(LOADER_MARKER_ANSWER.data(), LOADER_MARKER_ANSWER.size(), kHeaderPolls, kHeaderPollMs);
}

// Each byte of the payload is written once. The loader counts bytes and cannot tell a block
// sent again from the next one, so neither a slow acknowledge nor a failed write ever makes a
// block go out again.
CFwUpdate::DownloadEnd CFwUpdate::WriteImage() {
  g_rxLog.Clear(kLogClearRun);
  const std::size_t payload = m_firmware.payload.size();
  const int last = static_cast<int>(payload / FW_BLOCK_SIZE);
  if (m_progress != nullptr) {
    m_progress->SetRange32(0, last);
    m_progress->SetPos(0);
  }
  bool everyBlockAcknowledged = true;
  for (std::size_t block = 0; block < FirmwareBlockCount(payload); ++block) {
    const std::uint8_t* bytes = m_firmware.payload.data() + block * FW_BLOCK_SIZE;
    const std::size_t size = FirmwareBlockSize(payload, block);
    g_rxLog.Set(0, 0);
    g_rxLog.ResetIndex();
    for (std::size_t at = 0; at < size; at += FW_BLOCK_REPORT_BYTES) {
      const std::size_t n = std::min(FW_BLOCK_REPORT_BYTES, size - at);
      // Whether the loader got any of the report is unknown: the download ends here.
      if (!DeviceOpen() || m_console.Link().Device().Write(bytes + at, n) == 0) return DownloadEnd::WriteFailed;
    }
    if (!AwaitBlockAck()) everyBlockAcknowledged = false;
    UiDelay(kAfterBlockMs);
    if (m_progress != nullptr && m_progress->GetPos() < last) m_progress->OffsetPos(1);
  }
  return everyBlockAcknowledged ? DownloadEnd::Acknowledged : DownloadEnd::Unacknowledged;
}

bool CFwUpdate::AwaitBlockAck() {
  for (DWORD waited = 0; waited < FW_ACK_WAIT_LIMIT_MS; waited += kAckPollMs) {
    UiDelay(kAckPollMs);
    if (g_rxLog.Length() > 0) {
      g_rxLog.ResetIndex();
      if (g_rxLog.At(0) == LOADER_BLOCK_ACK) {
        g_rxLog.Set(0, kAckTaken);
        return true;
      }
    }
  }
  return false;
}
