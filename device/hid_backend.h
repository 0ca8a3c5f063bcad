// What the HID transport needs from whatever stands behind a device handle: the operating
// system's HID stack, or an emulated amplifier. The transport's free functions (hid_transport.h)
// build and take apart the reports; a backend only moves whole 33-byte reports.
//
// Failures leave the reason in the Win32 last error, as the system calls do.
#pragma once

#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <string>

class HidBackend {
 public:
  HidBackend() = default;
  HidBackend(const HidBackend&) = delete;
  HidBackend& operator=(const HidBackend&) = delete;
  virtual ~HidBackend() = default;

  // The path of the memberIndex-th present HID interface. Past the last one: false with the
  // last error ERROR_NO_MORE_ITEMS, which is what ends a caller's enumeration.
  virtual bool DevicePath(DWORD memberIndex, std::string& path) = 0;

  // Opens a listed path (compared without regard to case, as Windows does) for overlapped
  // reading and writing; INVALID_HANDLE_VALUE on failure.
  virtual HANDLE Open(const char* path) = 0;
  // Cancels every read and write pending on the handle, so that their callers return, then
  // closes it. Returns the CloseHandle result.
  virtual BOOL Close(HANDLE device) = 0;
  // Cancels every read and write pending on the handle, so that their callers return; the
  // handle stays open.
  virtual void CancelIo(HANDLE device) = 0;

  // Fails once the device behind the handle has gone.
  virtual bool Attributes(HANDLE device, std::uint16_t& vendorId, std::uint16_t& productId) = 0;
  virtual bool NumInputBuffers(HANDLE device, ULONG& count) = 0;
  // One output report sent as a feature of the bridge, outside the report stream.
  virtual bool SetOutputReport(HANDLE device, const std::uint8_t* report, std::size_t length) = 0;

  // Reads one input report into report (HID_REPORT_SIZE bytes). Blocks until a report arrives,
  // the I/O on the handle is cancelled, or stop (a manual-reset event; null: none) is set; a stop
  // set before the read starts is seen by it, so a reader can never miss its owner's stop. A
  // stopped read fails with ERROR_OPERATION_ABORTED. event is the caller's, used for the
  // overlapped I/O.
  virtual bool ReadReport(HANDLE device, std::uint8_t* report, HANDLE event, HANDLE stop) = 0;
  // Writes one output report (HID_REPORT_SIZE bytes) and returns the number of bytes written,
  // 0 on failure. A write not completed within timeoutMs is cancelled and counts as failed;
  // INFINITE waits without limit. Like a read, a write ends when stop (null: none) is set,
  // before or while it waits, failing with ERROR_OPERATION_ABORTED.
  virtual DWORD WriteReport(HANDLE device, const std::uint8_t* report, HANDLE event,
                            DWORD timeoutMs, HANDLE stop) = 0;

  // Registers a window for WM_DEVICECHANGE notices of HID device interfaces arriving and
  // leaving. The registration lasts as long as the process.
  virtual bool RegisterNotification(HWND window) = 0;
};

// The device interface class of HID devices: every backend lists its devices and announces their
// arrival and removal under it.
GUID HidInterfaceGuid();

// The backend of the operating system's HID stack (SetupAPI, HID class driver).
HidBackend& SystemHidBackend();

// Selects the backend behind every transport function, process-wide; nullptr selects the
// system's. The backend must outlive its use: select another before destroying it.
void HidSetBackend(HidBackend* backend);
