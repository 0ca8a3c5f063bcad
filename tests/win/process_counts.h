// What this process holds, counted from outside the code under test: kernel handles (Wine's
// GetProcessHandleCount says 0, so the system-wide handle list is filtered by process), threads
// (a Toolhelp snapshot) and GDI objects.
#pragma once

#include <windows.h>
#include <winternl.h>
#include <tlhelp32.h>

#include <cstdint>
#include <vector>

#include "framework/unique_handle.h"
#include "tests/win/controls_test_support.h"

namespace counts {

inline int KernelHandles() {
  // The system's handle list (information class 16): a count, then one entry per handle.
  struct Entry {
    ULONG ownerPid;
    BYTE objectType;
    BYTE flags;
    USHORT value;
    PVOID object;
    ACCESS_MASK access;
  };
  constexpr ULONG kSystemHandleInformation = 16;
  constexpr NTSTATUS kInfoLengthMismatch = static_cast<NTSTATUS>(0xC0000004L);
  using Query = NTSTATUS(NTAPI*)(ULONG, PVOID, ULONG, PULONG);
  const auto query = reinterpret_cast<Query>(reinterpret_cast<void*>(
      ::GetProcAddress(::GetModuleHandleW(L"ntdll.dll"), "NtQuerySystemInformation")));
  if (query == nullptr) return -1;
  std::vector<std::uint8_t> buffer(1 << 16);
  for (int attempt = 0; attempt < 16; ++attempt) {
    ULONG needed = 0;
    const NTSTATUS status = query(kSystemHandleInformation, buffer.data(), static_cast<ULONG>(buffer.size()), &needed);
    if (status == kInfoLengthMismatch) {
      buffer.resize(std::max<std::size_t>(buffer.size() * 2, needed + 4096));
      continue;
    }
    if (status < 0) return -1;
    const ULONG count = *reinterpret_cast<const ULONG*>(buffer.data());
    const auto* entries = reinterpret_cast<const Entry*>(buffer.data() + sizeof(void*));
    const std::size_t room = (buffer.size() - sizeof(void*)) / sizeof(Entry);
    const DWORD pid = ::GetCurrentProcessId();
    int mine = 0;
    for (ULONG i = 0; i < count && i < room; ++i) mine += entries[i].ownerPid == pid ? 1 : 0;
    return mine;
  }
  return -1;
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
