// The owner of a SetupAPI device information set (base/unique_owner.h).
#pragma once

#include <windows.h>

#include <setupapi.h>

#include "base/unique_owner.h"

// A set of SetupDiGetClassDevs, which fails with INVALID_HANDLE_VALUE. The enumeration's callers
// decide by the last error of the call that failed whether to go on, so destroying the set on
// their way out leaves that error as it was.
struct DeviceInfoSetTraits {
  using Type = HDEVINFO;
  static HDEVINFO Invalid() { return INVALID_HANDLE_VALUE; }
  static bool IsValid(HDEVINFO set) { return set != INVALID_HANDLE_VALUE; }
  static bool Close(HDEVINFO set) {
    const DWORD error = ::GetLastError();
    const bool destroyed = ::SetupDiDestroyDeviceInfoList(set) != FALSE;
    ::SetLastError(error);
    return destroyed;
  }
};
using UniqueDeviceInfoSet = UniqueOwner<DeviceInfoSetTraits>;
