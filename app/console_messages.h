// Window messages that the console itself sends (the receive thread, the dialog to itself) and
// the main dialog's timer ids. The EQ panel and the bitmap sliders declare their own notices.
#pragma once

#include <windows.h>

// From the receive thread.
inline constexpr UINT WM_DEVICE_IMAGE = 0x1424;
inline constexpr UINT WM_DEVICE_STATUS = 0x1426;
// The receive thread asks the user-interface thread to queue the image request, so that only
// one thread ever writes the send buffer.
inline constexpr UINT WM_DEVICE_WANTS_IMAGE = WM_APP + 0x10;
// An image dump was cut off or damaged on its way: the request it answered gets no image.
inline constexpr UINT WM_DEVICE_IMAGE_LOST = WM_APP + 0x11;
// Posted by the dialog to itself on device arrival and removal.
inline constexpr UINT WM_HID_DEVICE_CHANGE = WM_USER + 4;

// WM_HID_DEVICE_CHANGE's wParam.
inline constexpr WPARAM HID_CHANGE_REMOVED = 0;
inline constexpr WPARAM HID_CHANGE_REMOVE_PENDING = 1;
inline constexpr WPARAM HID_CHANGE_ARRIVED = 3;

// Timers of the main dialog.
enum : UINT_PTR {
  TIMER_STARTUP = 0,
  TIMER_TRANSMIT = 1,
  TIMER_HEARTBEAT = 2,
  TIMER_CONNECT = 3,
  TIMER_REARM = 4,
  TIMER_MIX = 5,
  TIMER_LEVEL_POLL = 6,
};

inline constexpr UINT TRANSMIT_PERIOD_MS = 100;
inline constexpr UINT STARTUP_FIRST_PERIOD_MS = 100;
inline constexpr UINT STARTUP_PERIOD_MS = 500;
inline constexpr UINT HEARTBEAT_PERIOD_MS = 2000;
inline constexpr UINT HEARTBEAT_SLOW_PERIOD_MS = 3000;
inline constexpr UINT HEARTBEAT_RESET_PERIOD_MS = 4000;
inline constexpr UINT CONNECT_PERIOD_MS = 3000;
inline constexpr UINT REARM_PERIOD_MS = 1000;
inline constexpr UINT LEVEL_POLL_PERIOD_MS = 2000;
