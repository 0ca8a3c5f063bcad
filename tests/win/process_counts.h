// What this process holds, counted from outside the code under test: kernel handles (Wine's
// GetProcessHandleCount says 0, so each handle value is asked after), threads (a Toolhelp
// snapshot) and GDI objects.
#pragma once

#include <windows.h>
#include <tlhelp32.h>

#include <cstdint>

#include "base/unique_handle.h"
#include "tests/win/controls_test_support.h"

namespace counts {

inline int KernelHandles() {
  // Each handle value is asked after on its own: the system's handle list would tell them all
  // at once, but Wine's server walks every process's table for it and now and then crashes
  // when another process is being set up or torn down meanwhile, taking every test running
  // with it. Handles are given out lowest free value first, so once a long run of values is
  // free no handle lies beyond it.
  constexpr std::uintptr_t kHandleStep = 4;
  constexpr std::uintptr_t kFreeRunAtTheEnd = 4096;
  int mine = 0;
  std::uintptr_t freeRun = 0;
  for (std::uintptr_t value = kHandleStep; freeRun < kFreeRunAtTheEnd; value += kHandleStep) {
    DWORD flags = 0;
    if (::GetHandleInformation(reinterpret_cast<HANDLE>(value), &flags)) {
      ++mine;
      freeRun = 0;
    } else {
      ++freeRun;
    }
  }
  return mine;
}

inline int Threads() {
  UniqueHandle snapshot(::CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0));
  if (!snapshot.Valid()) return -1;
  THREADENTRY32 entry{};
  entry.dwSize = sizeof(entry);
  const DWORD pid = ::GetCurrentProcessId();
  int mine = 0;
  for (BOOL more = ::Thread32First(snapshot.Get(), &entry); more; more = ::Thread32Next(snapshot.Get(), &entry)) {
    mine += entry.th32OwnerProcessID == pid ? 1 : 0;
  }
  return mine;
}

inline int GdiObjects() { return ctest::GdiObjectCount(); }

struct Snapshot {
  int handles = 0;
  int threads = 0;
  int gdi = 0;
};

inline Snapshot Take() { return Snapshot{KernelHandles(), Threads(), GdiObjects()}; }

}  // namespace counts
