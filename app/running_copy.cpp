/*
 * Detects another running copy by a named mutex; the last error must be read straight after
 * creation.
 */
#include "app/link/device_list.h"
#include "app/quarn.h"

namespace {
constexpr wchar_t kRunningCopyMutex[] = L"HR700-A-TQ256";
}

HANDLE MarkRunningCopy() {
  g_secondInstance = 0;
  HANDLE mutex = CreateMutexW(nullptr, FALSE, kRunningCopyMutex);
  if (GetLastError() == ERROR_ALREADY_EXISTS) {
    g_secondInstance = 1;
  }
  return mutex;
}
