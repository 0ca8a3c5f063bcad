// The operating system's HID stack behind the transport: SetupAPI lists the interfaces, the HID
// class driver carries the reports over overlapped file I/O.
#include <windows.h>

#include <dbt.h>
#include <setupapi.h>

#include <cstddef>
#include <cstring>
#include <vector>

#include "device/hid_backend.h"
#include "device/protocol.h"

extern "C" {
#include <hidsdi.h>
}

namespace {

// Destroys a device information set on every return. The enumeration's callers decide by the
// last error whether to go on, so the error of the call that failed survives the clean-up.
class DeviceInfoSet {
 public:
  explicit DeviceInfoSet(HDEVINFO set) : m_set(set) {}
  DeviceInfoSet(const DeviceInfoSet&) = delete;
  DeviceInfoSet& operator=(const DeviceInfoSet&) = delete;
  ~DeviceInfoSet() {
    if (!Valid()) return;
    const DWORD error = GetLastError();
    SetupDiDestroyDeviceInfoList(m_set);
    SetLastError(error);
  }
  bool Valid() const { return m_set != INVALID_HANDLE_VALUE; }
  HDEVINFO Get() const { return m_set; }

 private:
  HDEVINFO m_set;
};

class SystemBackend final : public HidBackend {
 public:
  bool DevicePath(DWORD memberIndex, std::string& path) override {
    GUID guid = HidInterfaceGuid();
    DeviceInfoSet set(
        SetupDiGetClassDevsA(&guid, nullptr, nullptr, DIGCF_DEVICEINTERFACE | DIGCF_PRESENT));
    if (!set.Valid()) return false;

    SP_DEVICE_INTERFACE_DATA iface{};
    iface.cbSize = sizeof(iface);
    if (!SetupDiEnumDeviceInterfaces(set.Get(), nullptr, &guid, memberIndex, &iface)) return false;

    DWORD required = 0;
    if (!SetupDiGetDeviceInterfaceDetailA(set.Get(), &iface, nullptr, 0, &required, nullptr) &&
        GetLastError() != ERROR_INSUFFICIENT_BUFFER) {
      return false;
    }
    if (required < sizeof(SP_DEVICE_INTERFACE_DETAIL_DATA_A)) {
      SetLastError(ERROR_INVALID_DATA);
      return false;
    }
    std::vector<std::uint8_t> buffer(required);  // std::bad_alloc is reported by the transport
    auto* detail = reinterpret_cast<SP_DEVICE_INTERFACE_DETAIL_DATA_A*>(buffer.data());
    detail->cbSize = sizeof(SP_DEVICE_INTERFACE_DETAIL_DATA_A);
    if (!SetupDiGetDeviceInterfaceDetailA(set.Get(), &iface, detail, required, nullptr, nullptr)) {
      return false;
    }
    const std::size_t room = required - offsetof(SP_DEVICE_INTERFACE_DETAIL_DATA_A, DevicePath);
    const std::size_t length = strnlen(detail->DevicePath, room);
    if (length == room) {  // no terminating zero inside the buffer
      SetLastError(ERROR_INVALID_DATA);
      return false;
    }
    path.assign(detail->DevicePath, length);
    return true;
  }

  HANDLE Open(const char* path) override {
    return CreateFileA(path, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                       nullptr, OPEN_EXISTING, FILE_FLAG_OVERLAPPED | FILE_ATTRIBUTE_NORMAL,
                       nullptr);
  }

  void CancelIo(HANDLE device) override { CancelIoEx(device, nullptr); }

  BOOL Close(HANDLE device) override {
    // A reader blocked on this handle would otherwise wait for a report that never comes.
    CancelIoEx(device, nullptr);
    return CloseHandle(device);
  }

  bool Attributes(HANDLE device, std::uint16_t& vendorId, std::uint16_t& productId) override {
    HIDD_ATTRIBUTES attributes{};
    attributes.Size = sizeof(attributes);
    if (!HidD_GetAttributes(device, &attributes)) return false;
    vendorId = attributes.VendorID;
    productId = attributes.ProductID;
    return true;
  }

