// Owners of the system's handles (base/unique_owner.h), each named for what it holds and
// closed the way that kind is closed.
#pragma once

#include <windows.h>

#include "base/unique_owner.h"

// A kernel object: thread, process, event, mutex, file. Null and INVALID_HANDLE_VALUE both mean
// "no handle", since the system's calls fail with one or the other.
struct KernelHandleTraits {
  using Type = HANDLE;
  static HANDLE Invalid() { return nullptr; }
  static bool IsValid(HANDLE handle) { return handle != nullptr && handle != INVALID_HANDLE_VALUE; }
  static bool Close(HANDLE handle) { return ::CloseHandle(handle) != FALSE; }
};
using UniqueHandle = UniqueOwner<KernelHandleTraits>;

// A search of FindFirstFileW, which fails with INVALID_HANDLE_VALUE.
struct FindHandleTraits {
  using Type = HANDLE;
  static HANDLE Invalid() { return INVALID_HANDLE_VALUE; }
  static bool IsValid(HANDLE find) { return find != INVALID_HANDLE_VALUE; }
  static bool Close(HANDLE find) { return ::FindClose(find) != FALSE; }
};
using UniqueFindHandle = UniqueOwner<FindHandleTraits>;

// An opened registry key (never one of the predefined roots, which are not closed).
struct RegistryKeyTraits {
  using Type = HKEY;
  static HKEY Invalid() { return nullptr; }
  static bool IsValid(HKEY key) { return key != nullptr; }
  static bool Close(HKEY key) { return ::RegCloseKey(key) == ERROR_SUCCESS; }
};
using UniqueRegistryKey = UniqueOwner<RegistryKeyTraits>;

// A library loaded with LoadLibraryW.
using UniqueModule = UniqueOwner<NullIsNoneTraits<HMODULE, ::FreeLibrary>>;

// A hook of SetWindowsHookExW.
using UniqueWindowsHook = UniqueOwner<NullIsNoneTraits<HHOOK, ::UnhookWindowsHookEx>>;
