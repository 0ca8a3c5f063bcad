// Finding the amplifier among the HID interfaces, opening it, and following arrivals and
// removals. Everything here runs on the user-interface thread.
#include <windows.h>
#include <dbt.h>

#include <algorithm>
#include <cstring>

#include "app/device_list.h"
#include "device/hid_transport.h"
#include "device/link_state.h"
#include "framework/message_box.h"
#include "app/console_messages.h"
#include "app/mic.h"
#include "device/protocol.h"

namespace {

constexpr int kLinkTimeoutMs = 3000;
// Far more interfaces than any PC has: the enumeration ends even if the system never reports
// the end of the list.
constexpr DWORD kMaxInterfaceIndex = 4096;

constexpr wchar_t kOpenFailed[] = L"打开HID设备失败";
constexpr wchar_t kGoneAtStart[] = L"关闭!";
constexpr wchar_t kConfigFailedAtStart[] = L"设置失败!";
constexpr wchar_t kConfigFailed[] = L"设置不成功!";
constexpr wchar_t kConfigDone[] = L"设置成功!";

// Changes the text in place. Both sides of a path comparison go through here, so a difference in
// letter case alone never makes two paths differ.
void UpperCase(std::string& text) {
  if (!text.empty()) CharUpperBuffA(text.data(), static_cast<DWORD>(text.size()));
}

// The attribute query serves as a probe: the vendor and product it fills in are dropped, and only
// its success counts.
bool DevicePresent(HANDLE device) {
  std::uint16_t vendor = 0, product = 0;
  return HidGetAttributes(device, vendor, product) != 0;
}

void ClearLinkFlags() {
  g_deviceFound = 0;
  g_deviceOk = 0;
  g_linkAlive = 0;
  g_imageSynced = 0;
}

}  // namespace

// Needs the window to exist, since the notices are addressed to m_hWnd. The handle starts as
// invalid because the later open and close steps take that value to mean "no device".
BOOL CMic::RegisterHidNotification() {
  m_hDevice = INVALID_HANDLE_VALUE;
  return HidRegisterNotification(m_hWnd) != 0 ? TRUE : FALSE;
}

// Rebuilds the list from index 0. An interface is listed only if it can be opened and its path
// contains HID_PATH_MATCH; matches beyond MAX_LISTED_DEVICES are dropped.
void CMic::EnumerateDevices() {
  g_lastDevicePath.clear();
  g_deviceCount = 0;
  // A leftover ERROR_NO_MORE_ITEMS from an earlier call must not pass for the end of the list. Any
  // other failure skips just that index.
  SetLastError(ERROR_SUCCESS);
  for (DWORD index = 0; index < kMaxInterfaceIndex; ++index) {
    char buffer[HID_PATH_SIZE] = {};
    if (HidGetDevicePath(index, buffer) == 0) {
      if (GetLastError() == ERROR_NO_MORE_ITEMS) break;
      continue;
    }
    const HANDLE probe = HidOpen(buffer);
    if (probe == INVALID_HANDLE_VALUE) continue;

    std::string path(buffer);
    UpperCase(path);
    // The path is in upper case by now, so HID_PATH_MATCH has to be written that way too.
    const std::size_t match = path.find(HID_PATH_MATCH);
    if (match != std::string::npos && g_deviceCount < MAX_LISTED_DEVICES) {
      DeviceSlot& slot = g_deviceSlots[static_cast<std::size_t>(g_deviceCount)];
      slot.path = path;
      slot.id = path.substr(match, HID_ID_TEXT_LEN);
      // The system's index, not the slot number: if indexes 0 to 6 do not match and 7 does, slot 0
      // holds 7. OpenDeviceAtStart fetches the path again by this index.
      slot.member = index;
      g_deviceFound = 1;
      g_lastDevicePath = path;
      ++g_deviceCount;
      g_hDevice = m_hDevice;
    }
    HidClose(probe);
  }
}

