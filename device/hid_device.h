// One open amplifier bridge, owned: the device handle, the events its reads and writes wait on
// (created once, with the object), the stop event that ends a blocked read, the time-outs and
// the path it was opened with. Everything goes through the transport's free functions, so the
// chosen backend stands behind it as behind them. The destructor closes the handle.
//
// Threads: one reader (the receive thread) may call Read and StopRequested while one writer
// writes; RequestStop may come from any thread. Open and Close belong to the owner, with no
// reader or writer running.
#pragma once

#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "base/unique_handle.h"
#include "device/hid_transport.h"
#include "device/report_port.h"

class HidDevice : public ReportPort {
 public:
  HidDevice();
  ~HidDevice();
  HidDevice(const HidDevice&) = delete;
  HidDevice& operator=(const HidDevice&) = delete;

  // Opens path for overlapped reading and writing, closing the handle still open first. False
  // on failure, with the Win32 last error set.
  bool Open(const char* path);
  // Cancels the I/O pending on the handle and closes it; nothing when no handle is open.
  void Close();
  bool IsOpen() const { return m_handle.Valid(); }
  HANDLE Handle() const { return m_handle.Get(); }
  // The path given to the last successful Open; empty when none is open.
  const std::string& Path() const { return m_path; }

  // False once the device has gone (its attributes can no longer be read).
  bool Present() const;
  // The driver's report lengths, as HidGetReportLength gives them.
  void ReportLengths(int& inputLength, int& outputLength) const;
  // Sets the transport's time-outs (g_readTimeout, g_writeTimeout); the write time-out recorded
  // there becomes this device's own, which every write of it is given.
  void SetTimeouts(int readMs, int writeMs);
  int WriteTimeoutMs() const { return m_writeTimeoutMs; }
  // Sends the bridge's fixed configuration report. False on failure.
  bool ConfigureBridge();

  // One report each, as HidWriteReport and HidReadReport, with this object's events; a write
  // gives up after this device's write time-out. Both return 0 at once, or as soon as it is
  // asked, once a stop has been requested.
  int Write(const std::uint8_t* payload, std::size_t length) override;
  int Read(std::uint8_t* payload, std::size_t capacity, int& payloadLength);

  // Asks the reader and the writer to stop: a read or write in progress returns, and so does
  // every one started until ClearStop, however the threads interleave.
  void RequestStop() override;
  void ClearStop();
  bool StopRequested() const;
  // Waits up to ms milliseconds for a stop; true when one was requested.
  bool WaitForStop(DWORD ms) const;

 private:
  UniqueHidHandle m_handle;
  std::string m_path;
  UniqueHandle m_readEvent;
  UniqueHandle m_writeEvent;
  UniqueHandle m_stopEvent;
  int m_writeTimeoutMs = 0;  // 0 or less: no limit
};
