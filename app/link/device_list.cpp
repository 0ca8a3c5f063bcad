#include "app/link/device_list.h"

std::array<DeviceSlot, MAX_LISTED_DEVICES> g_deviceSlots;
int g_deviceCount = 0;
int g_selDevice = 0;
std::string g_lastDevicePath;
std::uint8_t g_secondInstance = 0;

std::wstring DeviceLabel(int index, const std::string& path) {
  // "设备N:  " and the path, which is plain ASCII.
  std::wstring label = L"设备" + std::to_wstring(index + 1) + L":  ";
  label.append(path.begin(), path.end());
  return label;
}
