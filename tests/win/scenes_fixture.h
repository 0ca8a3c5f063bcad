// The console fixture with what the menu's commands need: answers for the questions they ask,
// files chosen in place of the file dialogs, a scratch folder, and waits that end as soon as
// the emulated amplifier's answer has been read.
#pragma once

#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "app/main_dialog/ui_wait.h"
#include "base/unique_handle.h"
#include "device/scene_file.h"
#include "framework/dialog.h"
#include "framework/file.h"
#include "framework/file_dialog.h"
#include "tests/win/console_fixture.h"

// SetUp lays hooks over the base fixture so that a command sent through Command runs to its end
// unattended. Message boxes and file dialogs take their results from answers_ and chosen_, front
// first, and leave a record of what they showed, so a test fills these queues before it sends the
// command. A UI delay moves the time on with AdvanceTime, lets onDelay_ act and then waits for the
// amplifier's replies. TearDown removes the scratch folder last, once the base fixture is down.
class ScenesFixture : public ConsoleFixture {
 protected:
  void SetUp() override {
    ConsoleFixture::SetUp();
    SetMessageBoxHook([this](const std::wstring& text, const std::wstring& caption, UINT type) {
      messages_.push_back(text);
      captions_.push_back(caption);
      if (!answers_.empty()) {
        const int answer = answers_.front();
        answers_.pop_front();
        return answer;
      }
      // With no answer queued, a plain OK box gets IDOK and every other kind IDNO. The mask drops
      // the icon and default-button bits: MB_YESNO | MB_ICONQUESTION is 0x24, masks to 4 and so
      // gets IDNO.
      return (type & MB_TYPEMASK) == MB_OK ? IDOK : IDNO;
    });
    SetFileDialogHook([this](const CFileDialog& dialog) -> std::optional<std::wstring> {
      fileDialogs_.push_back({dialog.IsOpenDialog(), dialog.DefaultExt(), dialog.Filter()});
      if (chosen_.empty()) return std::nullopt;
      std::optional<std::wstring> path = chosen_.front();
      chosen_.pop_front();
      return path;
    });
    SetUiDelayHook([this](DWORD ms) {
      ++delays_;
      AdvanceTime(ms);
      // Runs before the wait, so that replies to whatever it sets off are waited for too.
      if (onDelay_) onDelay_(ms);
      WaitForReplies();
    });
    wchar_t temp[MAX_PATH] = {};
    GetTempPathW(MAX_PATH, temp);
    // The process id keeps test programs running side by side apart, the counter the tests within
    // one: the second test of process 812 gets quarn_scenes_812_1. GetTempPathW's result already
    // ends in a backslash.
    dir_ = std::wstring(temp) + L"quarn_scenes_" + std::to_wstring(GetCurrentProcessId()) + L"_" +
           std::to_wstring(counter_++);
    CreateDirectoryW(dir_.c_str(), nullptr);
  }

  void TearDown() override {
    // Set by single tests, not by SetUp; cleared here so that none reaches the next test.
    SetFileFaultHook({});
    SetModalDialogHook({});
    SetUiDelayHook({});
    HoldTicks(false);
    SetFileDialogHook({});
    ConsoleFixture::TearDown();
    RemoveTree(dir_);
  }

  // Waits, serving the messages other threads send (never posted ones, as the console's own
  // waits), until amplifier 0's answers are read. A console without a device waits for nothing.
  void WaitForReplies() {
    if (backend_.AmplifierCount() == 0 || !dialog_ || !Console().Device().IsOpen()) return;
    const auto answered = [this] { return !Console().Link().Writing() && backend_.RepliesTaken(0); };
    // At most 500 rounds of up to 5 ms, about 2.5 s; running out of rounds is not reported to the
    // caller.
    for (int round = 0; round < 500 && !answered(); ++round) {
      MSG msg;
      // The peek itself delivers the sent messages; its result does not matter.
      PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
      MsgWaitForMultipleObjects(0, nullptr, FALSE, 5, QS_SENDMESSAGE);
    }
  }

  void Command(UINT id) {
    Console().SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0);
    Pump();
  }

  std::wstring Path(const std::wstring& name) const { return dir_ + L"\\" + name; }

  // A file that cannot be opened reads as empty; Exists tells the two apart.
  static std::vector<std::uint8_t> ReadAll(const std::wstring& path) {
    std::vector<std::uint8_t> bytes;
    const UniqueHandle file(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
    if (!file.Valid()) return bytes;
    std::uint8_t buffer[4096];
    DWORD got = 0;
    while (ReadFile(file.Get(), buffer, sizeof buffer, &got, nullptr) && got > 0) bytes.insert(bytes.end(), buffer, buffer + got);
    return bytes;
  }

  static bool WriteAll(const std::wstring& path, const std::vector<std::uint8_t>& bytes) {
    const UniqueHandle file(CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
    if (!file.Valid()) return false;
    DWORD put = 0;
    // Empty content skips the write: put stays 0, equal to the size, and CREATE_ALWAYS has already
    // left an empty file.
    const BOOL ok = bytes.empty() || WriteFile(file.Get(), bytes.data(), static_cast<DWORD>(bytes.size()), &put, nullptr);
    return ok && put == bytes.size();
  }

  static std::vector<std::uint8_t> SceneFileOf(const ParamImage& image) {
    const SceneFileBytes file = EncodeSceneFile(image);
    return std::vector<std::uint8_t>(file.begin(), file.end());
  }

  static bool Exists(const std::wstring& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

  // The last frame amplifier 0 received, all its bytes.
  std::vector<std::uint8_t> LastFrame() {
    const std::vector<ConsoleFrame> frames = Frames(0);
    return frames.empty() ? std::vector<std::uint8_t>() : frames.back().bytes;
  }

  struct FileDialogSeen {
    bool open;
    std::wstring defaultExt;
    std::wstring filter;
  };

  std::deque<int> answers_;                    // message-box answers, in order
  std::deque<std::optional<std::wstring>> chosen_;  // file-dialog answers; none = Cancel
  std::vector<FileDialogSeen> fileDialogs_;
  std::vector<std::wstring> captions_;
  std::function<void(DWORD)> onDelay_;
  int delays_ = 0;
  std::wstring dir_;

 private:
  static void RemoveTree(const std::wstring& dir) {
    WIN32_FIND_DATAW found;
    UniqueFindHandle find(FindFirstFileW((dir + L"\\*").c_str(), &found));
    if (find.Valid()) {
      do {
        const std::wstring name = found.cFileName;
        // Following these two would recurse without end or climb out of the folder.
        if (name == L"." || name == L"..") continue;
        const std::wstring path = dir + L"\\" + name;
        // DeleteFileW refuses a read-only file.
        SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
        if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
          RemoveTree(path);
        } else {
          DeleteFileW(path.c_str());
        }
      } while (FindNextFileW(find.Get(), &found));
    }
    find.Reset();  // a folder still searched cannot be removed
    RemoveDirectoryW(dir.c_str());
  }

  static inline int counter_ = 0;
};
