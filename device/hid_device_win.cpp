#include "device/hid_device.h"

#include <utility>

namespace {

// Manual-reset events: the overlapped I/O resets and sets its own, the stop stays set until
// the owner clears it, so that a reader that comes late still sees it.
HANDLE NewEvent(BOOL signalled) { return CreateEventW(nullptr, TRUE, signalled, nullptr); }

}  // namespace

HidDevice::HidDevice()
    : m_readEvent(NewEvent(TRUE)), m_writeEvent(NewEvent(TRUE)), m_stopEvent(NewEvent(FALSE)) {}

// The device is closed before its events go: the I/O its closing cancels waits on them.
HidDevice::~HidDevice() { Close(); }

bool HidDevice::Open(const char* path) {
  Close();
  UniqueHidHandle handle(HidOpen(path));
  if (!handle.Valid()) return false;
  m_handle = std::move(handle);
  m_path = path;
  return true;
}

void HidDevice::Close() {
  if (!m_handle.Valid()) return;
  m_handle.Reset();
  m_path.clear();
}

bool HidDevice::Present() const {
  std::uint16_t vendor = 0, product = 0;
  return IsOpen() && HidGetAttributes(m_handle.Get(), vendor, product) != 0;
}

void HidDevice::ReportLengths(int& inputLength, int& outputLength) const {
  HidGetReportLength(m_handle.Get(), inputLength, outputLength);
}

void HidDevice::SetTimeouts(int readMs, int writeMs) {
  HidSetTimeouts(m_handle.Get(), readMs, writeMs);
  m_writeTimeoutMs = g_writeTimeout;
}

bool HidDevice::ConfigureBridge() { return HidSetBridgeConfig(m_handle.Get()) != 0; }

int HidDevice::Write(const std::uint8_t* payload, std::size_t length) {
  if (!IsOpen()) {
    SetLastError(ERROR_INVALID_HANDLE);
    return 0;
  }
  return HidWriteReportWithin(m_handle.Get(), payload, length, m_writeEvent.Get(), m_writeTimeoutMs,
                              m_stopEvent.Get());
}

int HidDevice::Read(std::uint8_t* payload, std::size_t capacity, int& payloadLength) {
  if (!IsOpen()) {
    SetLastError(ERROR_INVALID_HANDLE);
    return 0;
  }
  return HidReadReport(m_handle.Get(), payload, capacity, payloadLength, m_readEvent.Get(),
                       m_stopEvent.Get());
}

void HidDevice::RequestStop() {
  // The event first: a read or write that starts after this line sees it. The cancellation
  // then ends one already waiting, and wakes backends that wait on something other than the
  // event.
  SetEvent(m_stopEvent.Get());
  HidCancelIo(m_handle.Get());
}

void HidDevice::ClearStop() { ResetEvent(m_stopEvent.Get()); }

bool HidDevice::StopRequested() const { return WaitForStop(0); }

bool HidDevice::WaitForStop(DWORD ms) const {
  return WaitForSingleObject(m_stopEvent.Get(), ms) == WAIT_OBJECT_0;
}