// Relies on a list already filled by EnumerateDevices. If the bridge setup fails, the handle stays
// open without a receive thread, until OpenSelectedDevice or a close routine disposes of it.
void CMic::OpenDeviceAtStart() {
  if (g_deviceFound == 0 || g_deviceCount == 0) return;
  g_deviceCount = std::min(g_deviceCount, MAX_LISTED_DEVICES);
  g_selDevice = g_secondInstance != 0 ? 1 : 0;
  // A second copy with a single amplifier listed leaves it to the first copy.
  if (g_selDevice >= g_deviceCount) return;

  char path[HID_PATH_SIZE] = {};
  if (HidGetDevicePath(g_deviceSlots[static_cast<std::size_t>(g_selDevice)].member, path) != 0) {
    m_hDevice = HidOpen(path);
  }
  // Also reached when no path was obtained: m_hDevice then still holds the invalid value it had
  // before.
  if (m_hDevice == INVALID_HANDLE_VALUE) {
    AfxMessageBox(kOpenFailed, MB_OK);
    return;
  }
  if (!DevicePresent(m_hDevice)) {
    HidClose(m_hDevice);
    m_hDevice = INVALID_HANDLE_VALUE;
    AfxMessageBox(kGoneAtStart, MB_OK);
    return;
  }
  int inputLength = 0, outputLength = 0;
  HidGetReportLength(m_hDevice, inputLength, outputLength);
  HidSetTimeouts(m_hDevice, kLinkTimeoutMs, kLinkTimeoutMs);
  // OnDeviceChange compares the names in later notices with this copy.
  CopyDevicePath(m_devicePath, path);
  g_hDevice = m_hDevice;
  if (HidSetBridgeConfig(m_hDevice) == 0) {
    AfxMessageBox(kConfigFailedAtStart, MB_OK);
    return;
  }
  StartReceiveThread();
  SetTimer(TIMER_HEARTBEAT, HEARTBEAT_SLOW_PERIOD_MS);
  QueueSummedCmd(CMD_READ_IMAGE);
}

// Only a report of 1 announces success; a failed open or setup shows its message either way, while
// a device that vanishes after opening is dropped silently.
void CMic::OpenSelectedDevice(int report) {
  // With one device listed, a selection of 1 becomes 0; with none, max(-1, 0) keeps the index at
  // 0.
  if (g_selDevice >= g_deviceCount) g_selDevice = std::max(g_deviceCount - 1, 0);
  // A handle still open (an amplifier that never identified itself) is closed first, so that
  // one receive thread at most reads one handle.
  StopReceiveThread();
  CloseHandleAfterStop();

  const std::string& path = g_deviceSlots[static_cast<std::size_t>(g_selDevice)].path;
  m_hDevice = HidOpen(path.c_str());
  if (m_hDevice == INVALID_HANDLE_VALUE) {
    AfxMessageBox(kOpenFailed, MB_OK);
    return;
  }
  g_hDevice = m_hDevice;
  if (!DevicePresent(m_hDevice)) {
    HidClose(m_hDevice);
    m_hDevice = INVALID_HANDLE_VALUE;
    g_hDevice = INVALID_HANDLE_VALUE;
    return;
  }
  int inputLength = 0, outputLength = 0;
  HidGetReportLength(m_hDevice, inputLength, outputLength);
  HidSetTimeouts(m_hDevice, kLinkTimeoutMs, kLinkTimeoutMs);
  CopyDevicePath(m_devicePath, path.c_str());
  if (HidSetBridgeConfig(m_hDevice) == 0) {
    AfxMessageBox(kConfigFailed, MB_OK);
    return;
  }
  if (report == 1) AfxMessageBox(kConfigDone, MB_OK);
  StartReceiveThread();
}

// Does nothing while g_deviceOk is set. The timers start even if the open failed; the connect
// timer requests the image once g_linkAlive is 1 and stops itself when g_imageSynced is 1.
void CMic::ReconnectDevice(int report) {
  if (g_deviceOk != 0) return;
  g_linkAlive = 0;
  g_imageSynced = 0;
  g_imageReceived = 0;
  HidInit();
  EnumerateDevices();
  OpenSelectedDevice(report);
  SetTimer(TIMER_HEARTBEAT, HEARTBEAT_PERIOD_MS);
  SetTimer(TIMER_CONNECT, CONNECT_PERIOD_MS);
}