  bool NumInputBuffers(HANDLE device, ULONG& count) override {
    return HidD_GetNumInputBuffers(device, &count) != FALSE;
  }

  bool SetOutputReport(HANDLE device, const std::uint8_t* report, std::size_t length) override {
    std::vector<std::uint8_t> copy(report, report + length);  // the driver takes a mutable buffer
    return HidD_SetOutputReport(device, copy.data(), static_cast<ULONG>(copy.size())) != FALSE;
  }

  bool ReadReport(HANDLE device, std::uint8_t* report, HANDLE event, HANDLE stop) override {
    if (Stopped(stop)) return false;
    OVERLAPPED overlapped{};
    overlapped.hEvent = event;
    DWORD received = 0;
    if (ReadFile(device, report, HID_REPORT_SIZE, &received, &overlapped)) return true;
    if (!Pending(GetLastError())) return false;
    // No time-out: a read ends when a report arrives, when its I/O is cancelled, or at the stop.
    // The stop event stays set, so a stop that came after the check above is seen here.
    if (stop != nullptr) {
      const HANDLE waits[2] = {event != nullptr ? event : device, stop};
      if (WaitForMultipleObjects(2, waits, FALSE, INFINITE) != WAIT_OBJECT_0) {
        // The buffer and the OVERLAPPED are this call's locals: the cancellation must be
        // complete before returning.
        CancelIoEx(device, &overlapped);
      }
    }
    return GetOverlappedResult(device, &overlapped, &received, TRUE) != FALSE;
  }

  DWORD WriteReport(HANDLE device, const std::uint8_t* report, HANDLE event, DWORD timeoutMs,
                    HANDLE stop) override {
    if (Stopped(stop)) return 0;
    OVERLAPPED overlapped{};
    overlapped.hEvent = event;
    DWORD written = 0;
    if (!WriteFile(device, report, HID_REPORT_SIZE, &written, &overlapped)) {
      if (!Pending(GetLastError())) return 0;
      const HANDLE waits[2] = {event != nullptr ? event : device, stop};
      const DWORD count = stop != nullptr ? 2 : 1;
      if (WaitForMultipleObjects(count, waits, FALSE, timeoutMs) != WAIT_OBJECT_0) {
        // The driver did not finish in time, or the owner stops: give up on the write. The
        // buffer and the OVERLAPPED are this call's locals, so the cancellation must be
        // complete before returning.
        CancelIoEx(device, &overlapped);
      }
    }
    if (!GetOverlappedResult(device, &overlapped, &written, TRUE)) return 0;
    return written;
  }

  bool RegisterNotification(HWND window) override {
    DEV_BROADCAST_DEVICEINTERFACE_W filter{};
    filter.dbcc_size = sizeof(filter);
    filter.dbcc_devicetype = DBT_DEVTYP_DEVICEINTERFACE;
    filter.dbcc_classguid = HidInterfaceGuid();
    return RegisterDeviceNotificationW(window, &filter, DEVICE_NOTIFY_WINDOW_HANDLE) != nullptr;
  }

 private:
  // The I/O goes on in the driver. A failure that sets no error is waited for the same way, and
  // GetOverlappedResult then tells how it ended.
  static bool Pending(DWORD error) { return error == ERROR_IO_PENDING || error == 0; }

  static bool Stopped(HANDLE stop) {
    if (stop == nullptr || WaitForSingleObject(stop, 0) != WAIT_OBJECT_0) return false;
    SetLastError(ERROR_OPERATION_ABORTED);
    return true;
  }
};

}  // namespace

GUID HidInterfaceGuid() {
  GUID guid;
  HidD_GetHidGuid(&guid);
  return guid;
}

HidBackend& SystemHidBackend() {
  static SystemBackend backend;
  return backend;
}
