/*
 * Defines the shared state with the values it has before the main dialog exists; CMic's
 * constructor then sets many again, for example the gate levels to -73 and -75 dB.
 */
#include "app/main_dialog/console_state.h"

int g_curChannel = 0;

std::atomic<std::uint8_t> g_deviceFound{0};
std::atomic<std::uint8_t> g_deviceOk{0};
std::atomic<std::uint8_t> g_imageReceived{0};
std::atomic<std::uint8_t> g_linkPaused{0};
std::atomic<std::uint8_t> g_txBusy{0};
// Stays 1 until a version reply carries the flag.
std::atomic<std::uint8_t> g_threeSlope{1};
std::atomic<int> g_tickCount{0};
std::atomic<std::uint32_t> g_repliesHeard{0};

std::atomic<int> g_signalLevel{0};
std::atomic<int> g_gateExit{0};
std::atomic<int> g_gateEntry{0};
std::array<std::atomic<std::uint16_t>, NAV_SETTING_COUNT> g_navSettings{};

RxLog g_rxLog;

ParamImage g_params{};
ParamImage g_paramsOut{};
std::uint8_t g_freqCodeMode = 0;
ImageUnitModes g_imageModes;
