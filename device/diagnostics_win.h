// Diagnostic senders that nothing in the console calls: a probe frame written straight to the
// device from its hexadecimal text, and a formatted line for the debugger.
#pragma once

#include <windows.h>

#include <cstddef>

// The probe, as text: a short read-image frame.
inline constexpr char HEX_PROBE_TEXT[] = "55aa068800ff";
inline constexpr std::size_t HEX_PROBE_LEN = (sizeof HEX_PROBE_TEXT - 1) / 2;
inline constexpr wchar_t PROBE_SEND_FAILED_TEXT[] = L"发送数失败";

// Tells the user of a failure; the default shows a message box.
using DiagnosticNotify = void (*)(const wchar_t* text);
void ShowDiagnosticBox(const wchar_t* text);

// Writes the probe as one report on the device. 1 when it went out; 0 after notify was told
// PROBE_SEND_FAILED_TEXT.
int SendHexProbe(HANDLE device, DiagnosticNotify notify = ShowDiagnosticBox);

// Formats up to DIAGNOSTIC_TEXT_MAX characters, appends "\r\n" and hands the line to the
// debugger (OutputDebugStringA).
void DiagnosticPrint(const char* format, ...) __attribute__((format(printf, 1, 2)));
