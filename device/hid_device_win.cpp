#include "device/hid_device.h"

namespace {

// Manual-reset events: the overlapped I/O resets and sets its own, the stop stays set until
// the owner clears it, so that a reader that comes late still sees it.
HANDLE NewEvent(BOOL signalled) { return CreateEventW(nullptr, TRUE, signalled, nullptr); }

void CloseEvent(HANDLE& event) {
  if (event != nullptr) CloseHandle(event);
  event = nullptr;
}

}  // namespace

HidDevice::HidDevice()
    : m_readEvent(NewEvent(TRUE)), m_writeEvent(NewEvent(TRUE)), m_stopEvent(NewEvent(FALSE)) {}

HidDevice::~HidDevice() {
  Close();
  CloseEvent(m_readEvent);
  CloseEvent(m_writeEvent);
  CloseEvent(m_stopEvent);
}

bool HidDevice::Open(const char* path) {
  Close();
  const HANDLE handle = HidOpen(path);
  if (handle == INVALID_HANDLE_VALUE) return false;
  m_handle = handle;
  m_path = path;
  return true;
}

void HidDevice::Close() {
  if (m_handle == INVALID_HANDLE_VALUE) return;
  HidClose(m_handle);
  HidRelease(m_handle);
  m_handle = INVALID_HANDLE_VALUE;
  m_path.clear();
}

bool HidDevice::Present() const {
  std::uint16_t vendor = 0, product = 0;
  return IsOpen() && HidGetAttributes(m_handle, vendor, product) != 0;
}

void HidDevice::ReportLengths(int& inputLength, int& outputLength) const {
  HidGetReportLength(m_handle, inputLength, outputLength);
}

void HidDevice::SetTimeouts(int readMs, int writeMs) {
  m_readTimeoutMs = readMs;
  m_writeTimeoutMs = writeMs;
  HidSetTimeouts(m_handle, readMs, writeMs);
}

bool HidDevice::ConfigureBridge() { return HidSetBridgeConfig(m_handle) != 0; }

int HidDevice::Write(const std::uint8_t* payload, std::size_t length) {
  if (!IsOpen()) {
    SetLastError(ERROR_INVALID_HANDLE);
    return 0;
  }
  return HidWriteReport(m_handle, payload, length, m_writeEvent, m_stopEvent);
}

int HidDevice::Read(std::uint8_t* payload, std::size_t capacity, int& payloadLength) {
  if (!IsOpen()) {
    SetLastError(ERROR_INVALID_HANDLE);
    return 0;
  }
  return HidReadReport(m_handle, payload, capacity, payloadLength, m_readEvent, m_stopEvent);
}

void HidDevice::RequestStop() {
  // The event first: a read or write that starts after this line sees it. The cancellation
  // then ends one already waiting, and wakes backends that wait on something other than the
  // event.
  SetEvent(m_stopEvent);
  HidCancelIo(m_handle);
}

void HidDevice::ClearStop() { ResetEvent(m_stopEvent); }

bool HidDevice::StopRequested() const { return WaitForStop(0); }

bool HidDevice::WaitForStop(DWORD ms) const {
  return WaitForSingleObject(m_stopEvent, ms) == WAIT_OBJECT_0;
}
