/*
 * Offers plain functions for finding, opening, reading and writing a HID device, and forwards the
 * device work to one replaceable backend object. Each forwarding call looks the backend up afresh,
 * so a handle opened under one backend reaches another after a swap. In between, the code checks
 * arguments, turns bool results into 1 or 0, and packs payloads into zero-filled report buffers
 * with a length byte. The write timeout is shared state: HidSetTimeouts stores it and
 * HidWriteReport reads it at each call.
 */
#include "device/hid_transport.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <new>
#include <string>

#include "device/hid_backend.h"
#include "device/protocol.h"

int g_readTimeout = 0;
// Zero or less selects INFINITE in WriteTimeoutMs, so HidWriteReport has no time limit until
// HidSetTimeouts gives a positive value.
int g_writeTimeout = 0;

namespace {

std::atomic<HidBackend*> g_backend{nullptr};

using IoBuffer = std::array<std::uint8_t, HID_IO_BUFFER_SIZE>;
static_assert(HID_IO_BUFFER_SIZE >= HID_REPORT_PAYLOAD_AT + HID_MAX_STATED_PAYLOAD,
              "a report's length byte must stay inside the buffer");

DWORD WriteTimeoutMs(int ms) { return ms > 0 ? static_cast<DWORD>(ms) : INFINITE; }

// Loads the pointer once, so the null test and the use see the same value even if HidSetBackend
// runs in between.
HidBackend& CurrentBackend() {
  HidBackend* backend = g_backend.load();
  return backend ? *backend : SystemHidBackend();
}

}  // namespace

// The backend is not owned here: it must outlive every call that may still use it. Null selects
// the system backend again.
void HidSetBackend(HidBackend* backend) { g_backend.store(backend); }

void HidInit() {}

void HidRelease(HANDLE) {}

void HidGetGuid(GUID& guid) { guid = HidInterfaceGuid(); }

int HidGetDevicePath(DWORD memberIndex, char (&path)[HID_PATH_SIZE]) {
  try {
    std::string found;
    if (!CurrentBackend().DevicePath(memberIndex, found)) return 0;
    // A path of exactly HID_PATH_SIZE characters is refused too, because its terminating zero
    // would not fit. On failure the caller's path stays untouched.
    if (found.size() >= HID_PATH_SIZE) {
      SetLastError(ERROR_INSUFFICIENT_BUFFER);
      return 0;
    }
    std::memcpy(path, found.c_str(), found.size() + 1);
    return 1;
  } catch (const std::bad_alloc&) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return 0;
  }
}

HANDLE HidOpen(const char* path) {
  if (path == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return INVALID_HANDLE_VALUE;
  }
  return CurrentBackend().Open(path);
}

int HidClose(HANDLE device) { return CurrentBackend().Close(device) ? 1 : 0; }

void HidCancelIo(HANDLE device) {
  if (device != INVALID_HANDLE_VALUE) CurrentBackend().CancelIo(device);
}

int HidGetAttributes(HANDLE device, std::uint16_t& vendorId, std::uint16_t& productId) {
  return CurrentBackend().Attributes(device, vendorId, productId) ? 1 : 0;
}

int HidGetReportLength(HANDLE device, int& inputLength, int& outputLength) {
  ULONG count = 0;
  CurrentBackend().NumInputBuffers(device, count);
  inputLength = static_cast<int>(count) + 1;
  outputLength = static_cast<int>(count) + 1;
  return 0;
}

void HidSetTimeouts(HANDLE, int readMs, int writeMs) {
  g_readTimeout = readMs;
  g_writeTimeout = writeMs;
}

int HidSetBridgeConfig(HANDLE device) {
  std::array<std::uint8_t, HID_REPORT_SIZE> report{};
  std::copy(BRIDGE_CONFIG_PREFIX.begin(), BRIDGE_CONFIG_PREFIX.end(), report.begin());
  return CurrentBackend().SetOutputReport(device, report.data(), report.size()) ? 1 : 0;
}

int HidReadReport(HANDLE device, std::uint8_t* payload, std::size_t capacity, int& payloadLength,
                  HANDLE event, HANDLE stop) {
  IoBuffer buffer{};
  if (!CurrentBackend().ReadReport(device, buffer.data(), event, stop)) return 0;
  // The device states the length; bytes past the received report come from the zeroed buffer.
  const std::size_t length = buffer[HID_REPORT_LENGTH_AT];
  // Checked before anything is copied, so a refused report leaves payload and payloadLength as
  // they were. A stated length of 0 succeeds even with a null payload.
  if (length > capacity || (length > 0 && payload == nullptr)) return 0;
  if (length > 0) std::memcpy(payload, buffer.data() + HID_REPORT_PAYLOAD_AT, length);
  payloadLength = static_cast<int>(length);
  return 1;
}

int HidWriteReport(HANDLE device, const std::uint8_t* payload, std::size_t length, HANDLE event,
                   HANDLE stop) {
  return HidWriteReportWithin(device, payload, length, event, g_writeTimeout, stop);
}

int HidWriteReportWithin(HANDLE device, const std::uint8_t* payload, std::size_t length, HANDLE event,
                         int timeoutMs, HANDLE stop) {
  // The limit has to be checked before the length is narrowed to one byte below, where 300 would
  // turn into 44.
  if (length > HID_MAX_PAYLOAD || (length > 0 && payload == nullptr)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  // WriteReport receives no size, only the pointer, so the buffer has its full size and holds
  // zeros after the payload.
  IoBuffer buffer{};
  buffer[0] = 0;  // report id
  buffer[HID_REPORT_LENGTH_AT] = static_cast<std::uint8_t>(length);
  if (length > 0) std::memcpy(buffer.data() + HID_REPORT_PAYLOAD_AT, payload, length);
  return static_cast<int>(
      CurrentBackend().WriteReport(device, buffer.data(), event, WriteTimeoutMs(timeoutMs), stop));
}

int HidRegisterNotification(HWND window) {
  return CurrentBackend().RegisterNotification(window) ? 1 : 0;
}

int CopyDevicePath(char (&destination)[HID_OPEN_PATH_SIZE], const char* source) {
  // Emptied first, so both error returns leave a valid empty string.
  destination[0] = '\0';
  if (source == nullptr) return EINVAL;
  const std::size_t length = strnlen(source, HID_OPEN_PATH_SIZE);
  if (length >= HID_OPEN_PATH_SIZE) return ERANGE;
  std::memcpy(destination, source, length + 1);
  return 0;
}
