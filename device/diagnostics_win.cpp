/*
 * Diagnostic helpers: a message box, a fixed probe report converted from hex text and written to
 * the device, and printf-style output to the debugger.
 */
#include "device/diagnostics_win.h"

#include <array>
#include <cstdarg>
#include <cstdint>

#include "base/unique_handle.h"
#include "device/hid_transport.h"
#include "device/legacy_frames.h"

// Has no owner window, and blocks the calling thread until it is dismissed.
void ShowDiagnosticBox(const wchar_t* text) { MessageBoxW(nullptr, text, L"提示", MB_OK); }

int SendHexProbe(HANDLE device, DiagnosticNotify notify) {
  std::array<std::uint8_t, HEX_PROBE_LEN> probe{};
  const std::size_t length = HexToBytes(HEX_PROBE_TEXT, probe.data(), probe.size());
  // Manual-reset and initially signalled; closed on every return path.
  const UniqueHandle event(CreateEventW(nullptr, TRUE, TRUE, nullptr));
  if (!event.Valid() || HidWriteReport(device, probe.data(), length, event.Get()) == 0) {
    // The callback is optional; the return value of 0 reports the failure either way.
    if (notify != nullptr) notify(PROBE_SEND_FAILED_TEXT);
    return 0;
  }
  return 1;
}

void DiagnosticPrint(const char* format, ...) {
  DiagnosticLine line;
  std::va_list args;
  va_start(args, format);
  FormatDiagnosticLine(line, format, args);
  va_end(args);
  OutputDebugStringA(line.data());
}
