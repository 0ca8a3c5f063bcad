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

// Timers of the main dialog. The link's own timers are its clock's (device/link_clock.h): the
// dialog runs them all on one window timer, TIMER_LINK_CLOCK, at the finest of their periods.
enum : UINT_PTR {
  TIMER_STARTUP = 0,
  TIMER_LINK_CLOCK = 1,
  TIMER_MIX = 5,
};

inline constexpr UINT STARTUP_FIRST_PERIOD_MS = 100;
inline constexpr UINT STARTUP_PERIOD_MS = 500;
