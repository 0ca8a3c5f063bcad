// The console's working state, in one place: what it shows and edits right now, the state of
// the device link that the user-interface thread and the receive thread share, and the values
// the amplifier reports. Every flag is an atomic byte or word, so neither thread ever sees a
// torn value; the parameter image itself is touched by the user-interface thread only (a dump
// reaches it by message).
#pragma once

#include <array>
#include <atomic>
#include <cstdint>

#include "device/param_image.h"
#include "device/reply_parser.h"
#include "device/rx_log.h"

// The channel whose values the dialog shows (0-5) and whose band frames go out.
extern int g_curChannel;

// The dialog id of the value edit that Left/Right navigation focused last.
extern int g_navFocusId;

// --- Link flags (0 at start; the main dialog's constructor sets them) -----------------------
extern std::atomic<std::uint8_t> g_deviceFound;     // a device was listed; at each transmit: a handle is open
extern std::atomic<std::uint8_t> g_deviceOk;        // the amplifier identified itself
extern std::atomic<std::uint8_t> g_imageReceived;   // a valid dump arrived
extern std::atomic<std::uint8_t> g_linkPaused;      // transmit, heartbeat and polling stopped
extern std::atomic<std::uint8_t> g_txBusy;          // a frame builder is filling the send queue
extern std::atomic<std::uint8_t> g_threeSlope;      // the model offers 6, 12 and 24 dB slopes
extern std::atomic<int> g_tickCount;                // transmit ticks (and half seconds when closing)
// Heartbeat and probe replies heard so far, counted by the receive thread: the dialog tells the
// link's clock of new ones at its next tick. Whether the link is alive or synced, and the
// replies it misses, are the clock's (LinkClock).
extern std::atomic<std::uint32_t> g_repliesHeard;

// --- Values the amplifier reports -------------------------------------------------------------
extern std::atomic<int> g_signalLevel;
extern std::atomic<int> g_gateExit;   // dB
extern std::atomic<int> g_gateEntry;  // dB
extern std::array<std::atomic<std::uint16_t>, NAV_SETTING_COUNT> g_navSettings;

// Every byte received, in order of arrival (the firmware update reads it).
extern RxLog g_rxLog;

// --- The parameter image (user-interface thread only) ----------------------------------------
extern ParamImage g_params;     // the working image every editor changes and every view reads
extern ParamImage g_paramsOut;  // the sanitised copy built for an upload
extern std::uint8_t g_freqCodeMode;  // the amplifier works in frequency codes
extern ImageUnitModes g_imageModes;  // what the in-place sanitizer last found in the image

// How the delay edits show and read the delay: 0 milliseconds, 1 centimetres (at start).
extern std::uint8_t g_delayUnit;
