// Finding the amplifier among the HID interfaces, opening it, and following arrivals and
// removals. Everything here runs on the user-interface thread.
#include <windows.h>
#include <dbt.h>

#include <algorithm>
#include <cstring>

#include "app/link/device_list.h"
#include "app/dialogs/hid_select.h"
#include "device/hid_transport.h"
#include "app/main_dialog/console_state.h"
#include "framework/message_box.h"
#include "app/main_dialog/console_messages.h"
#include "app/main_dialog/mic.h"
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
constexpr wchar_t kOutOfMemory[] = L"内存不足!";

void UpperCase(std::string& text) {
  if (!text.empty()) CharUpperBuffA(text.data(), static_cast<DWORD>(text.size()));
}

void ClearLinkFlags() {
  g_deviceFound = 0;
  g_deviceOk = 0;
}

}  // namespace

BOOL CMic::RegisterHidNotification() {
  return HidRegisterNotification(m_hWnd) != 0 ? TRUE : FALSE;
}

void CMic::EnumerateDevices() {
  g_lastDevicePath.clear();
  g_deviceCount = 0;
  SetLastError(ERROR_SUCCESS);
  for (DWORD index = 0; index < kMaxInterfaceIndex; ++index) {
    char buffer[HID_PATH_SIZE] = {};
    if (HidGetDevicePath(index, buffer) == 0) {
      const DWORD error = GetLastError();
      if (error == ERROR_NO_MORE_ITEMS) break;
      if (error == ERROR_NOT_ENOUGH_MEMORY) {
        // Told once: the rest of the list would fail the same way.
        ShowMessageBox(nullptr, kOutOfMemory, MESSAGE_CAPTION, MB_OK);
        break;
      }
      continue;
    }
    const UniqueHidHandle probe(HidOpen(buffer));
    if (!probe.Valid()) continue;

    std::string path(buffer);
    UpperCase(path);
    const std::size_t match = path.find(HID_PATH_MATCH);
    if (match != std::string::npos && g_deviceCount < MAX_LISTED_DEVICES) {
      DeviceSlot& slot = g_deviceSlots[static_cast<std::size_t>(g_deviceCount)];
      slot.path = path;
      slot.member = index;
      g_deviceFound = 1;
      g_lastDevicePath = path;
      ++g_deviceCount;
    }
  }
}

void CMic::OpenDeviceAtStart() {
  if (g_deviceFound == 0 || g_deviceCount == 0) return;
  g_deviceCount = std::min(g_deviceCount, MAX_LISTED_DEVICES);
  g_selDevice = g_secondInstance != 0 ? 1 : 0;
  // A second copy with a single amplifier listed leaves it to the first copy.
  if (g_selDevice >= g_deviceCount) return;

  char path[HID_PATH_SIZE] = {};
  if (HidGetDevicePath(g_deviceSlots[static_cast<std::size_t>(g_selDevice)].member, path) == 0) {
    AfxMessageBox(kOpenFailed, MB_OK);
    return;
  }
  if (!OpenListedDevice(path, true, 0)) return;
  ClockLinkOpened();
  QueueSummedCmd(CMD_READ_IMAGE);
}

void CMic::OpenSelectedDevice(int report) {
  if (g_selDevice >= g_deviceCount) g_selDevice = std::max(g_deviceCount - 1, 0);
  // A device still open (an amplifier that never identified itself) is closed first, so that
  // one receive thread at most reads one device.
  ShutLink();
  OpenListedDevice(g_deviceSlots[static_cast<std::size_t>(g_selDevice)].path, false, report);
}

bool CMic::OpenListedDevice(const std::string& path, bool atStart, int report) {
  switch (m_link.Open(path, kLinkTimeoutMs)) {
    case AmplifierLink::Opening::OpenFailed:
      AfxMessageBox(kOpenFailed, MB_OK);
      return false;
    case AmplifierLink::Opening::Gone:
      if (atStart) AfxMessageBox(kGoneAtStart, MB_OK);
      return false;
    case AmplifierLink::Opening::BridgeRefused:
      // The device stays open without a receive thread: the hot-plug path and a reopening deal
      // with it.
      AfxMessageBox(atStart ? kConfigFailedAtStart : kConfigFailed, MB_OK);
      return false;
    case AmplifierLink::Opening::Up:
      break;
  }
  // The link runs while the user reads the box: the amplifier is heard from now on.
  m_link.StartReceiving(m_replies);
  if (!atStart && report == 1) AfxMessageBox(kConfigDone, MB_OK);
  return true;
}

void CMic::ReconnectDevice(int report) {
  if (g_deviceOk != 0) return;
  // The link still open ends first: what its threads do while they stop is then cleared below.
  ShutLink();
  g_imageReceived = 0;
  // Not alive, not synced; the heartbeat and the connect timer start over, and the connect
  // timer asks for the image once the new link's heartbeats are answered.
  ClockLinkOpened();
  HidInit();
  EnumerateDevices();
  OpenSelectedDevice(report);
}

void CMic::CloseDevice() {
  // The frames still waiting were made for this amplifier: they get the chance to go out that
  // closing gives them, and whatever is left is never sent to another one.
  LetWaitingFramesOut(LinkNow() + LAST_FRAMES_LIMIT_MS);
  ShutLink();
  ClearLinkFlags();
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
  if (header == nullptr || header->dbch_devicetype != DBT_DEVTYP_DEVICEINTERFACE) return FALSE;
  const auto* iface = reinterpret_cast<const DEV_BROADCAST_DEVICEINTERFACE_W*>(header);
  // The notice names the interface in the wide form; device paths are ASCII, so anything else
  // cannot be the open device's path.
  std::string name;
  for (const wchar_t* c = iface->dbcc_name; *c != 0; ++c) name.push_back(*c < 0x80 ? static_cast<char>(*c) : '?');
  UpperCase(name);
  std::string open(m_link.Path());
  UpperCase(open);
  PostMessage(WM_HID_DEVICE_CHANGE, kind, name == open ? 1 : 0);
  return FALSE;
}

LRESULT CMic::OnHidDeviceChange(WPARAM kind, LPARAM) {
  if (kind == HID_CHANGE_ARRIVED) {
    if (g_deviceOk == 1) return 0;
    g_imageReceived = 0;
    ReconnectDevice(0);
    return 0;
  }
  // A removal: nothing to do while the open device still answers.
  if (m_link.Present()) return 0;
  ShutLink();
  ClearLinkFlags();
  g_selDevice = 0;
  g_deviceCount = 0;
  g_lastDevicePath.clear();
  return 0;
}

void CMic::ShutLink() {
  m_link.Shut();
  ClockLinkShut();
}

void CMic::RunDeviceSelect() {
  CHidSelect dialog(nullptr);
  dialog.DoModal();
}