// Unlike the removal path in OnHidDeviceChange, this also empties the slot paths and leaves
// g_selDevice as it is.
void CMic::CloseDevice() {
  ClearLinkFlags();
  StopReceiveThread();
  CloseHandleAfterStop();
  g_lastDevicePath.clear();
  for (DeviceSlot& slot : g_deviceSlots) slot.path.clear();
  g_deviceCount = 0;
}

BOOL CMic::OnDeviceChange(UINT event, DWORD_PTR data) {
  WPARAM kind;
  switch (event) {
    case DBT_DEVICEARRIVAL: kind = HID_CHANGE_ARRIVED; break;
    case DBT_DEVICEREMOVEPENDING: kind = HID_CHANGE_REMOVE_PENDING; break;
    case DBT_DEVICEREMOVECOMPLETE: kind = HID_CHANGE_REMOVED; break;
    default: return FALSE;
  }
  const auto* header = reinterpret_cast<const DEV_BROADCAST_HDR*>(data);
  // The type must be checked before the cast below, because dbcc_name exists only in the interface
  // form of the notice.
  if (header == nullptr || header->dbch_devicetype != DBT_DEVTYP_DEVICEINTERFACE) return FALSE;
  const auto* iface = reinterpret_cast<const DEV_BROADCAST_DEVICEINTERFACE_W*>(header);
  // The notice names the interface in the wide form; device paths are ASCII, so anything else
  // cannot be the open device's path.
  std::string name;
  for (const wchar_t* c = iface->dbcc_name; *c != 0; ++c) name.push_back(*c < 0x80 ? static_cast<char>(*c) : '?');
  UpperCase(name);
  std::string open(m_devicePath);
  UpperCase(open);
  // Posted rather than handled here, so the system's notice returns before any thread is waited
  // for or message box shown.
  PostMessage(WM_HID_DEVICE_CHANGE, kind, name == open ? 1 : 0);
  return FALSE;
}

// Pending and completed removals are treated alike: the open handle is probed again, and the path
// comparison sent along is not consulted.
LRESULT CMic::OnHidDeviceChange(WPARAM kind, LPARAM) {
  if (kind == HID_CHANGE_ARRIVED) {
    if (g_deviceOk == 1) return 0;
    g_linkAlive = 0;
    g_imageSynced = 0;
    g_imageReceived = 0;
    ReconnectDevice(0);
    return 0;
  }
  // A removal: nothing to do while the open device still answers.
  if (m_hDevice != INVALID_HANDLE_VALUE && DevicePresent(m_hDevice)) return 0;
  ClearLinkFlags();
  StopReceiveThread();
  g_selDevice = 0;
  g_deviceCount = 0;
  CloseHandleAfterStop();
  g_lastDevicePath.clear();
  return 0;
}

void CMic::StartReceiveThread() {
  // Cleared before the thread starts, or the new thread could see the 1 left by the previous stop.
  m_stopRx = 0;
  m_rxThread = AfxBeginThread(ReceiveThreadProc, this);
}

// Must run while m_hDevice is still open, as the cancel needs the handle. The flag is set first so
// that a read cut short finds it already raised.
void CMic::StopReceiveThread() {
  if (!m_rxThread) return;
  m_stopRx = 1;
  HidCancelIo(m_hDevice);  // a blocked read returns at once
  m_rxThread->Wait();      // meanwhile the thread's SendMessage calls are served
  m_rxThread.reset();
}

// Call after StopReceiveThread, so the handle is not closed under a running read. A second call
// returns at once, since both copies of the handle are reset together.
void CMic::CloseHandleAfterStop() {
  if (m_hDevice == INVALID_HANDLE_VALUE) return;
  HidClose(m_hDevice);
  HidRelease(m_hDevice);
  m_hDevice = INVALID_HANDLE_VALUE;
  g_hDevice = INVALID_HANDLE_VALUE;
}
