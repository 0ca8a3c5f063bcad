// The files through which the tools' tests (tests/tools/*.py) and the Windows programs they run
// speak: a folder of the host named by QUARN_RUNNER_PROBE_DIR, reached through Wine's Z: drive.
// A program marks that it has got somewhere by making a file, and waits for the test's word by
// waiting for one, so that the events come in the order the test sets without any timing.
#pragma once

#include <windows.h>

#include <string>

#include "base/unique_handle.h"

namespace probe_files {

// Long enough for any run to reach its end; only a test that failed leaves a program waiting.
constexpr DWORD kWaitMs = 120000;
constexpr DWORD kPollMs = 10;

inline std::wstring EnvText(const wchar_t* name) {
  wchar_t text[MAX_PATH];
  const DWORD n = ::GetEnvironmentVariableW(name, text, MAX_PATH);
  return n > 0 && n < MAX_PATH ? std::wstring(text, n) : std::wstring();
}

// The folder with a separator at its end, or "" when the test named none.
inline std::wstring Dir() {
  const std::wstring dir = EnvText(L"QUARN_RUNNER_PROBE_DIR");
  return dir.empty() ? dir : L"Z:" + dir + L"/";
}

inline bool Exists(const std::wstring& path) {
  return ::GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

inline bool Make(const std::wstring& path) {
  const UniqueHandle file(
      ::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
  return file.Valid();
}

// True once the file is there; false when it did not come within kWaitMs.
inline bool WaitFor(const std::wstring& path) {
  for (DWORD waited = 0; !Exists(path); waited += kPollMs) {
    if (waited >= kWaitMs) return false;
    ::Sleep(kPollMs);
  }
  return true;
}

}  // namespace probe_files
