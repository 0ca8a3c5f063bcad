// Scene files on disk, and closing the console (which offers to save one first).
#include <string>

#include "app/main_dialog/console_state.h"
#include "app/main_dialog/console_messages.h"
#include "app/main_dialog/mic.h"
#include "app/main_dialog/ui_wait.h"
#include "device/frames.h"
#include "device/scene_file.h"
#include "framework/file.h"
#include "framework/file_dialog.h"
#include "framework/message_box.h"

namespace {

constexpr wchar_t kCreateFailed[] = L"创建文件出错!";
constexpr wchar_t kWriteFailed[] = L"写入文件出错!";
constexpr wchar_t kNotSceneFile[] = L"不是此设备的文件!";
constexpr wchar_t kUnreadable[] = L"无法读取文件!";
constexpr wchar_t kEmpty[] = L"文件为空!";
constexpr wchar_t kDamaged[] = L"文件已损坏!";
constexpr wchar_t kUploaded[] = L"文件正确，已下载!";
constexpr wchar_t kAskSave[] = L"是否保存当前场景文件";

constexpr wchar_t kSceneExt[] = L"bin";
constexpr wchar_t kSceneSuffix[] = L".bin";
constexpr wchar_t kSceneSuffixUpper[] = L".BIN";
constexpr wchar_t kOpenFilter[] = L"*.bin|*.bin||";
constexpr wchar_t kTempSuffix[] = L".tmp";
// Longest path the wide file functions take.
constexpr DWORD kMaxPath = 32768;
// Half-second ticks to wait after the closing frame was written, so that the amplifier has it
// before the handle closes.
constexpr int kClosingTicks = 2;
constexpr DWORD kClosingPollMs = 10;

bool EndsWith(const std::wstring& s, const wchar_t* suffix) {
  const std::wstring end(suffix);
  return s.size() >= end.size() && s.compare(s.size() - end.size(), end.size(), end) == 0;
}

// Writes the whole file beside the target and only then puts it in the target's place, so
// that a failed save leaves the previous file as it was.
const wchar_t* WriteSceneFile(const std::wstring& path, const SceneFileBytes& bytes) {
  // A file the user made read-only is not to be replaced.
  const DWORD attributes = ::GetFileAttributesW(path.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) != 0) return kCreateFailed;
  const std::wstring temp = path + L"." + std::to_wstring(::GetCurrentProcessId()) + kTempSuffix;
  {
    CFile file;
    if (!file.Open(temp, CFile::modeCreate | CFile::modeWrite)) return kCreateFailed;
    if (!file.Write(bytes.data(), static_cast<UINT>(bytes.size()))) {
      file.Close();
      ::DeleteFileW(temp.c_str());
      return kWriteFailed;
    }
  }
  if (!CFile::Replace(temp, path)) {
    ::DeleteFileW(temp.c_str());
    return kCreateFailed;
  }
  return nullptr;
}

}  // namespace

bool CMic::SaveSceneFile() {
  // The default extension makes the dialog ask about overwriting the name that is written.
  CFileDialog dialog(FALSE, kSceneExt, nullptr, OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY, nullptr, nullptr);
  dialog.m_ofn.nMaxFile = kMaxPath;
  if (dialog.DoModal() != IDOK) return false;
  std::wstring path = dialog.GetPathName();
  if (!EndsWith(path, kSceneSuffix) && !EndsWith(path, kSceneSuffixUpper)) path += kSceneSuffix;

  const wchar_t* failure = WriteSceneFile(path, EncodeSceneFile(g_params));
  EnableWindow(TRUE);
  if (failure != nullptr) {
    MessageBox(failure, MESSAGE_CAPTION, MB_OK);
    return false;
  }
  m_sceneSaved = 1;
  return true;
}

void CMic::OpenSceneFile() {
  CFileDialog dialog(TRUE, nullptr, nullptr, OFN_FILEMUSTEXIST, kOpenFilter, this);
  dialog.m_ofn.nMaxFile = kMaxPath;
  if (dialog.DoModal() != IDOK) return;

  EnableWindow(FALSE);
  SceneFileBytes bytes{};
  std::size_t got = 0;
  const wchar_t* refusal = nullptr;
  {
    CFile file;
    if (!file.Open(dialog.GetPathName(), CFile::modeRead | CFile::shareDenyWrite)) {
      refusal = kUnreadable;
    } else {
      for (UINT n = 1; n > 0 && got < bytes.size();) {
        n = file.Read(bytes.data() + got, static_cast<UINT>(bytes.size() - got));
        got += n;
      }
    }
  }
  ParamImage image{};
  if (refusal == nullptr) {
    switch (DecodeSceneFile(bytes.data(), got, image)) {
      case SceneFileCheck::Ok: break;
      case SceneFileCheck::Empty: refusal = kEmpty; break;
      case SceneFileCheck::NotSceneFile: refusal = kNotSceneFile; break;
      case SceneFileCheck::Damaged: refusal = kDamaged; break;
    }
  }
  if (refusal != nullptr) {
    MessageBox(refusal, MESSAGE_CAPTION, MB_OK);
    EnableWindow(TRUE);
    return;
  }

  g_params = image;
  SanitizeImage(g_params, g_imageModes, m_mixOn);
  g_curChannel = 0;
  ShowChannel(g_curChannel);
  RefreshButtons();
  ShowChannelButtons();
  // Showing the channel let the panel's selection go: the current band is selected and its
  // number marked again at once, as after an image from the amplifier, and its gain box takes
  // the focus once the window takes input again.
  const auto band = static_cast<std::uint8_t>(m_curBand);
  HighlightBandNumber(band);
  SelectPanelSlot(band);
  if (g_deviceOk == 1) {
    QueueImageUpload();  // goes out with the next transmit tick, while the box is shown
    MessageBox(kUploaded, MESSAGE_CAPTION, MB_OK);
    // The loaded channels replace both sides of every pair: the link goes off behind the upload.
    if (m_linkLR != 0) OnBnClickedLink();
  }
  EnableWindow(TRUE);
  FocusBand(band);
}

void CMic::OnClose() {
  if (m_sceneSaved == 0) {
    const int answer = MessageBox(kAskSave, MESSAGE_CAPTION, MB_YESNOCANCEL);
    if (answer == IDCANCEL) return;
    // Closing without the file would lose the tuning the user wanted kept.
    if (answer == IDYES && !SaveSceneFile()) return;
  }
  QueueShortCmd(CMD_CLOSE);
  // The closing frame goes out behind what waits, as soon as the writer is free; whatever the
  // amplifier does, the window is let go by the deadline, a write it still holds given up.
  const LinkTime deadline = LinkNow() + LAST_FRAMES_LIMIT_MS;
  if (LetWaitingFramesOut(deadline)) {
    g_tickCount = 0;
    StartTickThread();
    while (g_tickCount < kClosingTicks && LinkNow() < deadline) UiDelay(kClosingPollMs);
  }
  Default();
}
