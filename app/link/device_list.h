// The amplifiers that the last enumeration found, and which of them the console opens.
#pragma once

#include <windows.h>

#include <array>
#include <cstdint>
#include <string>

inline constexpr int MAX_LISTED_DEVICES = 8;

// One listed amplifier: its upper-cased interface path and its index in the system's
// enumeration of HID interfaces.
struct DeviceSlot {
  std::string path;
  DWORD member = 0;
};

// The selection dialog's label of entry i: the entry number, then the device's whole path.
std::wstring DeviceLabel(int index, const std::string& path);

extern std::array<DeviceSlot, MAX_LISTED_DEVICES> g_deviceSlots;
extern int g_deviceCount;          // entries listed
extern int g_selDevice;            // the entry to open
extern std::string g_lastDevicePath;  // the path of the last matching device listed
extern std::uint8_t g_secondInstance;  // another copy of the console was running at start
