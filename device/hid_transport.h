// The USB HID transport: free functions over device handles that find, open and close the
// amplifier's bridge, configure it, and move one 33-byte report at a time with overlapped I/O.
// INVALID_HANDLE_VALUE means that no device is open. Results are 1 for success and 0 for
// failure unless said otherwise.
//
// Which backend stands behind the handles (the system's HID stack or an emulated amplifier) is
// chosen with HidSetBackend (hid_backend.h); callers of these functions need not know.
#pragma once

#include <windows.h>

#include <cstddef>
#include <cstdint>

#include "base/unique_owner.h"

// Device path buffers of the enumeration, and the copy of the open device's path.
inline constexpr std::size_t HID_PATH_SIZE = 1024;
inline constexpr std::size_t HID_OPEN_PATH_SIZE = 512;
// Each read and write works in a zeroed local buffer of this size; the first HID_REPORT_SIZE
// bytes go to or come from the driver.
inline constexpr std::size_t HID_IO_BUFFER_SIZE = 512;

// Recorded by HidSetTimeouts. Writes give up after g_writeTimeout milliseconds (0 or less, as
// before the first HidSetTimeouts: no limit); reads wait until a report arrives or the handle
// is closed.
extern int g_readTimeout;
extern int g_writeTimeout;

// The transport keeps no per-device state: nothing to set up before an enumeration, nothing to
// release after a handle is closed.
void HidInit();
void HidRelease(HANDLE device);

void HidGetGuid(GUID& guid);

// Copies the path of the memberIndex-th present HID interface, with its terminating zero.
// Returns 0 when there is none, leaving the Win32 last error as the failing call set it:
// ERROR_NO_MORE_ITEMS once memberIndex is past the last interface. A path that does not fit
// the buffer is not listed (ERROR_INSUFFICIENT_BUFFER); ERROR_NOT_ENOUGH_MEMORY when the
// interface's details could not be held (the caller tells the user).
int HidGetDevicePath(DWORD memberIndex, char (&path)[HID_PATH_SIZE]);

HANDLE HidOpen(const char* path);
// Cancels the reads and writes pending on the handle (a blocked reader returns 0), then closes
// it. Returns the CloseHandle result.
int HidClose(HANDLE device);
// Cancels the reads and writes pending on the handle (a blocked reader returns 0); the handle
// stays open, so that a reader can be waited for before its handle goes away.
void HidCancelIo(HANDLE device);

// 0 once the device has gone; callers use it to test whether the device is still present.
int HidGetAttributes(HANDLE device, std::uint16_t& vendorId, std::uint16_t& productId);
// Both lengths receive the driver's number of input buffers plus one. Returns 0.
int HidGetReportLength(HANDLE device, int& inputLength, int& outputLength);
void HidSetTimeouts(HANDLE device, int readMs, int writeMs);
// Sends the bridge's fixed configuration report.
int HidSetBridgeConfig(HANDLE device);

// Reads one input report and copies as many payload bytes as its byte 1 states into payload,
// setting payloadLength. A stated length above the payload the report carries delivers zeros
// beyond it. Fails, leaving payloadLength as it was, when the read fails or is cancelled, when
// stop (a manual-reset event, optional) is set, before or while the read waits, or when the
// stated length exceeds capacity.
int HidReadReport(HANDLE device, std::uint8_t* payload, std::size_t capacity, int& payloadLength,
                  HANDLE event, HANDLE stop = nullptr);
// Writes one report: report id 0, the length, the payload (0..HID_MAX_PAYLOAD bytes), zeros.
// Returns the bytes written (HID_REPORT_SIZE), 0 on failure, on a longer payload, when the
// driver does not complete the write within g_writeTimeout, and when stop (a manual-reset event,
// optional) is set before or while the write waits.
int HidWriteReport(HANDLE device, const std::uint8_t* payload, std::size_t length, HANDLE event,
                   HANDLE stop = nullptr);
// The same with the caller's write time-out in place of g_writeTimeout (0 or less: no limit):
// for an owner that keeps its device's time-out itself.
int HidWriteReportWithin(HANDLE device, const std::uint8_t* payload, std::size_t length, HANDLE event,
                         int timeoutMs, HANDLE stop = nullptr);

// Registers the window for notices of HID device interfaces arriving and leaving
// (WM_DEVICECHANGE). Never undone.
int HidRegisterNotification(HWND window);

// Copies a path into the open device's path buffer. Returns 0, or ERANGE (leaving an empty
// string) when the path does not fit, or EINVAL when source is null.
int CopyDevicePath(char (&destination)[HID_OPEN_PATH_SIZE], const char* source);

// An open device of the transport: closed through HidClose, then released, when its owner goes.
struct HidHandleTraits {
  using Type = HANDLE;
  static HANDLE Invalid() { return INVALID_HANDLE_VALUE; }
  static bool IsValid(HANDLE device) { return device != INVALID_HANDLE_VALUE; }
  static bool Close(HANDLE device) {
    const bool closed = HidClose(device) != 0;
    HidRelease(device);
    return closed;
  }
};
using UniqueHidHandle = UniqueOwner<HidHandleTraits>;
